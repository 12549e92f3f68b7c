// The arm's controller misbehaving: unplugged in the middle of a drag or a
// replay, or flooding the line with input. Whatever it does, no command the
// program sent before is lost, every send returns within its time-out, the
// window keeps handling events, and the program neither crashes nor grows.
#include "core/commands.h"
#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/serialport.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/slider_parts.h"
#include "support/modal.h"
#include "support/process_stats.h"
#include "support/pty_device.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <thread>

#include <unistd.h>

using panel::Edition;
using panel::Panel;

namespace {

// The longest a send of n bytes may take: 1000 ms plus 1000 ms per byte.
qint64 sendTimeoutMs(qsizetype bytes) { return 1000 + 1000 * qint64(bytes); }

QPushButton *button(Panel &program, const char *name)
{
    return program.window()->Control<QPushButton>(QString::fromUtf8(name));
}

platform::SuperBar *slider(Panel &program, int k)
{
    return program.window()->Control<platform::SuperBar>(QStringLiteral("多功能条%1").arg(k));
}

QString labelText(Panel &program, int k)
{
    return program.window()->Control<QLabel>(QStringLiteral("标签%1").arg(k))->text();
}

platform::SerialPort *port(Panel &program)
{
    return program.window()->Control<platform::SerialPort>(QStringLiteral("端口1"));
}

// Opens COM1 the way the edition's operator does: one click on 按钮1.
void openPort(Panel &program) { QTest::mouseClick(button(program, "按钮1"), Qt::LeftButton); }

const Edition &editionNamed(const QString &name)
{
    return name == QLatin1String("armpanel_en") ? Edition::English() : Edition::Chinese();
}

// A shown panel whose COM1 is a pseudo-terminal; the port is opened unless
// told otherwise.
struct Rig {
    explicit Rig(const Edition &edition, bool open = true)
        : resolver({{1, arm.path()}}), program(edition)
    {
        program.LoadStartWindow(true);
        if (open)
            openPort(program);
    }
    testing::PtyDevice arm;
    testing::ScopedResolver resolver;
    Panel program;
};

} // namespace

class DeviceFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vanishDuringDrag_data();
    void vanishDuringDrag();
    void vanishDuringReplay();
    void vanishedDeviceLeavesProgramIdle();
    void floodOfInputKeepsMemoryFlat();
};

void DeviceFaultsTest::vanishDuringDrag_data()
{
    QTest::addColumn<QString>("edition");
    QTest::newRow("armpanel") << "armpanel";
    QTest::newRow("armpanel_en") << "armpanel_en";
}

void DeviceFaultsTest::vanishDuringDrag()
{
    QFETCH(QString, edition);
    Rig rig(editionNamed(edition));
    testing::PtyDevice &arm = rig.arm;
    Panel &program = rig.program;
    QVERIFY(port(program)->IsOpen());

    platform::SuperBar *elbow = slider(program, 3);
    const QPoint grab = testing::Thumb(elbow).center();
    const QRect groove = testing::Track(elbow);
    QTest::mousePress(elbow, Qt::LeftButton, {}, grab);

    QByteArray sentBefore;
    int last = elbow->Position();
    const int vanishAt = grab.x() + (groove.right() - grab.x()) / 2;
    bool vanished = false;
    int changesAfter = 0;
    for (int x = grab.x() + 1; x <= groove.right() + 5; ++x) {
        if (!vanished && x >= vanishAt) {
            // Everything sent so far reached the device, whole and in order.
            QCOMPARE(arm.takeAtLeast(sentBefore.size()), sentBefore);
            arm.vanish();
            vanished = true;
        }
        QElapsedTimer took;
        took.start();
        QTest::mouseMove(elbow, QPoint(x, grab.y()));
        const qint64 ms = took.elapsed();
        const int now = elbow->Position();
        if (now != last) {
            const QByteArray command = panel::ServoCommand(now, 'c');
            QVERIFY2(ms <= sendTimeoutMs(command.size()), qPrintable(QString::number(ms)));
            if (vanished)
                ++changesAfter;
            else
                sentBefore += command;
            last = now;
        }
        QCOMPARE(labelText(program, 3), QString::number(now));
        // The window takes its events between two moves, as it would
        // between two real mouse events.
        if (vanished)
            QCoreApplication::processEvents();
    }
    QTest::mouseRelease(elbow, Qt::LeftButton, {}, QPoint(groove.right() + 5, grab.y()));
    QVERIFY(vanished);
    QVERIFY2(!sentBefore.isEmpty() && changesAfter > 0, "the drag must move before and after");
    QCOMPARE(elbow->Position(), elbow->Maximum());
    QCOMPARE(labelText(program, 3), QString::number(elbow->Maximum()));

    // The device is back under the same COM number: opening it again works.
    testing::PtyDevice again;
    testing::ScopedResolver back({{1, again.path()}});
    openPort(program);
    if (!port(program)->IsOpen())
        openPort(program); // the English button closed first: click once more
    QVERIFY(port(program)->IsOpen());
    QTest::keyClick(elbow, Qt::Key_Left);
    QCOMPARE(again.takeAtLeast(4), panel::ServoCommand(elbow->Maximum() - 1, 'c'));
}

void DeviceFaultsTest::vanishDuringReplay()
{
    Rig rig(Edition::Chinese(), false);
    testing::PtyDevice &arm = rig.arm;
    Panel &program = rig.program;
    platform::Window *w = program.window();

    // Eight rows that differ in the gripper's position.
    platform::SuperBar *gripper = slider(program, 1);
    QList<QByteArray> rows;
    for (int r = 1; r <= 8; ++r) {
        QTest::keyClick(gripper, Qt::Key_Right);
        QTest::mouseClick(button(program, "按钮2"), Qt::LeftButton);
        rows.append(panel::ActionCommand({QByteArray::number(gripper->Position()), "100", "80", "120"}));
    }
    w->Control<platform::EditBox>(QStringLiteral("编辑框9"))->SetContent(QStringLiteral("20"));
    QCOMPARE(program.stepDelayMs, 200);
    openPort(program);
    QVERIFY(port(program)->IsOpen());

    auto *grid = w->Control<platform::EGrid>(QStringLiteral("高级表格1"));
    const QByteArray firstThree = rows[0] + rows[1] + rows[2];
    QByteArray received;
    bool vanished = false;
    bool stopped = false;
    int ticksAfterVanish = 0;
    QElapsedTimer sinceVanish;
    // Watches the line from inside the replay's waits: pulls the plug once
    // three rows have arrived, and presses Stop when row 6 has its focus.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (!vanished) {
            received += arm.take();
            if (received.size() >= firstThree.size()) {
                arm.vanish();
                vanished = true;
                sinceVanish.start();
            }
            return;
        }
        ++ticksAfterVanish;
        if (!stopped && grid->FocusCell().row == 6) {
            QTest::mouseClick(button(program, "按钮5"), Qt::LeftButton);
            stopped = true;
        }
    });
    watcher.start(5);
    testing::ModalCloser closer;
    QTest::mouseClick(button(program, "按钮3"), Qt::LeftButton); // returns when the replay has ended
    watcher.stop();

    QVERIFY(vanished);
    QCOMPARE(received, firstThree);
    QVERIFY(stopped);
    // Stop ends the replay after the row it waits for: row 7, sent into the
    // void, still gets the focus.
    QCOMPARE(grid->FocusCell().row, 7);
    QCOMPARE(grid->FocusCell().column, 1);
    QCOMPARE(closer.texts(), QStringList{QStringLiteral("运行结束")});
    QVERIFY(!program.replaying());
    // Four more rows, each one wait and one failed send: no send hung.
    QVERIFY(sinceVanish.elapsed() <= 4 * (program.stepDelayMs + sendTimeoutMs(rows[0].size())));
    // The window handled its events all through the waits after the loss.
    QVERIFY(ticksAfterVanish >= 4);
}

void DeviceFaultsTest::vanishedDeviceLeavesProgramIdle()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's CPU time from the system");
#endif
    Rig rig(Edition::Chinese());
    testing::PtyDevice &arm = rig.arm;
    Panel &program = rig.program;
    QVERIFY(port(program)->IsOpen());
    platform::SuperBar *elbow = slider(program, 3);
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(arm.takeAtLeast(3), QByteArray("81c"));
    arm.vanish();

    QElapsedTimer wall;
    const double cpuBefore = testing::CpuMs();
    wall.start();
    QTest::qWait(1000);
    const double cpu = testing::CpuMs() - cpuBefore;
    // A line that has gone keeps reporting input; a program that listens to
    // it for ever runs at full load while nobody touches it.
    QVERIFY2(cpu < 0.5 * double(wall.elapsed()),
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(wall.elapsed())));

    // The program goes on as with a port that failed: moves are silent and the
    // label still follows.
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(labelText(program, 3), QStringLiteral("82"));
}

void DeviceFaultsTest::floodOfInputKeepsMemoryFlat()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's resident size from the system");
#endif
    Rig rig(Edition::Chinese());
    testing::PtyDevice &arm = rig.arm;
    Panel &program = rig.program;
    QVERIFY(port(program)->IsOpen());

    // The controller talks as fast as the line takes it, for ten seconds.
    std::atomic<bool> flooding{true};
    std::atomic<qint64> flooded{0};
    std::thread talker([&] {
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char("OK\r\n90c,ERR\xff\x00"[i % 13]);
        while (flooding) {
            const ssize_t n = ::write(arm.masterFd(), noise.constData(), size_t(noise.size()));
            if (n > 0)
                flooded += n;
            else
                usleep(100);
        }
    });

    platform::SuperBar *elbow = slider(program, 3);
    QByteArray sent;
    qint64 firstKiB = 0;
    qint64 peakKiB = 0;
    QElapsedTimer clock;
    clock.start();
    int moves = 0;
    while (clock.elapsed() < 10000) {
        // A move every 20 ms, to and fro, while the input pours in.
        const bool up = (moves++ / 20) % 2 == 0;
        QTest::keyClick(elbow, up ? Qt::Key_Right : Qt::Key_Left);
        sent += panel::ServoCommand(elbow->Position(), 'c');
        QTest::qWait(20);
        if (firstKiB == 0 && clock.elapsed() >= 1000)
            firstKiB = testing::ResidentKiB(); // after the first second's warm-up
        peakKiB = qMax(peakKiB, testing::ResidentKiB());
    }
    flooding = false;
    talker.join();
    const qint64 lastKiB = testing::ResidentKiB();

    QVERIFY2(flooded > 1024 * 1024, qPrintable(QString::number(flooded.load())));
    // Nothing the program sent was lost or cut into by the input.
    QCOMPARE(arm.takeAtLeast(sent.size()), sent);
    const qint64 allowKiB = 8 * 1024 + testing::kQuarantineKiB;
    QVERIFY2(peakKiB - firstKiB < allowKiB && lastKiB - firstKiB < allowKiB,
             qPrintable(QStringLiteral("resident %1 KiB after 1 s, peak %2, last %3")
                            .arg(firstKiB)
                            .arg(peakKiB)
                            .arg(lastKiB)));
}

QTEST_MAIN(DeviceFaultsTest)
#include "test_device_faults.moc"
