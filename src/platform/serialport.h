#pragma once
// SerialPort: a serial line to a device.
//
// Settings are plain values applied at every open. Start closes an open port
// first and then opens COM n exclusively: not while another program (or
// another descriptor of this one) has the device open or locked. SendText
// discards what is pending, writes, and returns only once the bytes have left
// (or the write failed or timed out), handling no window events meanwhile; a
// send that fails takes back what it has not got out yet, so none of it
// reaches the line later. Whatever arrives is read and dropped, so input
// never piles up. A device that goes away while open is let go quietly: the
// port still counts as open until Stop, and every send fails at once until a
// new Start finds a device.
#include <QObject>
#include <QString>

#include <functional>

class QSerialPort;

namespace platform {

struct LineSettings {
    int baudRate = 19200; // the component's own default
    int dataBits = 8;
    bool parity = false;
    int stopBits = 1;
    bool flowControl = false;
    int timeoutMs = 1000; // per byte and as a fixed part of every write
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    // Maps COM n to a device name; an empty name means there is no such port.
    using Resolver = std::function<QString(int portNumber)>;

    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    void SetBaudRate(int baud) { settings_.baudRate = baud; }
    int BaudRate() const { return settings_.baudRate; }
    // The time-out of every write, per byte and as its fixed part. A number
    // below 1 is stored as 1: there is no waiting for ever.
    void SetTimeout(int ms) { settings_.timeoutMs = ms < 1 ? 1 : ms; }
    // A number below 1 is stored as 1.
    void SetPortNumber(int number) { portNumber_ = number < 1 ? 1 : number; }
    int PortNumber() const { return portNumber_; }

    bool Start();
    void Stop();
    // From a successful Start until Stop, also when the device has gone since.
    bool IsOpen() const { return open_; }
    bool SendText(const QByteArray &bytes);
    // The device name of the open port, empty when closed.
    QString DeviceName() const;

    // COM n as the system names it (see DefaultResolver).
    static QString ResolveDevice(int portNumber);
    // Replaces how COM n is found; an empty resolver restores the default.
    static void SetResolver(Resolver resolver);
    // Windows: "\\.\COMn". Elsewhere: the n-th port the system lists, USB
    // serial adapters first, then USB CDC-ACM devices, then built-in ports
    // that have hardware, then any others, each group in number order.
    static QString DefaultResolver(int portNumber);
    // The ordering rule on its own, for a list of device paths.
    static QStringList OrderPorts(const QStringList &devices);

private:
    void drainInput();
    void discardPending();
    void discardUnsent();
    bool writeWhole(const QByteArray &bytes);
    void noticeError(int error);
    void letGoOfLostDevice(quint64 generation);

    QSerialPort *port_;
    LineSettings settings_;
    int portNumber_ = 1;
    bool open_ = false;
    QString device_;
    quint64 generation_ = 0; // counts opens, so a late notice never hits a newer one
};

} // namespace platform
