#include "platform/delay.h"

#include "platform/runtime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {
// How long before the deadline the event loop hands over to the last
// stretch, and how long the last stretch sleeps between looks at events.
constexpr qint64 kFinalStretchNs = 2000000;
constexpr unsigned long kFinalSleepUs = 50;
} // namespace

bool QuitRequested() { return Runtime::quitRequested(); }

void DelayWithEvents(int ms)
{
    if (ms <= 0)
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired() && !QuitRequested()) {
        const qint64 remainingNs = deadline.remainingTimeNSecs();
        if (remainingNs > kFinalStretchNs) {
            // Most of the wait: a nested loop that sleeps between events,
            // woken by a timer shortly before the deadline. The event
            // dispatcher wakes timers only to the millisecond, often most
            // of a millisecond late, so it is not trusted with the end.
            QEventLoop loop;
            QTimer wake;
            wake.setSingleShot(true);
            wake.setTimerType(Qt::PreciseTimer);
            QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
            wake.start(int(qMax<qint64>(1, (remainingNs - kFinalStretchNs) / 1000000)));
            loop.exec();
        } else {
            // The last stretch: events are still taken as they come, with
            // short sleeps in between, up to the deadline itself.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const qint64 left = deadline.remainingTimeNSecs();
            if (left > 0)
                QThread::usleep(qMin<qint64>(kFinalSleepUs, left / 1000 + 1));
        }
    }
}

} // namespace platform
