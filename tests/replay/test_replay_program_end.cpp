// Closing the window while a replay waits, in the whole program: the replay
// ends at once without its end message, the program ends normally and its
// exit routine runs once.
#include "replay_watch.h"
#include "support/modal.h"
#include "support/panel_harness.h"

#include "platform/runtime.h"

#include <QtTest>

#include <memory>

using panel::Edition;
using panel::Panel;

class ReplayProgramEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowClosedDuringReplayEndsTheProgram();
};

void ReplayProgramEndTest::windowClosedDuringReplayEndsTheProgram()
{
    testing::PtyDevice arm;
    QVERIFY(arm.ok());
    testing::ScopedResolver resolver({{1, arm.path()}});
    int argc = 1;
    char name[] = "armpanel";
    char *argv[] = {name, nullptr};
    platform::Runtime runtime(argc, argv);
    Panel program(Edition::Chinese());
    testing::ModalCloser closer;

    std::unique_ptr<testing::OnceWhen> closeWindow;
    bool replayReturned = false;
    QTimer::singleShot(0, [&] {
        // The window is up and the message loop runs.
        platform::Window *w = program.window();
        QTest::mouseClick(w->Control<QPushButton>(QStringLiteral("按钮1")), Qt::LeftButton);
        QTest::mouseClick(w->Control<QPushButton>(QStringLiteral("按钮2")), Qt::LeftButton);
        program.stepDelayMs = 600000; // far longer than the test may take
        closeWindow = std::make_unique<testing::OnceWhen>([&] { return program.replaying(); },
                                                          [w] { QTest::keyClick(w, Qt::Key_Escape); });
        QTest::mouseClick(w->Control<QPushButton>(QStringLiteral("按钮3")), Qt::LeftButton);
        replayReturned = true;
    });
    bool forced = false;
    QTimer guard; // only if the program failed to end
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
        forced = true;
        QCoreApplication::exit(1);
    });
    guard.start(60000);

    QCOMPARE(program.ProgramStart(), 0);

    QVERIFY(!forced);
    QVERIFY(closeWindow && closeWindow->fired());
    QVERIFY(replayReturned);
    QVERIFY(!program.window());
    QCOMPARE(closer.seen().size(), 0);
    QCOMPARE(arm.takeSent(), QByteArray());

    // The exit routine belongs to the runtime's end, after the loop: once.
    QCOMPARE(program.actionText, QByteArray("80,100,80,120\r\n"));
    platform::Runtime::Shutdown();
    QVERIFY(program.actionText.isEmpty());
    program.actionText = "left";
    platform::Runtime::Shutdown();
    QCOMPARE(program.actionText, QByteArray("left"));
}

QTEST_MAIN(ReplayProgramEndTest)
#include "test_replay_program_end.moc"
