// Closing the window at awkward moments: during a replay's wait, while a
// message box or a dialog is up, and both at once. Each case runs the
// program's whole life in a child process, the way main() runs it (runtime,
// ProgramStart, the message loop, Shutdown), so the exit code is the real
// one. The child closes the window at the very moment its case names (the
// replay waiting, the box or the dialog up), not after a guessed time, and
// reports what the program did: whether the window was gone when the loop
// ended, how often and when the exit routine ran, which message boxes the
// operator saw and what went to the arm.
#include "replay/replay_watch.h"
#include "support/child.h"
#include "support/modal.h"
#include "support/rig.h"

#include "panel/panel.h"
#include "platform/runtime.h"
#include "platform/window.h"

#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>

using panel::Edition;
using testing::Button;
using testing::PanelRig;

namespace {

// Far longer than a test may take: a replay that ends, ends because the
// window was closed, not because its wait ran out.
constexpr int kEndlessDelayMs = 600000;

QByteArray encoded(const QByteArray &bytes) { return bytes.toPercentEncoding(); }

// The child's side: one scenario, acted out from inside the loop.
int runScenario(int argc, char **argv, const QString &scenario, bool portOpen)
{
    platform::Runtime runtime(argc, argv);
    PanelRig rig(Edition::Chinese(), PanelRig::LeftToProgramStart{});
    panel::Panel &program = rig.program();
    int exitCalls = 0;
    int closes = 0;
    bool clicksReturned = false;
    bool unknown = false;

    // The operator closes the window; the program then handles what that
    // brings before the operator does anything else.
    auto closeWindow = [&] {
        ++closes;
        rig.window()->close();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    auto pressEscape = [&] {
        ++closes;
        QTest::keyClick(rig.window(), Qt::Key_Escape);
    };
    // Every message box is closed with OK; under the first one the window
    // is closed first, where the scenario says so.
    std::function<void()> underTheBox;
    testing::ModalCloser closer;
    closer.onBox = [&](QWidget *) {
        if (underTheBox)
            std::exchange(underTheBox, nullptr)();
    };
    std::unique_ptr<testing::OnceWhen> whileWaiting;
    auto duringTheReplaysWait = [&](std::function<void()> act) {
        // One action, so the replay waits before it.
        rig.click(Button::Record);
        program.stepDelayMs = kEndlessDelayMs;
        whileWaiting = std::make_unique<testing::OnceWhen>([&] { return program.replaying(); },
                                                           std::move(act));
    };

    QTimer::singleShot(0, qApp, [&] {
        // ProgramStart has registered its exit routine by now; count its calls.
        platform::Runtime::SetExitRoutine([&] {
            ++exitCalls;
            program.ProgramExit();
        });
        if (portOpen)
            rig.click(Button::Port);
        if (scenario == QLatin1String("replay-wait")) {
            duringTheReplaysWait(pressEscape);
            rig.click(Button::Run); // returns once the replay has ended
        } else if (scenario == QLatin1String("message-box")) {
            underTheBox = closeWindow;
            rig.click(Button::Help);
        } else if (scenario == QLatin1String("end-message")) {
            underTheBox = closeWindow;
            rig.click(Button::Run); // an empty table: the end message at once
        } else if (scenario == QLatin1String("replay-wait-box")) {
            duringTheReplaysWait([&] { rig.click(Button::Help); });
            underTheBox = closeWindow;
            rig.click(Button::Run);
        } else if (scenario == QLatin1String("save-dialog")) {
            rig.click(Button::Record);
            testing::WhenModal([&](QWidget *dialog) {
                QPointer<QWidget> shown(dialog);
                closeWindow();
                // Closing its owner may already have closed the dialog.
                if (shown && shown->isVisible())
                    static_cast<QDialog *>(shown.data())->reject();
            });
            rig.click(Button::Save);
        } else {
            unknown = true;
            closeWindow();
        }
        clicksReturned = true;
    });

    const int code = program.ProgramStart();
    QByteArrayList report;
    report.append("window-gone=" + QByteArray::number(program.window() == nullptr));
    // The exit routine belongs to the runtime's end, after the loop: once.
    report.append("exit-routine-calls-before-shutdown=" + QByteArray::number(exitCalls));
    report.append("action-text-before-shutdown=" + encoded(program.actionText));
    platform::Runtime::Shutdown();
    report.append("action-text-released=" + QByteArray::number(program.actionText.isEmpty()));
    program.actionText = "left";
    platform::Runtime::Shutdown(); // a second end must not run the routine again
    report.append("action-text-after-second-shutdown=" + encoded(program.actionText));
    report.append("exit-routine-calls=" + QByteArray::number(exitCalls));
    report.append("closes=" + QByteArray::number(closes));
    report.append("clicks-returned=" + QByteArray::number(clicksReturned));
    QByteArrayList seen;
    for (const QString &text : closer.texts())
        seen.append(encoded(text.toUtf8()));
    report.append("boxes=" + seen.join('|'));
    report.append("sent=" + encoded(rig.arm().takeSent()));
    std::printf("%s\n", report.join('\n').constData());
    std::fflush(stdout);
    return unknown ? 2 : code;
}

testing::Ended runChild(const QString &scenario, bool portOpen)
{
    QStringList arguments{QStringLiteral("--scenario"), scenario};
    if (portOpen)
        arguments.append(QStringLiteral("--port-open"));
    return testing::RunThisProgram(arguments);
}

} // namespace

class ExitFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeAtAnAwkwardMoment_data();
    void closeAtAnAwkwardMoment();
};

void ExitFaultsTest::closeAtAnAwkwardMoment_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("boxes");      // the message box the operator saw, if any
    QTest::addColumn<QByteArray>("recorded"); // the action text, held until the runtime's end
    const QByteArray one("80,100,80,120\r\n");
    QTest::newRow("Esc during a replay's wait") << "replay-wait" << false << QString() << one;
    QTest::newRow("Esc during a replay's wait, the port open: nothing sent")
        << "replay-wait" << true << QString() << one;
    QTest::newRow("window closed under the help box")
        << "message-box" << false << panel::HelpText() << QByteArray();
    QTest::newRow("window closed under the end message")
        << "end-message" << false << QStringLiteral("运行结束") << QByteArray();
    QTest::newRow("window closed under a box during a replay's wait")
        << "replay-wait-box" << false << panel::HelpText() << one;
    QTest::newRow("window closed under the save dialog") << "save-dialog" << false << QString() << one;
}

void ExitFaultsTest::closeAtAnAwkwardMoment()
{
    QFETCH(QString, scenario);
    QFETCH(bool, portOpen);
    QFETCH(QString, boxes);
    QFETCH(QByteArray, recorded);
    const testing::Ended child = runChild(scenario, portOpen);
    QVERIFY2(child.finished, "the program did not end");
    QCOMPARE(child.status, QProcess::NormalExit);
    QCOMPARE(child.code, 0);
    const QList<QByteArray> lines = child.out.split('\n');
    const QByteArrayList expected{
        "closes=1",
        "clicks-returned=1",
        "window-gone=1",
        "exit-routine-calls-before-shutdown=0",
        "action-text-before-shutdown=" + encoded(recorded),
        "action-text-released=1",
        "action-text-after-second-shutdown=left",
        "exit-routine-calls=1",
        // No end message after a replay cut short by the close.
        "boxes=" + encoded(boxes.toUtf8()),
        // A replay cut short in its wait sends nothing more.
        "sent=",
    };
    for (const QByteArray &line : expected)
        QVERIFY2(lines.contains(line), qPrintable(QStringLiteral("%1 missing from:\n%2")
                                                      .arg(QString::fromUtf8(line),
                                                           QString::fromUtf8(child.out))));
}

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario") == 0) {
            bool portOpen = false;
            for (int j = 1; j < argc; ++j)
                portOpen = portOpen || std::strcmp(argv[j], "--port-open") == 0;
            return runScenario(argc, argv, QString::fromLocal8Bit(argv[i + 1]), portOpen);
        }
    }
    QApplication app(argc, argv);
    ExitFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exit_faults.moc"
