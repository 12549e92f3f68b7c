// Loaded (LD_PRELOAD) into a program whose start-up is measured. Once the
// program's first window has been painted it reports the monotonic clock,
// waits for the program to sit idle, reports its resident size, and closes
// its windows, so the program ends as after a normal close. It writes
// "shown <ns>" and "resident <KiB>" lines to the descriptor named by
// STARTUP_PROBE_FD. The resident size comes from the tests' process readers,
// compiled in here (the probe takes nothing else of the test support, so that
// it adds no library to the program it measures).
#include "support/process_stats.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

void report(const char *what, long long value)
{
    const char *fd = std::getenv("STARTUP_PROBE_FD");
    if (!fd)
        return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", what, value);
    (void)!::write(std::atoi(fd), line, size_t(n));
}

class Probe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            seen_ = true;
            // Once the paint has run to its end.
            QTimer::singleShot(0, this, [this] {
                struct timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                report("shown", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                const int idleMs = std::getenv("STARTUP_PROBE_IDLE_MS") ? std::atoi(std::getenv("STARTUP_PROBE_IDLE_MS")) : 1000;
                QTimer::singleShot(idleMs, this, [] {
                    report("resident", testing::ResidentKiB());
                    QApplication::closeAllWindows();
                });
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

void installProbe() { qApp->installEventFilter(new Probe(qApp)); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
