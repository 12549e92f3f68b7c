/*
 * Reads the process's own counters from /proc and getrusage. CPU time and bytes read are running
 * totals, so the cost of a stretch of work is the difference between two calls. A source that
 * cannot be opened yields 0, false or -1 rather than an error.
 */
#include "support/process_stats.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace testing {

namespace {
qint64 statusField(const char *name)
{
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the whole field name match. From "VmRSS:  1234 kB" the rest trims to "1234
    // kB", whose first word gives 1234.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
#else
    Q_UNUSED(name);
#endif
    return 0;
}
} // namespace

qint64 ResidentKiB() { return statusField("VmRSS"); }
qint64 PeakResidentKiB() { return statusField("VmHWM"); }

bool ResetPeakResident()
{
#ifdef Q_OS_LINUX
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
#else
    return false;
#endif
}

double CpuMs()
{
#ifdef Q_OS_UNIX
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    // Seconds are scaled up and microseconds down to milliseconds: 1 s of user time plus 250000 us
    // of system time gives 1250.
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
#else
    return 0.0;
#endif
}

qint64 BytesReadSoFar()
{
#ifdef Q_OS_LINUX
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
#endif
    return -1;
}

} // namespace testing
