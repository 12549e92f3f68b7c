// Closing the window at awkward moments: during a replay's wait, while a
// message box or a dialog is up, and both at once. Each case runs the
// program's whole life in a child process, the way main() runs it (runtime,
// ProgramStart, the message loop, Shutdown), so the exit code is the real
// one; the child reports how often the exit routine ran and which message
// boxes it saw.
#include "panel/panel.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "support/modal.h"

#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cstdio>
#include <cstring>

using panel::Edition;
using panel::Panel;

namespace {

// The child's side: one scenario, driven by timers from inside the loop.
int runScenario(int argc, char **argv, const QString &scenario)
{
    platform::Runtime runtime(argc, argv);
    Panel program(Edition::Chinese());
    int exitCalls = 0;
    bool unknown = false;
    testing::ModalCloser closer(400); // a box stays up 400 ms before it is closed

    auto click = [&](const char *name) {
        QTest::mouseClick(program.window()->Control<QPushButton>(QString::fromUtf8(name)),
                          Qt::LeftButton);
    };
    auto after = [](int ms, std::function<void()> step) { QTimer::singleShot(ms, qApp, step); };
    auto closeWindow = [&] { program.window()->close(); };
    auto escape = [&] { QTest::keyClick(program.window(), Qt::Key_Escape); };

    QTimer::singleShot(0, qApp, [&] {
        // ProgramStart has registered its exit routine by now; count its calls.
        platform::Runtime::SetExitRoutine([&] {
            ++exitCalls;
            program.ProgramExit();
        });
        if (scenario == QLatin1String("replay-wait")) {
            click("按钮2"); // one action, so the replay waits before it
            after(200, escape);
            click("按钮3"); // returns once the replay has ended
        } else if (scenario == QLatin1String("message-box")) {
            after(150, closeWindow);
            click("按钮8"); // the help box
        } else if (scenario == QLatin1String("end-message")) {
            after(150, closeWindow);
            click("按钮3"); // an empty table: the end message at once
        } else if (scenario == QLatin1String("replay-wait-box")) {
            click("按钮2");
            after(100, [&] { click("按钮8"); });
            after(250, closeWindow);
            click("按钮3");
        } else if (scenario == QLatin1String("save-dialog")) {
            click("按钮2");
            testing::WhenModal([&](QWidget *dialog) {
                after(100, closeWindow);
                // Closing its owner may already have closed the dialog.
                QPointer<QFileDialog> shown(qobject_cast<QFileDialog *>(dialog));
                after(250, [shown] {
                    if (shown)
                        shown->reject();
                });
            });
            click("按钮6");
        } else {
            unknown = true;
            closeWindow();
        }
    });

    const int code = program.ProgramStart();
    platform::Runtime::Shutdown();
    platform::Runtime::Shutdown(); // a second end must not run the routine again
    std::printf("exit-routine-calls=%d\n", exitCalls);
    std::printf("action-text-released=%d\n", program.actionText.isEmpty() ? 1 : 0);
    QByteArrayList seen;
    for (const QString &text : closer.texts())
        seen.append(text.toUtf8().toPercentEncoding());
    std::printf("boxes=%s\n", seen.join('|').constData());
    std::fflush(stdout);
    return unknown ? 2 : code;
}

struct ChildResult {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
};

ChildResult runChild(const QString &scenario)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--scenario"), scenario});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ChildResult result;
    result.finished = child.waitForFinished(60000);
    if (!result.finished)
        child.kill();
    result.status = child.exitStatus();
    result.code = child.exitCode();
    result.out = child.readAllStandardOutput();
    return result;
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
    QTest::addColumn<QString>("boxes"); // the message box the operator saw, if any
    QTest::newRow("Esc during a replay's wait") << "replay-wait" << "";
    QTest::newRow("window closed under the help box") << "message-box" << panel::HelpText();
    QTest::newRow("window closed under the end message") << "end-message" << "运行结束";
    QTest::newRow("window closed under a box during a replay's wait")
        << "replay-wait-box" << panel::HelpText();
    QTest::newRow("window closed under the save dialog") << "save-dialog" << "";
}

void ExitFaultsTest::closeAtAnAwkwardMoment()
{
    QFETCH(QString, scenario);
    QFETCH(QString, boxes);
    const ChildResult child = runChild(scenario);
    QVERIFY2(child.finished, "the program did not end");
    QCOMPARE(child.status, QProcess::NormalExit);
    QCOMPARE(child.code, 0);
    const QList<QByteArray> lines = child.out.split('\n');
    QVERIFY2(lines.contains("exit-routine-calls=1"), child.out.constData());
    QVERIFY2(lines.contains("action-text-released=1"), child.out.constData());
    // No end message after a replay cut short by the close.
    QVERIFY2(lines.contains("boxes=" + boxes.toUtf8().toPercentEncoding()), child.out.constData());
}

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario") == 0)
            return runScenario(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QApplication app(argc, argv);
    ExitFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exit_faults.moc"
