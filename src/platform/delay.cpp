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
    if (ms <= 0)
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired() && !QuitRequested()) {
        // A nested loop woken by a precise timer at the deadline: the wait
        // sleeps between events instead of spinning.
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
        wake.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
}

} // namespace platform
