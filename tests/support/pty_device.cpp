#include "support/pty_device.h"

#include "platform/serialport.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testing {

PtyDevice::PtyDevice()
{
    char name[256] = {};
    struct termios raw;
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    path_ = QString::fromLocal8Bit(name);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe(wakeup_) != 0)
        wakeup_[0] = wakeup_[1] = -1;
    reader_ = std::thread([this] { readLoop(); });
}

PtyDevice::~PtyDevice()
{
    stop_ = true;
    if (wakeup_[1] >= 0) {
        const char byte = 0;
        (void)!write(wakeup_[1], &byte, 1);
    }
    if (reader_.joinable())
        reader_.join();
    for (int fd : {master_, slave_, wakeup_[0], wakeup_[1]})
        if (fd >= 0)
            ::close(fd);
}

void PtyDevice::readLoop()
{
    char buffer[4096];
    while (!stop_) {
        struct pollfd fds[2] = {{master_, POLLIN, 0}, {wakeup_[0], POLLIN, 0}};
        const int ready = poll(fds, master_ >= 0 ? 2 : 1, 200);
        if (ready <= 0)
            continue;
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                // No slave has it open right now; look again shortly.
                usleep(2000);
            }
            continue;
        }
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        if (n > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buffer, n);
            chunks_.append(QByteArray(buffer, n));
            chunkTimes_.append(now);
            total_ += n;
            lastAt_ = now;
            arrived_.notify_all();
        }
    }
}

QByteArray PtyDevice::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    QByteArray out;
    out.swap(received_);
    return out;
}

QByteArray PtyDevice::takeAtLeast(qsizetype count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return received_.size() >= count; });
    QByteArray out;
    out.swap(received_);
    return out;
}

QByteArray PtyDevice::takeQuiet(int ms)
{
    usleep(useconds_t(ms) * 1000);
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
    if (wakeup_[1] >= 0) {
        const char byte = 0;
        (void)!write(wakeup_[1], &byte, 1);
    }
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
