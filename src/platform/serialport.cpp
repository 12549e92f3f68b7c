#include "platform/serialport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

SerialPort::Resolver &resolverSlot()
{
    static SerialPort::Resolver resolver;
    return resolver;
}

// Bytes the driver still holds for sending; 0 where the system cannot tell.
qint64 unsentInDriver(QSerialPort *port)
{
#if defined(Q_OS_UNIX) && defined(TIOCOUTQ)
    int pending = 0;
    if (::ioctl(int(port->handle()), TIOCOUTQ, &pending) == 0)
        return pending;
#else
    Q_UNUSED(port);
#endif
    return 0;
}

// Whether the error the port just reported means the device is gone (pulled
// out, or the other end of a pseudo-terminal closed) rather than a passing
// fault.
bool deviceHasGone(QSerialPort *port, int error)
{
#if defined(Q_OS_UNIX)
    Q_UNUSED(error);
    struct pollfd watch = {int(port->handle()), POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL));
#else
    Q_UNUSED(port);
    return error == QSerialPort::ResourceError;
#endif
}

#ifdef Q_OS_LINUX
// Whether the entry `name` of the descriptor folder `folder` is the character
// device `device`. The attributes the system has at hand will do: a
// descriptor on a network file whose server is down must not hold up the
// look.
bool isDevice(int folder, const char *name, dev_t device)
{
#if defined(STATX_TYPE) && defined(AT_STATX_DONT_SYNC)
    struct statx st {};
    if (::statx(folder, name, AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0)
        return false;
    return S_ISCHR(st.stx_mode) && makedev(st.stx_rdev_major, st.stx_rdev_minor) == device;
#else
    struct stat st {};
    return ::fstatat(folder, name, &st, 0) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
#endif
}

// Whether a process has the character device `device` open through a
// descriptor other than `ownFd` of this process: found the way fuser finds
// it, by the device number behind every entry of /proc/<pid>/fd, so any name
// the device was opened under counts. Processes whose descriptors cannot be
// read (another user's, unless this program runs as root) are not seen.
bool deviceOpenElsewhere(dev_t device, int ownFd)
{
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return false;
    const long self = long(::getpid());
    bool found = false;
    while (!found) {
        const dirent *process = ::readdir(processes);
        if (!process)
            break;
        char *end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/fd", pid);
        const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue; // gone since, or not ours to read
        DIR *descriptors = ::fdopendir(folder);
        if (!descriptors) {
            ::close(folder);
            continue;
        }
        while (const dirent *entry = ::readdir(descriptors)) {
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || end == entry->d_name)
                continue; // "." and ".."
            if (pid == self && (fd == ownFd || fd == folder))
                continue;
            if (isDevice(folder, entry->d_name, device)) {
                found = true;
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return found;
}
#endif

// Whether anyone but this port has `device` open: another copy of the program,
// a terminal program, a script that opened it plainly, or another descriptor
// of this very program. `ownFd` is the port's own descriptor, -1 before the
// open. Where the system cannot tell, nobody is taken to have it.
bool openedByOthers(const QString &device, int ownFd)
{
#ifdef Q_OS_LINUX
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false; // no device there: the open itself fails
    return deviceOpenElsewhere(st.st_rdev, ownFd);
#else
    Q_UNUSED(device);
    Q_UNUSED(ownFd);
    return false;
#endif
}

// Takes an flock on the opened device, held until the port closes, so that
// programs locking serial ports that way find this one taken; false when
// another descriptor holds one already. A device that cannot be locked this
// way has no such lock on it either.
bool lockDevice(QSerialPort *port)
{
#ifdef Q_OS_UNIX
    if (::flock(int(port->handle()), LOCK_EX | LOCK_NB) == 0)
        return true;
    return errno != EWOULDBLOCK;
#else
    Q_UNUSED(port);
    return true;
#endif
}

// Small read buffer: arriving bytes are dropped anyway, and a flooding
// controller must not make the program's memory grow.
constexpr qint64 kReadBufferBytes = 4096;

} // namespace

SerialPort::SerialPort(QObject *parent) : QObject(parent), port_(new QSerialPort(this))
{
    port_->setReadBufferSize(kReadBufferBytes);
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::drainInput);
    connect(port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { noticeError(int(error)); });
}

SerialPort::~SerialPort()
{
    Stop();
}

void SerialPort::drainInput()
{
    // Nothing the controller says is used.
    port_->skip(port_->bytesAvailable());
}

void SerialPort::noticeError(int error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!port_->isOpen() || !deviceHasGone(port_, error))
        return;
    // A vanished device keeps reporting input that cannot be read, as fast as
    // the loop turns. Let go of it once this notice has been handled (closing
    // inside it would pull the notifier out from under Qt).
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this, [this, generation] { letGoOfLostDevice(generation); }, Qt::QueuedConnection);
}

void SerialPort::letGoOfLostDevice(quint64 generation)
{
    if (generation == generation_ && port_->isOpen())
        port_->close();
}

QString SerialPort::DeviceName() const { return open_ ? device_ : QString(); }

bool SerialPort::Start()
{
    Stop();
    ++generation_;
    const QString device = ResolveDevice(portNumber_);
    if (device.isEmpty())
        return false;
    // A device someone is using is left untouched: opening it would already
    // change its line settings under them.
    if (openedByOthers(device, -1))
        return false;
    port_->setPortName(device);
    // QSerialPort opens exclusively (a lock file plus TIOCEXCL on Unix, no
    // sharing on Windows), which keeps out programs that honour the lock file
    // or, unless they run as root, the exclusive mode. The lock file is what
    // stops a program running as root.
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    // Look again now that the port has it, in case someone came in between;
    // the flock also finds holders the look cannot see (another user's
    // programs), and from here on shows the port taken to programs that
    // check for one.
    if (!lockDevice(port_) || openedByOthers(device, int(port_->handle()))) {
        port_->close();
        return false;
    }
    const bool applied =
        port_->setBaudRate(settings_.baudRate) &&
        port_->setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits)) &&
        port_->setParity(settings_.parity ? QSerialPort::EvenParity : QSerialPort::NoParity) &&
        port_->setStopBits(settings_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        port_->setFlowControl(settings_.flowControl ? QSerialPort::HardwareControl
                                                    : QSerialPort::NoFlowControl);
    if (!applied) {
        port_->close();
        return false;
    }
    // RTS is held on where the line has it; a device without modem lines (a
    // pseudo-terminal, some adapters) refuses, which is no reason to fail.
    port_->setRequestToSend(true);
    discardPending();
    open_ = true;
    device_ = device;
    return true;
}

void SerialPort::Stop()
{
    if (port_->isOpen())
        port_->close();
    open_ = false;
    device_.clear();
}

void SerialPort::discardPending()
{
    port_->clear(QSerialPort::Input);
    discardUnsent();
    port_->clearError();
}

void SerialPort::discardUnsent()
{
    // Both QSerialPort's own buffer and the driver's output queue, but only
    // when there is something in them. Flushing an empty output queue on a
    // pseudo-terminal can throw away what the other end has not read yet,
    // which on a real line would already have gone out. (On a
    // pseudo-terminal the driver cannot tell what the other end has not read,
    // so a flush that does happen there takes that too.)
    if (port_->bytesToWrite() > 0 || unsentInDriver(port_) > 0)
        port_->clear(QSerialPort::Output);
}

bool SerialPort::SendText(const QByteArray &bytes)
{
    if (!open_)
        return false;
    if (!port_->isOpen())
        return false; // the device has gone: the write fails at once
    if (bytes.isEmpty())
        return true;

    discardPending();
    if (writeWhole(bytes))
        return true;
    // Whatever of it has not gone out yet would go out once the line drains,
    // long after the caller gave up on it: the device would act on a command
    // the program no longer means. Take it back.
    discardUnsent();
    return false;
}

bool SerialPort::writeWhole(const QByteArray &bytes)
{
    QDeadlineTimer deadline(qint64(settings_.timeoutMs) * (bytes.size() + 1));
    if (port_->write(bytes) != bytes.size())
        return false;
    while (port_->bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port_->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    // The call returns when the bytes have left, not when the driver has
    // taken them: the next send's discard must never eat a command on its way.
    while (unsentInDriver(port_) > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
    return port_->error() == QSerialPort::NoError;
}

QString SerialPort::ResolveDevice(int portNumber)
{
    const Resolver &custom = resolverSlot();
    return custom ? custom(portNumber) : DefaultResolver(portNumber);
}

void SerialPort::SetResolver(Resolver resolver) { resolverSlot() = std::move(resolver); }

QStringList SerialPort::OrderPorts(const QStringList &devices)
{
    static const QRegularExpression tail(QStringLiteral("^(.*?)(\\d+)$"));
    auto group = [](const QString &name) {
        const QString base = name.section(QLatin1Char('/'), -1);
        if (base.startsWith(QLatin1String("ttyUSB")))
            return 0;
        if (base.startsWith(QLatin1String("ttyACM")))
            return 1;
        if (base.startsWith(QLatin1String("ttyS")))
            return 2;
        return 3;
    };
    auto split = [](const QString &name) {
        const QRegularExpressionMatch m = tail.match(name);
        return m.hasMatch() ? std::make_pair(m.captured(1), m.captured(2).toLongLong())
                            : std::make_pair(name, -1LL);
    };
    QStringList ordered = devices;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const QString &a, const QString &b) {
        const int ga = group(a), gb = group(b);
        if (ga != gb)
            return ga < gb;
        const auto sa = split(a), sb = split(b);
        if (sa.first != sb.first)
            return sa.first < sb.first;
        return sa.second < sb.second;
    });
    return ordered;
}

QString SerialPort::DefaultResolver(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\COM%1").arg(portNumber);
#else
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices.append(info.systemLocation());
    const QStringList ordered = OrderPorts(devices);
    if (portNumber < 1 || portNumber > ordered.size())
        return {};
    return ordered.at(portNumber - 1);
#endif
}

} // namespace platform
