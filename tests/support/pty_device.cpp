#include "support/pty_device.h"

#include "platform/serialport.h"


#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace testing {

PtyDevice::PtyDevice()
{
    char name[256] = {};
    struct termios raw;
    cfmakeraw(&raw);
    int slave = -1;
    if (openpty(&master_, &slave, name, &raw, nullptr) != 0) {
        master_ = -1;
        return;
    }
    // The slave keeps its raw settings after this close; a descriptor held
    // here would make the device look in use to the program.
    ::close(slave);
    path_ = QString::fromLocal8Bit(name);
    // Children (other programs the tests start) must not keep the master.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe2(wakeup_, O_NONBLOCK | O_CLOEXEC) != 0)
        wakeup_[0] = wakeup_[1] = -1;
#ifdef __linux__
    opens_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (opens_ >= 0 && inotify_add_watch(opens_, name, IN_OPEN) < 0) {
        ::close(opens_);
        opens_ = -1;
    }
#endif
    reader_ = std::thread([this] { readLoop(); });
}

PtyDevice::~PtyDevice()
{
    vanish();
    for (int fd : {opens_, wakeup_[0], wakeup_[1]})
        if (fd >= 0)
            ::close(fd);
}

void PtyDevice::wakeReader()
{
    if (wakeup_[1] >= 0) {
        const char byte = 0;
        (void)!write(wakeup_[1], &byte, 1);
    }
}

namespace {
void drain(int fd)
{
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}
} // namespace

void PtyDevice::readLoop()
{
    char buffer[4096];
    // No slave side open at the last look: the master then reports a hang-up
    // at once for as long as that lasts, so the reader waits for an open
    // instead (bytes a closed slave left behind are read before that).
    bool hungUp = false;
    while (!stop_) {
        const bool stall = stallWanted_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stalled_ != stall) {
                stalled_ = stall;
                stallChanged_.notify_all();
            }
        }
        struct pollfd fds[2] = {{wakeup_[0], POLLIN, 0}, {-1, 0, 0}};
        int timeoutMs = -1;
        if (!stall) {
            if (!hungUp)
                fds[1] = {master_, POLLIN, 0};
            else if (opens_ >= 0)
                fds[1] = {opens_, POLLIN, 0};
            else
                timeoutMs = 10; // nothing tells of an open: look again shortly
        }
        const int ready = poll(fds, 2, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            drain(wakeup_[0]);
            continue;
        }
        if (stall)
            continue;
        if (hungUp) {
            if (opens_ >= 0)
                drain(opens_);
            hungUp = false; // look at the master again
            continue;
        }
        if (!(fds[1].revents & POLLIN)) {
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
                hungUp = true;
            continue;
        }
        std::lock_guard<std::mutex> reading(readMutex_);
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0)
            keep(buffer, n);
        else if (n < 0 && errno == EIO)
            hungUp = true; // the slave has closed and left nothing more
    }
}

void PtyDevice::keep(const char *bytes, qsizetype n)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(bytes, n);
    chunks_.append(QByteArray(bytes, n));
    chunkTimes_.append(now);
    total_ += n;
    lastAt_ = now;
    arrived_.notify_all();
}

void PtyDevice::readAvailable()
{
    char buffer[4096];
    while (master_ >= 0) {
        // The master is non-blocking: this ends at "nothing more" (EAGAIN)
        // or at a hang-up (EIO) once what a closed slave left is read.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0)
            keep(buffer, n);
        else if (!(n < 0 && errno == EINTR))
            break;
    }
}

void PtyDevice::stall()
{
    if (!reader_.joinable())
        return;
    stallWanted_ = true;
    wakeReader();
    std::unique_lock<std::mutex> lock(mutex_);
    stallChanged_.wait(lock, [&] { return stalled_; });
}

void PtyDevice::resume()
{
    if (!reader_.joinable())
        return;
    stallWanted_ = false;
    wakeReader();
    std::unique_lock<std::mutex> lock(mutex_);
    stallChanged_.wait(lock, [&] { return !stalled_; });
}

qsizetype PtyDevice::unread() const
{
    int count = 0;
    if (master_ < 0 || ioctl(master_, FIONREAD, &count) != 0)
        return 0;
    return count;
}

int PtyDevice::holdSlave()
{
    if (slave_ < 0 && !path_.isEmpty())
        slave_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return slave_;
}

QByteArray PtyDevice::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    QByteArray out;
    out.swap(received_);
    return out;
}

QByteArray PtyDevice::takeSent()
{
    if (!stallWanted_) {
        std::lock_guard<std::mutex> reading(readMutex_);
        readAvailable();
    }
    return take();
}

QList<QByteArray> PtyDevice::takeChunks()
{
    std::lock_guard<std::mutex> lock(mutex_);
    QList<QByteArray> out;
    out.swap(chunks_);
    chunkTimes_.clear();
    return out;
}

PtyDevice::Clock::time_point PtyDevice::waitForTotal(qint64 total, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return total_ >= total; });
    return lastAt_;
}

QList<PtyDevice::Arrival> PtyDevice::takeArrivals()
{
    std::lock_guard<std::mutex> lock(mutex_);
    QList<Arrival> out;
    for (qsizetype i = 0; i < chunks_.size(); ++i)
        out.append({chunkTimes_.at(i), chunks_.at(i)});
    chunks_.clear();
    chunkTimes_.clear();
    received_.clear();
    return out;
}

void PtyDevice::sendToProgram(const QByteArray &bytes)
{
    if (master_ >= 0)
        (void)!::write(master_, bytes.constData(), size_t(bytes.size()));
}

void PtyDevice::vanish()
{
    // Stop the reader first so it never polls a closed descriptor.
    stop_ = true;
    wakeReader();
    if (reader_.joinable())
        reader_.join();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    if (slave_ >= 0)
        ::close(slave_);
    slave_ = -1;
}

ScopedResolver::ScopedResolver(std::map<int, QString> devices) : devices_(std::move(devices))
{
    platform::SerialPort::SetResolver([this](int n) {
        const auto it = devices_.find(n);
        return it == devices_.end() ? QString() : it->second;
    });
}

ScopedResolver::~ScopedResolver() { platform::SerialPort::SetResolver({}); }

} // namespace testing
