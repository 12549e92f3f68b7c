// The wait that keeps the window alive: what it handles, how long it lasts
// at least, and that a quit request ends it and still reaches the main loop.
#include "support/modal.h"

#include "platform/delay.h"
#include "platform/dialogs.h"
#include "platform/runtime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

constexpr qint64 kMs = 1000 * 1000; // nanoseconds

// Queues a call the way a window event waits to be handled.
void post(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

} // namespace

class DelayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { platform::Runtime::clearQuitRequest(); }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents();
        platform::Runtime::clearQuitRequest();
    }

    void nothingPositiveReturnsWithoutHandlingEvents_data();
    void nothingPositiveReturnsWithoutHandlingEvents();
    void pendingEventsAreHandledInsideTheWait();
    void handlersDoNotCutTheWaitShort_data();
    void handlersDoNotCutTheWaitShort();
    void blockingHandlerLengthensTheWait();
    void quitRequestEndsTheWait();
    void quitDuringTheWaitStillEndsTheMainLoop();
};

void DelayTest::nothingPositiveReturnsWithoutHandlingEvents_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("most negative") << INT_MIN;
}

void DelayTest::nothingPositiveReturnsWithoutHandlingEvents()
{
    QFETCH(int, ms);
    bool handled = false;
    post([&] { handled = true; });
    platform::DelayWithEvents(ms);
    QVERIFY(!handled);
    QCoreApplication::sendPostedEvents();
    QVERIFY(handled);
}

void DelayTest::pendingEventsAreHandledInsideTheWait()
{
    QList<int> order;
    post([&] { order.append(1); });
    post([&] { order.append(2); });
    QElapsedTimer clock;
    clock.start();
    platform::DelayWithEvents(30);
    QCOMPARE(order, QList<int>({1, 2}));
    QVERIFY(clock.nsecsElapsed() >= 30 * kMs);
}

void DelayTest::handlersDoNotCutTheWaitShort_data()
{
    QTest::addColumn<int>("handler");
    QTest::newRow("a shorter wait of its own") << 0;
    QTest::newRow("an event loop of its own") << 1;
}

void DelayTest::handlersDoNotCutTheWaitShort()
{
    QFETCH(int, handler);
    bool ran = false;
    post([&] {
        switch (handler) {
        case 0:
            platform::DelayWithEvents(5);
            break;
        case 1: {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
            break;
        }
        }
        ran = true;
    });
    QElapsedTimer clock;
    clock.start();
    platform::DelayWithEvents(150);
    QVERIFY(ran);
    QVERIFY(clock.nsecsElapsed() >= 150 * kMs);
}

void DelayTest::blockingHandlerLengthensTheWait()
{
    constexpr int kHeldMs = 300;
    testing::ModalCloser closer(kHeldMs);
    post([] { platform::ShowMessage(QStringLiteral("held")); });
    QElapsedTimer clock;
    clock.start();
    platform::DelayWithEvents(20);
    QCOMPARE(closer.texts(), QStringList{QStringLiteral("held")});
    QVERIFY(clock.nsecsElapsed() >= kHeldMs * kMs);
}

void DelayTest::quitRequestEndsTheWait()
{
    post([] { platform::Runtime::requestQuit(); });
    QElapsedTimer clock;
    clock.start();
    platform::DelayWithEvents(60000);
    QVERIFY(platform::QuitRequested());
    QVERIFY(clock.elapsed() < 30000); // long before the wait would have ended
    // A wait that starts while a quit is pending does not wait at all.
    // The flag outlives this test: the posted event is still queued when it ends.
    auto handled = std::make_shared<bool>(false);
    post([handled] { *handled = true; });
    platform::DelayWithEvents(60000);
    QVERIFY(!*handled);
}

void DelayTest::quitDuringTheWaitStillEndsTheMainLoop()
{
    int argc = 1;
    char name[] = "test_delay";
    char *argv[] = {name, nullptr};
    platform::Runtime runtime(argc, argv);

    bool waitEnded = false;
    bool forced = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(10, qApp, &QCoreApplication::quit);
        platform::DelayWithEvents(60000);
        waitEnded = true;
    });
    // Only if the quit got lost.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
        forced = true;
        QCoreApplication::exit(1);
    });
    guard.start(30000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(waitEnded);
    QVERIFY(!forced);
}

QTEST_MAIN(DelayTest)
#include "test_delay.moc"
