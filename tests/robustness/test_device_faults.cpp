// The arm's controller misbehaving: unplugged while the program idles, in
// the middle of a drag or a replay, or flooding the line with input.
// Whatever it does, no command the program sent before is lost, every send
// returns within its time-out, the window keeps handling events, and the
// program neither crashes, spins nor grows.
#include "core/commands.h"
#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/serialport.h"
#include "platform/superbar.h"
#include "support/modal.h"
#include "support/process_stats.h"
#include "support/pty_device.h"
#include "support/rig.h"
#include "support/slider_parts.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <thread>

#include <poll.h>
#include <unistd.h>

using testing::Button;
using testing::PanelRig;
using Show = PanelRig::Show;
using Port = PanelRig::Port;

namespace {

const QString kOpenedZh = QStringLiteral("端口状态：端口打开");
const QString kClosedZh = QStringLiteral("端口状态：端口关闭");

// The longest a send of n bytes may take: 1000 ms plus 1000 ms per byte.
qint64 sendTimeoutMs(qsizetype bytes) { return 1000 + 1000 * qint64(bytes); }

} // namespace

class DeviceFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vanishWhileIdle();
    void vanishDuringDrag_data();
    void vanishDuringDrag();
    void vanishDuringReplay();
    void floodOfInputIsReadAndDropped_data();
    void floodOfInputIsReadAndDropped();
};

void DeviceFaultsTest::vanishWhileIdle()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's CPU time from the system");
#endif
    testing::PtyDevice back; // where the arm comes back later
    PanelRig rig(false, Show::Shown, Port::Opened);
    testing::ModalCloser closer;
    QVERIFY(rig.serialPortIsOpen());
    platform::SuperBar *elbow = rig.elbowSlider();
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(rig.arm().takeSent(), QByteArray("81c"));
    rig.arm().vanish();

    // Nobody touches the program for a second. A line that has gone keeps
    // reporting input; a program that listens to it for ever runs at full
    // load meanwhile instead of waiting for the operator.
    QElapsedTimer wall;
    const double cpuBefore = testing::CpuMs();
    wall.start();
    QTest::qWait(1000);
    const double cpu = testing::CpuMs() - cpuBefore;
    QVERIFY2(cpu < 250,
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(wall.elapsed())));

    // The program goes on as with a port that failed: moves and the mode
    // buttons are silent, every send fails at once, the label still follows
    // and the pane still says what the last click of Open did.
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(rig.positionText(3), QStringLiteral("82"));
    rig.click(Button::PotentiometerMode);
    rig.click(Button::HostMode);
    QVERIFY(!rig.serialPort()->SendText("m"));
    QVERIFY(rig.serialPortIsOpen()); // until it is closed
    QCOMPARE(rig.statusText(), kOpenedZh);
    QVERIFY(closer.seen().isEmpty());

    // Open while no device is there fails; once one is back it works.
    rig.resolver().remove(1);
    rig.click(Button::Port);
    QVERIFY(!rig.serialPortIsOpen());
    QCOMPARE(rig.statusText(), kClosedZh);
    rig.resolver().set(1, back.path());
    rig.click(Button::Port);
    QVERIFY(rig.serialPortIsOpen());
    QCOMPARE(rig.statusText(), kOpenedZh);
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(back.takeSent(), QByteArray("83c"));
    QVERIFY(closer.seen().isEmpty());
}

void DeviceFaultsTest::vanishDuringDrag_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void DeviceFaultsTest::vanishDuringDrag()
{
    QFETCH(bool, english);
    testing::PtyDevice again; // where the arm comes back later
    PanelRig rig(english, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    QVERIFY(rig.serialPortIsOpen());

    platform::SuperBar *elbow = rig.elbowSlider();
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
            QCOMPARE(arm.takeSent(), sentBefore);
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
        QCOMPARE(rig.positionText(3), QString::number(now));
        // The window takes its events between two moves, as it would
        // between two real mouse events.
        if (vanished)
            QCoreApplication::processEvents();
    }
    QTest::mouseRelease(elbow, Qt::LeftButton, {}, QPoint(groove.right() + 5, grab.y()));
    QVERIFY(vanished);
    QVERIFY2(!sentBefore.isEmpty() && changesAfter > 0, "the drag must move before and after");
    QCOMPARE(elbow->Position(), elbow->Maximum());
    QCOMPARE(rig.positionText(3), QString::number(elbow->Maximum()));

    // The device is back under the same COM number: opening it again works.
    rig.resolver().set(1, again.path());
    if (english)
        rig.click(Button::Port); // the port button closes first
    rig.click(Button::Port);
    QVERIFY(rig.serialPortIsOpen());
    if (english)
        QCOMPARE(rig.portButtonFlag(), 1);
    QTest::keyClick(elbow, Qt::Key_Left);
    QCOMPARE(again.takeSent(), panel::ServoCommand(elbow->Maximum() - 1, 'c'));
}

void DeviceFaultsTest::vanishDuringReplay()
{
    PanelRig rig(false, Show::Shown);
    testing::PtyDevice &arm = rig.arm();
    panel::Panel &program = rig.program();

    // Eight rows that differ in the gripper's position.
    platform::SuperBar *gripper = rig.gripperSlider();
    QList<QByteArray> rows;
    for (int r = 1; r <= 8; ++r) {
        QTest::keyClick(gripper, Qt::Key_Right);
        rig.click(Button::Record);
        rows.append(panel::ActionCommand({QByteArray::number(gripper->Position()), "100", "80", "120"}));
    }
    rig.speedBox()->SetContent(QStringLiteral("20"));
    QCOMPARE(program.stepDelayMs, 200);
    QVERIFY(rig.openPort());

    platform::EGrid *grid = rig.grid();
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
            received += arm.takeSent();
            if (received.size() >= firstThree.size()) {
                arm.vanish();
                vanished = true;
                sinceVanish.start();
            }
            return;
        }
        ++ticksAfterVanish;
        if (!stopped && grid->FocusCell().row == 6) {
            rig.click(Button::Stop);
            stopped = true;
        }
    });
    watcher.start(5);
    testing::ModalCloser closer;
    rig.click(Button::Run); // returns when the replay has ended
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

void DeviceFaultsTest::floodOfInputIsReadAndDropped_data()
{
    QTest::addColumn<bool>("moving"); // the operator moves the elbow to and fro meanwhile
    QTest::newRow("input alone") << false;
    QTest::newRow("input while the elbow moves") << true;
}

// The controller talks as fast as the line takes it, 128 MB of it. The
// program reads and drops it all: it keeps taking input, its memory stays
// flat, and nothing it sends is lost or cut into by the input.
void DeviceFaultsTest::floodOfInputIsReadAndDropped()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's resident size from the system");
#endif
    QFETCH(bool, moving);
    PanelRig rig(false, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    QVERIFY(rig.serialPortIsOpen());

    // Chatter that looks like replies, then every byte value; the block ends
    // on XOFF, and raw input never stops the output.
    QByteArray noise(64 * 1024, '\0');
    const char chatter[] = "OK\r\n90c,ERR\xff"; // with its closing NUL
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = i < noise.size() / 2 ? chatter[i % sizeof chatter] : char(i % 256);
    noise[noise.size() - 1] = '\x13';
    constexpr qint64 kFlood = 128 * 1024 * 1024;
    constexpr qint64 kWarmUp = 1024 * 1024; // the first MB settles buffers and caches
    constexpr qint64 kBetweenMoves = 256 * 1024; // some 500 moves in all

    QCoreApplication::processEvents();
    const qint64 beforeKiB = testing::ResidentKiB();
    std::atomic<qint64> flooded{0};
    std::atomic<bool> done{false};
    std::atomic<bool> quit{false};
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::thread talker([&] {
        const int fd = arm.masterFd();
        while (!quit && flooded < kFlood) {
            const qsizetype offset = qsizetype(flooded % noise.size());
            const qint64 room = qMin<qint64>(noise.size() - offset, kFlood - flooded);
            const ssize_t n = ::write(fd, noise.constData() + offset, size_t(room));
            if (n > 0) {
                flooded += n;
                continue;
            }
            // The line is full until the program reads.
            struct pollfd out = {fd, POLLOUT, 0};
            poll(&out, 1, 100);
        }
        done = true;
        dispatcher->wakeUp();
    });
    const auto stopTalking = qScopeGuard([&] {
        quit = true;
        talker.join();
    });

    platform::SuperBar *elbow = rig.elbowSlider();
    QByteArray sent;
    qint64 warmKiB = 0;
    qint64 nextMove = kBetweenMoves;
    int moves = 0;
    qint64 progress = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QTimer watchdog; // wakes the loop now and then to look at the progress
    watchdog.start(100);
    for (bool finished = false; !finished;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        finished = done; // read first: once done, all of the flood has been written
        const qint64 now = flooded;
        if (now != progress) {
            progress = now;
            sinceProgress.restart();
        }
        if (sinceProgress.elapsed() >= 10000)
            QFAIL("the program stopped taking input");
        if (warmKiB == 0 && now >= kWarmUp) {
            warmKiB = testing::ResidentKiB();
            QVERIFY(testing::ResetPeakResident());
        }
        for (; moving && nextMove <= now; nextMove += kBetweenMoves) {
            const bool up = (moves++ / 20) % 2 == 0;
            QTest::keyClick(elbow, up ? Qt::Key_Right : Qt::Key_Left);
            sent += panel::ServoCommand(elbow->Position(), 'c');
        }
    }
    const qint64 peakKiB = testing::PeakResidentKiB();
    const qint64 lastKiB = testing::ResidentKiB();

    QVERIFY(beforeKiB > 0 && warmKiB > 0 && peakKiB > 0);
    // What the moves' sends and repaints free, AddressSanitizer keeps in its
    // quarantine; reading the input alone frees next to nothing.
    const qint64 allowKiB = 8 * 1024 + (moving ? testing::kQuarantineKiB : 0);
    QVERIFY2(lastKiB - beforeKiB < allowKiB && peakKiB - warmKiB < allowKiB,
             qPrintable(QStringLiteral("resident %1 KiB before the flood, %2 after its first MB, "
                                       "peak %3 from then on, %4 at the end")
                            .arg(beforeKiB)
                            .arg(warmKiB)
                            .arg(peakKiB)
                            .arg(lastKiB)));
    // Every move's command arrived, whole and in order, and nothing else.
    QCOMPARE(arm.takeSent(), sent);
    // The program still answers the operator at once.
    rig.click(Button::PotentiometerMode);
    QCOMPARE(arm.takeSent(), QByteArray("m"));
}

QTEST_MAIN(DeviceFaultsTest)
#include "test_device_faults.moc"
