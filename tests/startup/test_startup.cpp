// The state both editions start in, the order in which window creation
// reaches it, the message loop and the normal end.
#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/runtime.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"
#include "platform/text.h"
#include "platform/window.h"
#include "support/pty_device.h"

#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>

using panel::Edition;
using panel::Panel;
using platform::EditBox;
using platform::SuperBar;

namespace {

const Edition &editionOf(bool english) { return english ? Edition::English() : Edition::Chinese(); }

// Watches the window being built: the first time the window sends a named
// limit box, speed box or slider an event (it applies fonts, styles and
// visibility after naming each control), the tracer connects to that
// control's own event, before the panel binds its handlers. So every event of
// the start-up is seen, in order, from the point of view of the control.
class StartupTracer : public QObject {
public:
    StartupTracer() { qApp->installEventFilter(this); }
    ~StartupTracer() override { qApp->removeEventFilter(this); }

    QStringList trace;
    // Runs at each traced event, before the panel's handler for it.
    std::function<void(QObject *control)> onEvent;

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (hooked_.contains(watched) || watched->objectName().isEmpty())
            return false;
        const QString name = watched->objectName();
        if (auto *box = qobject_cast<EditBox *>(watched)) {
            hooked_.insert(watched);
            connect(box, &EditBox::contentChanged, this, [this, box, name] {
                trace.append(name + " := " + box->Content());
                if (onEvent)
                    onEvent(box);
            });
        } else if (auto *bar = qobject_cast<SuperBar *>(watched)) {
            hooked_.insert(watched);
            connect(bar, &SuperBar::positionChanged, this, [this, bar, name] {
                trace.append(QStringLiteral("%1 -> %2 in %3..%4")
                                 .arg(name)
                                 .arg(bar->Position())
                                 .arg(bar->Minimum())
                                 .arg(bar->Maximum()));
                if (onEvent)
                    onEvent(bar);
            });
        }
        return false;
    }

private:
    QSet<QObject *> hooked_;
};

QString binaryPath(bool english)
{
    return QString::fromLocal8Bit(english ? ARMPANEL_EN_BINARY : ARMPANEL_BINARY);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState_data();
    void startState();
    void windowCreationOrder_data();
    void windowCreationOrder();
    void programStartRunsLoopAndEndsOnce_data();
    void programStartRunsLoopAndEndsOnce();
    void realProgramsStartAndStayUp_data();
    void realProgramsStartAndStayUp();
    void realProgramsCloseByEscWithExitCode0_data();
    void realProgramsCloseByEscWithExitCode0();
};

void StartupTest::startState_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("rowPrefix");
    QTest::newRow("armpanel") << false << QStringLiteral("端口状态：串口关闭          运行状态：停止")
                              << "5" << 3200
                              << QStringList{"爪舵机", "大臂舵机", "小臂舵机", "旋转舵机"}
                              << QStringLiteral("动作 ");
    QTest::newRow("armpanel_en") << true << QStringLiteral("Port：Close          Statu：Stop") << "10"
                                 << 550 << QStringList{"Gripper", "Shoulder", "Elbow", "Base"}
                                 << QStringLiteral("Action ");
}

void StartupTest::startState()
{
    QFETCH(bool, english);
    QFETCH(QString, status);
    QFETCH(QString, speed);
    QFETCH(int, delay);
    QFETCH(QStringList, titles);
    QFETCH(QString, rowPrefix);

    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    // A second start in the same process begins from exactly the same state.
    for (int run = 1; run <= 2; ++run) {
        Panel program(editionOf(english));
        program.LoadStartWindow(false);
        platform::Window *w = program.window();

        auto *bar = w->Control<platform::StatusBar>(QStringLiteral("状态条1"));
        QCOMPARE(bar->PaneCount(), 1);
        QCOMPARE(bar->PaneText(0), status);

        const int ranges[4][3] = {{80, 40, 120}, {100, 40, 170}, {80, 40, 150}, {120, 120, 170}};
        for (int k = 0; k < 4; ++k) {
            auto *s = w->Control<SuperBar>(QStringLiteral("多功能条%1").arg(k + 1));
            QCOMPARE(s->Position(), ranges[k][0]);
            QCOMPARE(s->Minimum(), ranges[k][1]);
            QCOMPARE(s->Maximum(), ranges[k][2]);
            QCOMPARE(w->Control<QLabel>(QStringLiteral("标签%1").arg(k + 1))->text(),
                     QString::number(ranges[k][0]));
        }
        const QStringList limits = {"40", "120", "40", "170", "40", "150", "120", "170"};
        for (int b = 0; b < 8; ++b)
            QCOMPARE(w->Control<EditBox>(QStringLiteral("编辑框%1").arg(b + 1))->Content(), limits.at(b));

        // The step delay follows the speed formula for the box's text, which
        // itself stays as stored.
        QCOMPARE(w->Control<EditBox>(QStringLiteral("编辑框9"))->Content(), speed);
        QCOMPARE(w->Control<EditBox>(QStringLiteral("编辑框10"))->Content(), QStringLiteral("1"));
        QCOMPARE(program.stepDelayMs, delay);
        QCOMPARE(program.recordCount, 0);
        QCOMPARE(program.stopRequested, 0);
        QCOMPARE(program.portOpen, 0);
        QCOMPARE(program.runRow, 0);
        QVERIFY(program.actionText.isEmpty());
        QVERIFY(program.runCommand.isEmpty());

        auto *grid = w->Control<platform::EGrid>(QStringLiteral("高级表格1"));
        QVERIFY(grid->GetCell(0, 0).isEmpty());
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(grid->GetCell(0, c), platform::ToGbk(titles.at(c - 1)));
        for (int r = 1; r <= 100; ++r) {
            QCOMPARE(grid->GetCell(r, 0), platform::ToGbk(rowPrefix + QString::number(r)));
            for (int c = 1; c <= 4; ++c)
                QVERIFY(grid->GetCell(r, c).isEmpty());
        }
        QCOMPARE(grid->FocusCell(), (platform::EGrid::Cell{-1, -1}));

        auto *port = w->Control<platform::SerialPort>(QStringLiteral("端口1"));
        QVERIFY(!port->IsOpen());
        QCOMPARE(port->BaudRate(), 9600);
        QCOMPARE(port->PortNumber(), 1);
    }
    QCOMPARE(arm.takeSent(), QByteArray()); // nothing on the arm's line
}

void StartupTest::windowCreationOrder_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("delay");
    QTest::newRow("armpanel") << false << 3200;
    QTest::newRow("armpanel_en") << true << 550;
}

void StartupTest::windowCreationOrder()
{
    QFETCH(bool, english);
    QFETCH(int, delay);
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    QApplication::setPalette(QPalette()); // whatever an earlier start left

    Panel program(editionOf(english));
    // Left over from nothing in a real start; here they show that window
    // creation clears them before it writes any limit.
    program.recordCount = 7;
    program.stopRequested = 1;
    program.portOpen = 1;

    StartupTracer tracer;
    struct Seen {
        int paneCount = -1;
        QString pane;
        int delay = -1, recordCount = -1, stopRequested = -1, portOpen = -1, baud = -1;
        bool portOpenNow = true;
        QByteArray firstTitle = "?";
        QColor button;
        QStringList labels;
    };
    QList<Seen> seen;
    tracer.onEvent = [&](QObject *) {
        platform::Window *w = program.window();
        Seen s;
        auto *bar = w->Control<platform::StatusBar>(QStringLiteral("状态条1"));
        s.paneCount = bar->PaneCount();
        s.pane = s.paneCount > 0 ? bar->PaneText(0) : QString();
        s.delay = program.stepDelayMs;
        s.recordCount = program.recordCount;
        s.stopRequested = program.stopRequested;
        s.portOpen = program.portOpen;
        auto *port = w->Control<platform::SerialPort>(QStringLiteral("端口1"));
        s.baud = port->BaudRate();
        s.portOpenNow = port->IsOpen();
        s.firstTitle = w->Control<platform::EGrid>(QStringLiteral("高级表格1"))->GetCell(0, 1);
        s.button = QApplication::palette().color(QPalette::Button);
        for (int k = 1; k <= 4; ++k)
            s.labels.append(w->Control<QLabel>(QStringLiteral("标签%1").arg(k))->text());
        seen.append(s);
    };
    program.LoadStartWindow(false);

    // The eight defaults in box order; the base minimum lifts the base from
    // 30 to 120 inside its own write, and that is the only position change,
    // so the only command attempted. The speed box is never written.
    QCOMPARE(tracer.trace, (QStringList{
                               "编辑框1 := 40",
                               "编辑框2 := 120",
                               "编辑框3 := 40",
                               "编辑框4 := 170",
                               "编辑框5 := 40",
                               "编辑框6 := 150",
                               "编辑框7 := 120",
                               "多功能条4 -> 120 in 120..179",
                               "编辑框8 := 170",
                           }));
    const Edition &edition = editionOf(english);
    for (const Seen &s : seen) {
        QCOMPARE(s.button, QColor(0xE0, 0xDF, 0xE3)); // the silver style came first
        QCOMPARE(s.recordCount, 0);                   // then the flags and count
        QCOMPARE(s.stopRequested, 0);
        QCOMPARE(s.portOpen, english ? 0 : 1); // only the English edition has the flag
        QCOMPARE(s.paneCount, 1);              // then the one status pane
        QCOMPARE(s.pane, edition.statusStart);
        QCOMPARE(s.delay, delay); // then the step delay
        QCOMPARE(s.baud, 19200);  // the serial speed comes after the limits,
        QVERIFY(!s.portOpenNow);  // the port is closed, so nothing is sent,
        QVERIFY(s.firstTitle.isEmpty()); // and the titles come last
    }
    // The base's handler wrote its label; the labels step has not run yet.
    QCOMPARE(seen.last().labels, (QStringList{"标签", "标签", "标签", "120"}));
    QCOMPARE(arm.takeSent(), QByteArray());
}

void StartupTest::programStartRunsLoopAndEndsOnce_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("armpanel, close box") << false << false;
    QTest::newRow("armpanel, Esc") << false << true;
    QTest::newRow("armpanel_en, close box") << true << false;
    QTest::newRow("armpanel_en, Esc") << true << true;
}

void StartupTest::programStartRunsLoopAndEndsOnce()
{
    QFETCH(bool, english);
    QFETCH(bool, byEsc);
    int argc = 1;
    char name[] = "armpanel";
    char *argv[] = {name, nullptr};
    platform::Runtime runtime(argc, argv); // uses the test's application object
    Panel program(editionOf(english));

    bool ranInLoop = false;
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        ranInLoop = true;
        platform::Window *w = program.window();
        shown = w && w->isVisible();
        program.actionText = "80,100,80,120\r\n"; // something for the end to release
        if (byEsc) {
            auto *slider = w->Control<SuperBar>(QStringLiteral("多功能条1"));
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Escape);
        } else {
            w->close();
        }
    });
    const int code = program.ProgramStart();

    QCOMPARE(code, 0);
    QVERIFY(ranInLoop); // the message loop ran the timer
    QVERIFY(shown);
    QVERIFY(!program.window()); // the window and its port are gone
    QCOMPARE(program.actionText, QByteArray("80,100,80,120\r\n")); // ProgramExit not yet

    platform::Runtime::Shutdown();
    QVERIFY(program.actionText.isEmpty()); // ProgramExit ran
    program.actionText = "x";
    platform::Runtime::Shutdown();
    QCOMPARE(program.actionText, QByteArray("x")); // and only once
}

void StartupTest::realProgramsStartAndStayUp_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void StartupTest::realProgramsStartAndStayUp()
{
    QFETCH(bool, english);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(binaryPath(english), {});
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    // Still running after a while: it built its window and sits in its loop.
    QVERIFY(!process.waitForFinished(1500));
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void StartupTest::realProgramsCloseByEscWithExitCode0_data() { realProgramsStartAndStayUp_data(); }

void StartupTest::realProgramsCloseByEscWithExitCode0()
{
    QFETCH(bool, english);
#ifndef Q_OS_UNIX
    QSKIP("needs an X server");
#endif
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        QSKIP("Xvfb and xdotool are needed for a real display");

    // An X server of our own; it tells us its display number.
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted(10000));
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    QVERIFY2(number.contains('\n'), "Xvfb gave no display number");
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    auto stopServer = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished(5000);
    });

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(binaryPath(english), {});
    QVERIFY(program.waitForStarted(10000));
    auto stopProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });

    auto xdo = [&](const QStringList &args) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(xdotool, args);
        tool.waitForFinished(15000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    };
    const QString window =
        xdo({"search", "--sync", "--onlyvisible", "--pid", QString::number(program.processId())})
            .section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(!window.isEmpty(), "the program's window did not appear");
    xdo({"windowfocus", "--sync", window});
    xdo({"key", "--clearmodifiers", "Escape"});

    QVERIFY2(program.waitForFinished(10000), "Esc did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
