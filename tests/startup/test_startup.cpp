// The state both editions start in, before the operator does anything.
#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"
#include "platform/text.h"
#include "platform/window.h"
#include "support/pty_device.h"

#include <QLabel>
#include <QtTest>

using panel::Edition;
using panel::Panel;

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState_data();
    void startState();
};

void StartupTest::startState_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<QString>("rowTitle100");
    QTest::newRow("armpanel") << false << QStringLiteral("端口状态：串口关闭          运行状态：停止")
                              << "5" << 3200 << QStringLiteral("爪舵机") << QStringLiteral("动作 100");
    QTest::newRow("armpanel_en") << true << QStringLiteral("Port：Close          Statu：Stop")
                                 << "10" << 550 << QStringLiteral("Gripper")
                                 << QStringLiteral("Action 100");
}

void StartupTest::startState()
{
    QFETCH(bool, english);
    QFETCH(QString, status);
    QFETCH(QString, speed);
    QFETCH(int, delay);
    QFETCH(QString, firstTitle);
    QFETCH(QString, rowTitle100);

    Panel program(english ? Edition::English() : Edition::Chinese());
    program.LoadStartWindow(false);
    platform::Window *w = program.window();

    auto *bar = w->Control<platform::StatusBar>(QStringLiteral("状态条1"));
    QCOMPARE(bar->PaneCount(), 1);
    QCOMPARE(bar->PaneText(0), status);

    const int ranges[4][3] = {{80, 40, 120}, {100, 40, 170}, {80, 40, 150}, {120, 120, 170}};
    for (int k = 0; k < 4; ++k) {
        auto *s = w->Control<platform::SuperBar>(QStringLiteral("多功能条%1").arg(k + 1));
        QCOMPARE(s->Position(), ranges[k][0]);
        QCOMPARE(s->Minimum(), ranges[k][1]);
        QCOMPARE(s->Maximum(), ranges[k][2]);
        QCOMPARE(w->Control<QLabel>(QStringLiteral("标签%1").arg(k + 1))->text(),
                 QString::number(ranges[k][0]));
    }
    const QStringList limits = {"40", "120", "40", "170", "40", "150", "120", "170"};
    for (int b = 0; b < 8; ++b)
        QCOMPARE(w->Control<platform::EditBox>(QStringLiteral("编辑框%1").arg(b + 1))->Content(),
                 limits.at(b));

    QCOMPARE(w->Control<platform::EditBox>(QStringLiteral("编辑框9"))->Content(), speed);
    QCOMPARE(program.stepDelayMs, delay);
    QCOMPARE(program.recordCount, 0);
    QCOMPARE(program.stopRequested, 0);
    QCOMPARE(program.portOpen, 0);
    QVERIFY(program.actionText.isEmpty());

    auto *grid = w->Control<platform::EGrid>(QStringLiteral("高级表格1"));
    QCOMPARE(platform::FromGbk(grid->GetCell(0, 1)), firstTitle);
    QCOMPARE(platform::FromGbk(grid->GetCell(100, 0)), rowTitle100);
    QVERIFY(grid->GetCell(0, 0).isEmpty());
    for (int r = 1; r <= 100; ++r)
        for (int c = 1; c <= 4; ++c)
            QVERIFY(grid->GetCell(r, c).isEmpty());

    auto *port = w->Control<platform::SerialPort>(QStringLiteral("端口1"));
    QVERIFY(!port->IsOpen());
    QCOMPARE(port->BaudRate(), 9600);
    QCOMPARE(port->PortNumber(), 1);
}

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
