// How punctual a replay is. The real Run handler replays a table recorded
// with the real Record button onto a pseudo-terminal; each row's lateness is
// the time between the arrival of its command and of the one before (or the
// Run click), less stepDelayMs. The floor, measured at the same time in a
// thread of its own, is the system's own punctuality: a relative sleep of the
// same length and a write() of the same command, row after row.
//
// Two runs: 100 rows at speed 20 (200 ms each, about 20 s), and a few rows at
// the slowest start-up speed (the step delay before the speed box is first
// changed: 3200 ms in armpanel; 10 rows by default, about 32 s).
#include "bench_common.h"

#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/superbar.h"
#include "support/modal.h"
#include "support/pty_device.h"
#include "support/rig.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

using namespace bench;

namespace {

struct Timing {
    std::vector<double> latenessUs; // one per row
    double driftUs = 0;             // last arrival - start - rows x delay
};

// Each row's lateness from the arrival times of its command.
Timing timingOf(const QList<testing::PtyDevice::Arrival> &arrivals, Clock::time_point start, int rows,
                double delayUs)
{
    std::vector<Clock::time_point> at;
    for (const testing::PtyDevice::Arrival &a : arrivals)
        for (char c : a.bytes)
            if (c == 'd')
                at.push_back(a.at); // a command ends with the base's letter
    Timing t;
    Clock::time_point before = start;
    for (int r = 0; r < rows && r < int(at.size()); ++r) {
        t.latenessUs.push_back(microsSince(before, at[size_t(r)]) - delayUs);
        before = at[size_t(r)];
    }
    if (int(at.size()) >= rows)
        t.driftUs = microsSince(start, at[size_t(rows - 1)]) - rows * delayUs;
    return t;
}

// The panel, shown with its port open on the arm, and the floor's line.
struct Rig {
    testing::PanelRig panel{false, testing::PanelRig::Show::Shown, testing::PanelRig::Port::Opened};
    testing::PtyDevice floorLine;
    // The floor's writes go straight to a slave descriptor of its own.
    int floorFd = floorLine.holdSlave();
};

// Records `rows` more actions, moving the gripper between them so that
// each row's command differs from the one before.
void record(testing::PanelRig &rig, int rows)
{
    panel::Panel &program = rig.program();
    platform::SuperBar *gripper = rig.gripperSlider();
    for (int r = 0; r < rows; ++r) {
        const bool up = (program.recordCount / 20) % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, up ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(gripper, &press);
        program.OnRecordClick();
    }
}

// Replays the table once with the real handler and, meanwhile, the floor.
void measure(Rig &rig, int rows, const QString &what)
{
    panel::Panel &program = rig.panel.program();
    const double delayUs = program.stepDelayMs * 1000.0;
    rig.panel.arm().takeArrivals();
    rig.floorLine.takeArrivals();
    QCoreApplication::processEvents();

    const QByteArray command = "80a100b80c120d";
    const Clock::time_point floorStart = Clock::now();
    std::thread floorThread([&] {
        for (int r = 0; r < rows; ++r) {
            std::this_thread::sleep_for(std::chrono::microseconds(qint64(delayUs)));
            (void)!::write(rig.floorFd, command.constData(), size_t(command.size()));
        }
    });
    testing::ModalCloser closer; // the end message
    const Clock::time_point start = Clock::now();
    program.OnRunClick();
    floorThread.join();
    QThread::msleep(50);

    const Timing real = timingOf(rig.panel.arm().takeArrivals(), start, rows, delayUs);
    const Timing floor = timingOf(rig.floorLine.takeArrivals(), floorStart, rows, delayUs);
    if (int(real.latenessUs.size()) != rows || closer.texts().size() != 1) {
        std::fprintf(stderr, "%s: %zu of %d rows arrived\n", qPrintable(what), real.latenessUs.size(), rows);
        row(what, QStringLiteral("incomplete"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
            Verdict::Missed);
        return;
    }
    const double med = median(real.latenessUs), medFloor = median(floor.latenessUs);
    const double max = percentile(real.latenessUs, 100), maxFloor = percentile(floor.latenessUs, 100);
    row(what + QStringLiteral(": lateness, median"), ms(med), ms(medFloor), ratio(med, medFloor),
        QStringLiteral("< 1 ms"), verdict(med < 1000));
    row(what + QStringLiteral(": lateness, max"), ms(max), ms(maxFloor), ratio(max, maxFloor),
        QStringLiteral("< 5 ms"), verdict(max < 5000));
    // Each wait starts when the row before is done, so the whole replay is
    // late by the sum of the rows' lateness; drift would show as lateness
    // growing from row to row.
    const size_t tenth = std::max<size_t>(1, size_t(rows) / 10);
    const auto &l = real.latenessUs;
    const double first = median(std::vector<double>(l.begin(), l.begin() + long(tenth)));
    const double last = median(std::vector<double>(l.end() - long(tenth), l.end()));
    row(what + QStringLiteral(": total drift"), ms(real.driftUs, 2), ms(floor.driftUs, 2),
        ratio(real.driftUs, floor.driftUs),
        QStringLiteral("< rows x 1 ms (%1), lateness not growing").arg(ms(rows * 1000.0, 0)),
        verdict(real.driftUs < rows * 1000.0 && last - first < 500));
    note(QStringLiteral("%1: median lateness of the first tenth of the rows %2, of the last tenth %3.")
             .arg(what, ms(first), ms(last)));
}

} // namespace

int main(int argc, char **argv)
{
    int fastRows = 100;
    int slowRows = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--fast-rows") == 0)
            fastRows = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--slow-rows") == 0)
            slowRows = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    Rig rig;
    panel::Panel &program = rig.panel.program();
    if (!rig.panel.serialPortIsOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }

    // The slowest start-up speed: the speed box has not been touched yet.
    if (slowRows > 0) {
        record(rig.panel, slowRows);
        measure(rig, slowRows,
                QStringLiteral("Replay, %1 rows at start-up speed (%2 ms)").arg(slowRows).arg(program.stepDelayMs));
        program.OnClearClick();
    }

    rig.panel.speedBox()->SetContent(QStringLiteral("20"));
    record(rig.panel, fastRows);
    measure(rig, fastRows, QStringLiteral("Replay, %1 rows at speed 20 (%2 ms)").arg(fastRows).arg(program.stepDelayMs));
    note(QStringLiteral("Replay floor: a thread that sleeps the same delay (relative) and write()s the same "
                        "14 bytes, row after row, run at the same time."));
    return 0;
}
