// How the programs end when the platform fails them: with no display to
// start on, when the display goes away under a running program, and on a
// fatal error of the toolkit while the window is built or while the message
// loop runs. Each time the process ends at once with exit code -1 (255 as a
// Unix parent sees it), by its own exit and not by a signal (so no core is
// left), with a report on stderr, and the exit routine of a normal end does
// not run.
#include "panel/panel.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "support/child.h"
#include "support/rig.h"
#include "support/xserver.h"

#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using panel::Edition;
using panel::Panel;

namespace {

constexpr int kPatienceMs = 30000;

// Straight to the descriptor: a process that ends at once flushes nothing.
void say(const char *line)
{
    const std::size_t n = std::strlen(line);
    if (::write(STDOUT_FILENO, line, n) != static_cast<ssize_t>(n))
        std::abort();
}

// Ends the child with a fatal error at the first event the window sends the
// given control while it builds it, before the message loop exists.
class FatalWhileBuilding : public QObject {
public:
    FatalWhileBuilding(QString control, std::function<void()> before)
        : control_(std::move(control)), before_(std::move(before))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (watched->objectName() == control_) {
            qApp->removeEventFilter(this);
            before_();
            qFatal("the window could not be built");
        }
        return false;
    }

private:
    QString control_;
    std::function<void()> before_;
};

// The child's side: the whole program as main() runs it, with the exit
// routine replaced by one that says it ran and then does what ProgramExit
// does.
int runScenario(int argc, char **argv, const QString &scenario)
{
    platform::Runtime runtime(argc, argv);
    Panel program(Edition::Chinese());
    auto observeExit = [&program] {
        platform::Runtime::SetExitRoutine([&program] {
            say("exit routine ran\n");
            program.ProgramExit();
        });
    };
    std::unique_ptr<FatalWhileBuilding> building;
    if (scenario == QLatin1String("fatal-while-building"))
        building = std::make_unique<FatalWhileBuilding>(testing::LimitBoxName(1), observeExit);

    QTimer::singleShot(0, qApp, [&] {
        observeExit(); // ProgramStart has registered its own by now
        if (scenario == QLatin1String("normal-end"))
            program.window()->close();
        else if (scenario == QLatin1String("fatal-while-running"))
            qFatal("a fatal platform error while running");
        else if (scenario == QLatin1String("exit-while-running"))
            std::exit(1); // what the X11 plugin does when its connection breaks
        else
            std::_Exit(3);
    });
    const int code = program.ProgramStart();
    platform::Runtime::Shutdown();
    return code;
}

using testing::Ended;

Ended waitForEnd(QProcess &process) { return testing::WaitForEnd(process, kPatienceMs); }

QString binaryPath(bool english)
{
    return QString::fromLocal8Bit(english ? ARMPANEL_EN_BINARY : ARMPANEL_BINARY);
}

QString programName(bool english) { return english ? "armpanel_en" : "armpanel"; }

// A display number with no X server behind it: neither its lock file nor
// its socket exists.
QString displayWithoutAServer()
{
    for (int n = 4000; n < 5000; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

#define CHECK_ENDED_BY_ITSELF(e)                                                                  \
    do {                                                                                          \
        QVERIFY2((e).finished, "the program did not end");                                        \
        /* a signal (an abort, a crash) would be CrashExit and may leave a core */                \
        QVERIFY2((e).status == QProcess::NormalExit, (e).err.constData());                        \
    } while (false)

} // namespace

class FailedStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realProgramsWithoutADisplay_data();
    void realProgramsWithoutADisplay();
    void realProgramsLosingTheirDisplay_data();
    void realProgramsLosingTheirDisplay();
    void platformErrorsSkipTheExitRoutine_data();
    void platformErrorsSkipTheExitRoutine();
};

void FailedStartTest::realProgramsWithoutADisplay_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display"); // empty: no DISPLAY at all
    const QString none = displayWithoutAServer();
    QVERIFY(!none.isEmpty());
    for (bool english : {false, true}) {
        const QByteArray name = programName(english).toLatin1();
        QTest::addRow("%s, X display without a server", name.constData()) << english << "xcb" << none;
        QTest::addRow("%s, no X display named", name.constData()) << english << "xcb" << "";
        QTest::addRow("%s, unknown platform plugin", name.constData())
            << english << "armpanel-no-such-platform" << none;
    }
}

void FailedStartTest::realProgramsWithoutADisplay()
{
    QFETCH(bool, english);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(binaryPath(english), {});
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    const Ended e = waitForEnd(process);

    CHECK_ENDED_BY_ITSELF(e);
    QCOMPARE(e.code, 255);
    const QByteArray report = programName(english).toUtf8() + ": the program could not start: ";
    QVERIFY2(e.err.contains(report), e.err.constData());
    // The report says what failed: no platform to show the window on.
    QVERIFY2(e.err.contains("platform plugin"), e.err.constData());
    QVERIFY2(e.out.isEmpty(), e.out.constData());
}

void FailedStartTest::realProgramsLosingTheirDisplay_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void FailedStartTest::realProgramsLosingTheirDisplay()
{
    QFETCH(bool, english);
    const QString xdotool = testing::XServer::tool("xdotool");
    QVERIFY2(!testing::XServer::tool("Xvfb").isEmpty() && !xdotool.isEmpty(),
             "Xvfb and xdotool are missing: run scripts/install-deps.sh test");

    testing::XServer x;
    QVERIFY2(x.ok(), "Xvfb did not start");
    QProcess program;
    program.setProcessEnvironment(x.environment());
    program.start(binaryPath(english), {});
    QVERIFY(program.waitForStarted(10000));
    auto stopProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });

    // Running: its window is up, so the message loop runs.
    const QString window = x.run({xdotool, "search", "--sync", "--onlyvisible", "--pid",
                                  QString::number(program.processId())},
                                 kPatienceMs);
    QVERIFY2(!window.trimmed().isEmpty(), "the program's window did not appear");
    QCOMPARE(program.state(), QProcess::Running);

    x.stop(); // the display goes away under the running program
    const Ended e = waitForEnd(program);

    CHECK_ENDED_BY_ITSELF(e);
    QCOMPARE(e.code, 255);
    const QByteArray report =
        programName(english).toUtf8() + ": the program was ended by a platform error";
    QVERIFY2(e.err.contains(report), e.err.constData());
}

void FailedStartTest::platformErrorsSkipTheExitRoutine_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("report"); // on stderr; empty: nothing at all
    QTest::addColumn<bool>("exitRoutine");
    // The routine can be seen to run: a normal end runs it once.
    QTest::newRow("normal end") << "normal-end" << 0 << QByteArray() << true;
    QTest::newRow("fatal error while the window is built")
        << "fatal-while-building" << 255
        << QByteArray("the program could not start: the window could not be built") << false;
    QTest::newRow("fatal error while running")
        << "fatal-while-running" << 255
        << QByteArray("the program was ended by a platform error: a fatal platform error while running")
        << false;
    QTest::newRow("toolkit exits while running")
        << "exit-while-running" << 255 << QByteArray("the program was ended by a platform error")
        << false;
}

void FailedStartTest::platformErrorsSkipTheExitRoutine()
{
    QFETCH(QString, scenario);
    QFETCH(int, code);
    QFETCH(QByteArray, report);
    QFETCH(bool, exitRoutine);
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--scenario"), scenario});
    child.start();
    QVERIFY(child.waitForStarted(10000));
    const Ended e = waitForEnd(child);

    CHECK_ENDED_BY_ITSELF(e);
    QCOMPARE(e.code, code);
    QCOMPARE(e.out, exitRoutine ? QByteArray("exit routine ran\n") : QByteArray());
    if (report.isEmpty()) {
        QVERIFY2(!e.err.contains(": the program"), e.err.constData());
    } else {
        const QByteArray name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
        QVERIFY2(e.err.contains(name + ": " + report), e.err.constData());
    }
}

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario") == 0)
            return runScenario(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QApplication app(argc, argv);
    FailedStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_failed_start.moc"
