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
#include "support/rig.h"

#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <functional>

using panel::Edition;
using panel::Panel;
using platform::EditBox;
using platform::SuperBar;

namespace {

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

    // A second start in the same process begins from exactly the same state.
    for (int run = 1; run <= 2; ++run) {
        testing::PanelRig rig(english);
        panel::Panel &program = rig.program();

        QCOMPARE(rig.statusBar()->PaneCount(), 1);
        QCOMPARE(rig.statusText(), status);

        const int ranges[4][3] = {{80, 40, 120}, {100, 40, 170}, {80, 40, 150}, {120, 120, 170}};
        for (int k = 1; k <= 4; ++k) {
            SuperBar *s = rig.slider(k);
            QCOMPARE(s->Position(), ranges[k - 1][0]);
            QCOMPARE(s->Minimum(), ranges[k - 1][1]);
            QCOMPARE(s->Maximum(), ranges[k - 1][2]);
            QCOMPARE(rig.positionText(k), QString::number(ranges[k - 1][0]));
        }
        const QStringList limits = {"40", "120", "40", "170", "40", "150", "120", "170"};
        for (int b = 1; b <= 8; ++b)
            QCOMPARE(rig.limitBox(b)->Content(), limits.at(b - 1));

        // The step delay follows the speed formula for the box's text, which
        // itself stays as stored.
        QCOMPARE(rig.speedBox()->Content(), speed);
        QCOMPARE(rig.cyclesBox()->Content(), QStringLiteral("1"));
        QCOMPARE(program.stepDelayMs, delay);
        QCOMPARE(program.recordCount, 0);
        QCOMPARE(program.stopRequested, 0);
        QCOMPARE(program.portOpen, 0);
        QCOMPARE(program.runRow, 0);
        QVERIFY(program.actionText.isEmpty());
        QVERIFY(program.runCommand.isEmpty());

        platform::EGrid *grid = rig.grid();
        QVERIFY(grid->GetCell(0, 0).isEmpty());
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(grid->GetCell(0, c), platform::ToGbk(titles.at(c - 1)));
        for (int r = 1; r <= 100; ++r) {
            QCOMPARE(grid->GetCell(r, 0), platform::ToGbk(rowPrefix + QString::number(r)));
            for (int c = 1; c <= 4; ++c)
                QVERIFY(grid->GetCell(r, c).isEmpty());
        }
        QCOMPARE(grid->FocusCell(), (platform::EGrid::Cell{-1, -1}));

        platform::SerialPort *port = rig.serialPort();
        QVERIFY(!port->IsOpen());
        QCOMPARE(port->BaudRate(), 9600);
        QCOMPARE(port->PortNumber(), 1);
        QCOMPARE(rig.arm().takeSent(), QByteArray()); // nothing on the arm's line
    }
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
    QApplication::setPalette(QPalette()); // whatever an earlier start left
    testing::PanelRig rig(testing::PanelRig::EditionOf(english), testing::PanelRig::LeftToProgramStart{});
    Panel &program = rig.program();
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
        Seen s;
        platform::StatusBar *bar = rig.statusBar();
        s.paneCount = bar->PaneCount();
        s.pane = s.paneCount > 0 ? bar->PaneText(0) : QString();
        s.delay = program.stepDelayMs;
        s.recordCount = program.recordCount;
        s.stopRequested = program.stopRequested;
        s.portOpen = program.portOpen;
        platform::SerialPort *port = rig.serialPort();
        s.baud = port->BaudRate();
        s.portOpenNow = port->IsOpen();
        s.firstTitle = rig.grid()->GetCell(0, 1);
        s.button = QApplication::palette().color(QPalette::Button);
        for (int k = 1; k <= 4; ++k)
            s.labels.append(rig.positionText(k));
        seen.append(s);
    };
    program.LoadStartWindow(false);

    // The eight defaults in box order; the base minimum lifts the base from
    // 30 to 120 inside its own write, and that is the only position change,
    // so the only command attempted. The speed box is never written.
    using testing::LimitBoxName;
    QCOMPARE(tracer.trace, (QStringList{
                               LimitBoxName(1) + " := 40",
                               LimitBoxName(2) + " := 120",
                               LimitBoxName(3) + " := 40",
                               LimitBoxName(4) + " := 170",
                               LimitBoxName(5) + " := 40",
                               LimitBoxName(6) + " := 150",
                               LimitBoxName(7) + " := 120",
                               testing::SliderName(4) + " -> 120 in 120..179",
                               LimitBoxName(8) + " := 170",
                           }));
    const Edition &edition = testing::PanelRig::EditionOf(english);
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
    QCOMPARE(rig.arm().takeSent(), QByteArray());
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
    Panel program(testing::PanelRig::EditionOf(english));

    bool ranInLoop = false;
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        ranInLoop = true;
        platform::Window *w = program.window();
        shown = w && w->isVisible();
        program.actionText = "80,100,80,120\r\n"; // something for the end to release
        if (byEsc) {
            auto *slider = w->Control<SuperBar>(testing::SliderName(1));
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

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
