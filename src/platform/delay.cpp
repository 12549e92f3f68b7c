#include "platform/delay.h"

#include "platform/runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform {

bool QuitRequested() { return Runtime::quitRequested(); }

void DelayWithEvents(int ms)
{
    if (ms <= 0 || QuitRequested())
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // Each round handles what is pending and then sleeps until the next event
    // or the deadline; the time is only looked at between rounds, so the
    // events waiting at the call are handled even by a wait that starts late.
    do {
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A quit request made by a handler inside the wait (the window being
        // closed) ends the wait as soon as the pending events are handled,
        // whether or not the toolkit's own quit event ever comes.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&loop] {
                if (QuitRequested())
                    loop.quit();
            });
        }
        wake.start(int(qMax<qint64>(0, deadline.remainingTime())));
        loop.exec();
    } while (!deadline.hasExpired() && !QuitRequested());
}

} // namespace platform
