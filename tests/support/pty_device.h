#pragma once
// A pseudo-terminal standing in for the arm's controller. The program opens
// the slave side through its own port code (via the resolver); the test reads
// the master side for the exact bytes. A reader thread drains the master as
// bytes arrive, the way a real controller takes them off the line.
//
// The device keeps no descriptor of the slave side itself, so the program
// finds it free, as it would a real port nobody uses. Between the program's
// opens the master reports a hang-up; the reader then waits for the next
// open without spinning, and bytes written before a close are still read.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace testing {

class PtyDevice {
public:
    PtyDevice();
    ~PtyDevice();
    PtyDevice(const PtyDevice &) = delete;
    PtyDevice &operator=(const PtyDevice &) = delete;

    bool ok() const { return master_ >= 0; }
    QString path() const { return path_; }
    int masterFd() const { return master_; }

    // Everything received so far, and forget it.
    QByteArray take();
    // Exactly what the program's completed writes have put on the line, and
    // forget it: what the reader has taken so far plus what still waits on
    // the master, read here and now. A send returns only once its bytes have
    // left, and a read of the master waits for bytes still on their way
    // through the pseudo-terminal, so after a handler has returned this holds
    // every byte it sent, and "nothing was sent" is an empty result, with no
    // waiting. While the device is stalled it only takes what was read.
    QByteArray takeSent();
    // The separate reads that brought the bytes (a write on the slave side
    // normally arrives as one read here), and forget them.
    QList<QByteArray> takeChunks();

    // When each read brought its bytes, for timing what the program sends:
    // the time of the read that brought the total received since the start
    // to at least `total` bytes (waiting for it up to `timeoutMs`), and every
    // read with its time, taken away.
    using Clock = std::chrono::steady_clock;
    struct Arrival {
        Clock::time_point at;
        QByteArray bytes;
    };
    Clock::time_point waitForTotal(qint64 total, int timeoutMs = 10000);
    QList<Arrival> takeArrivals();
    // Opens the slave side for the device's own writes that stand in for a
    // program, and holds it from then on: while held, the device counts as in
    // use and the program's port cannot open it.
    int holdSlave();

    // The controller stops taking bytes off the line: once stall() returns
    // the reader reads nothing more until resume(), so what the program
    // sends piles up in the pseudo-terminal until it is full.
    void stall();
    void resume();
    // Bytes on the master side that the reader has not taken (what a stalled
    // reader has left there, as far as the line discipline holds it).
    qsizetype unread() const;

    // Writes from the master side reach the program as input.
    void sendToProgram(const QByteArray &bytes);
    // Closes the master: the device vanishes for the program.
    void vanish();

private:
    void readLoop();
    void wakeReader();
    // Reads what the master holds now, without waiting; under readMutex_.
    void readAvailable();
    void keep(const char *bytes, qsizetype n);

    int master_ = -1;
    int slave_ = -1; // only once holdSlave() has been called
    int opens_ = -1; // inotify watch for opens of the slave, where there is one
    QString path_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stallWanted_{false};
    bool stalled_ = false; // the reader's answer, under mutex_
    std::mutex mutex_;
    // Held around each read of the master, by the reader and by takeSent(),
    // so that no byte is between the two when takeSent() has finished.
    std::mutex readMutex_;
    std::condition_variable arrived_;
    std::condition_variable stallChanged_;
    QByteArray received_;
    QList<QByteArray> chunks_;
    QList<Clock::time_point> chunkTimes_;
    qint64 total_ = 0;
    Clock::time_point lastAt_{};
    int wakeup_[2] = {-1, -1};
};

// Maps COM numbers to devices for as long as it lives; COM numbers it does not
// know resolve to nothing (no such port).
class ScopedResolver {
public:
    explicit ScopedResolver(std::map<int, QString> devices = {});
    ~ScopedResolver();
    void set(int portNumber, const QString &device) { devices_[portNumber] = device; }
    void remove(int portNumber) { devices_.erase(portNumber); }

private:
    std::map<int, QString> devices_;
};

} // namespace testing
