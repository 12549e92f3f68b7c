#include "platform/delay.h"

#include "platform/runtime.h"

#include <QAbstractEventDispatcher>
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
    if (ms <= 0 || QuitRequested())
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // Each round handles what is pending before the time is looked at, so the
    // events waiting at the call are handled even by a wait that starts late.
    do {
        const qint64 remainingNs = deadline.remainingTimeNSecs();
        if (remainingNs > kFinalStretchNs) {
            // Most of the wait: a nested loop that sleeps between events,
            // woken by a timer shortly before the deadline. The event
            // dispatcher wakes timers only to the millisecond, often most of
            // a millisecond late, so it is not trusted with the end.
            QEventLoop loop;
            QTimer wake;
            wake.setSingleShot(true);
            wake.setTimerType(Qt::PreciseTimer);
            QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
            // A quit request made by a handler inside the wait (the window
            // being closed) ends the wait as soon as the pending events are
            // handled, whether or not the toolkit's own quit event ever comes.
            if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
                QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop,
                                 [&loop] {
                                     if (QuitRequested())
                                         loop.quit();
                                 });
            }
            wake.start(int(qMax<qint64>(0, (remainingNs - kFinalStretchNs) / 1000000)));
            loop.exec();
        } else {
            // The last stretch: events are still taken as they come, with
            // short sleeps in between, up to the deadline itself.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const qint64 left = deadline.remainingTimeNSecs();
            if (left > 0 && !QuitRequested())
                QThread::usleep(qMin<qint64>(kFinalSleepUs, left / 1000 + 1));
        }
    } while (!deadline.hasExpired() && !QuitRequested());
}

} // namespace platform
