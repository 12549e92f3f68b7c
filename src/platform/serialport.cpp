#include "platform/serialport.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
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

// Whether the line behind an open port has gone (a USB adapter pulled, the
// other end of a pseudo-terminal closed). Such a line stays readable for
// ever and every read gives nothing, so it must not stay open.
bool lineGone(QSerialPort *port, QSerialPort::SerialPortError error)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(error);
    struct pollfd fd = {int(port->handle()), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL));
#else
    Q_UNUSED(port);
    return error == QSerialPort::ResourceError;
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
    connect(port_, &QSerialPort::errorOccurred, this, &SerialPort::lineError);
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

void SerialPort::lineError(int error)
{
    const auto kind = static_cast<QSerialPort::SerialPortError>(error);
    if (kind != QSerialPort::ReadError && kind != QSerialPort::ResourceError)
        return;
    // On a line that has gone the read notifier fires without end; left
    // open, the port would keep the program busy at full load. The close
    // waits for the event loop: the error may come from inside a read or a
    // write of QSerialPort itself.
    if (closePending_)
        return;
    closePending_ = true;
    const quint64 opening = openings_;
    QMetaObject::invokeMethod(
        this,
        [this, opening, kind] {
            closePending_ = false;
            if (opening == openings_ && port_->isOpen() && lineGone(port_, kind))
                port_->close();
        },
        Qt::QueuedConnection);
}

bool SerialPort::IsOpen() const { return port_->isOpen(); }

QString SerialPort::DeviceName() const { return port_->isOpen() ? port_->portName() : QString(); }

bool SerialPort::Start()
{
    Stop();
    const QString device = ResolveDevice(portNumber_);
    if (device.isEmpty())
        return false;
    port_->setPortName(device);
    // QSerialPort opens exclusively (a lock file plus TIOCEXCL on Unix, no
    // sharing on Windows), so a port another program holds cannot be opened.
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    ++openings_;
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
    port_->clearError();
    port_->clear(QSerialPort::AllDirections);
    return true;
}

void SerialPort::Stop()
{
    if (port_->isOpen())
        port_->close();
}

bool SerialPort::SendText(const QByteArray &bytes)
{
    if (!port_->isOpen())
        return false;
    if (bytes.isEmpty())
        return true;

    // Discard what is pending: unread input always; unsent output only when
    // there is some (a write that timed out). Flushing an empty output queue
    // on a pseudo-terminal would throw away what the other end has not read
    // yet, which on a real line has already gone out.
    port_->clear(QSerialPort::Input);
    if (port_->bytesToWrite() > 0 || unsentInDriver(port_) > 0)
        port_->clear(QSerialPort::Output);
    port_->clearError();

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
