// How fast a slider change reaches the arm, and how fast a drag goes.
//
// Command latency: a key press on the elbow slider, delivered to the slider
// as the event loop delivers it, runs the program's own handler and serial
// port; the time runs until the command's last byte can be read on the
// pseudo-terminal's master. The floor is a plain write() of the same three
// bytes to another pseudo-terminal, read the same way, measured in turn with
// each change.
//
// Drag throughput: the thumb of the real slider dragged from end to end and
// back, one mouse move per turn of the event loop (as fast as the program
// takes them), counting commands per second and the slider's paint events.
// The floor is the same drag on a plain QScrollBar whose handler only
// write()s the command.
#include "bench_common.h"

#include "core/commands.h"
#include "panel/panel.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/pty_device.h"
#include "support/rig.h"
#include "support/slider_parts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>

#include <unistd.h>

using namespace bench;

namespace {

constexpr double kLineMicrosPerByte = 10.0 / 9600.0 * 1e6; // 8N1 at 9600 baud

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct DragResult {
    double seconds = 0;
    int commands = 0;
    int changes = 0;
    int paints = 0;
};

void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Drags the bar's thumb to the far end and back `passes` times, one move per
// turn of the event loop; `changes` counts the bar's reported changes.
DragResult drag(QScrollBar *bar, int passes, const std::function<int()> &changes)
{
    PaintCounter painted(bar);
    const int changesBefore = changes();
    const QRect groove = testing::Track(bar);
    QElapsedTimer clock;
    clock.start();
    for (int pass = 0; pass < passes; ++pass) {
        const bool right = pass % 2 == 0;
        const QPoint grab = testing::Thumb(bar).center();
        const int to = right ? groove.right() + 10 : groove.left() - 10;
        sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        int x = grab.x();
        QEventLoop loop;
        QTimer mover;
        QObject::connect(&mover, &QTimer::timeout, &loop, [&] {
            x += right ? 1 : -1;
            sendMouse(bar, QEvent::MouseMove, QPoint(x, grab.y()), Qt::LeftButton);
            if (x == to)
                loop.quit();
        });
        mover.start(0);
        loop.exec();
        sendMouse(bar, QEvent::MouseButtonRelease, QPoint(x, grab.y()), Qt::NoButton);
        QCoreApplication::processEvents();
    }
    DragResult result;
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    result.changes = changes() - changesBefore;
    result.paints = painted.paints;
    return result;
}

int countCommands(testing::PtyDevice &pty, char letter)
{
    int n = 0;
    for (const testing::PtyDevice::Arrival &a : pty.takeArrivals())
        n += int(a.bytes.count(letter));
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    int changes = 10000;
    int passes = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--changes") == 0)
            changes = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--passes") == 0)
            passes = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    // The panel, shown with its port open on the arm.
    testing::PanelRig rig(false, testing::PanelRig::Show::Shown, testing::PanelRig::Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    testing::PtyDevice floorLine;
    // The floor's writes go straight to a slave descriptor of its own.
    const int floorFd = floorLine.ok() ? floorLine.holdSlave() : -1;
    if (!arm.ok() || floorFd < 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    if (!rig.serialPortIsOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    platform::SuperBar *elbow = rig.elbowSlider();
    elbow->setFocus();
    QCoreApplication::processEvents();

    // Command latency.
    std::vector<double> programUs, floorUs;
    std::int64_t programBytes = 0, floorBytes = 0;
    const int warmUp = 200;
    for (int i = 0; i < warmUp + changes; ++i) {
        const bool right = i % 2 == 0; // 80 -> 81 -> 80: "81c", "80c"
        const QByteArray command = right ? "81c" : "80c";
        QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        Clock::time_point start = Clock::now();
        QCoreApplication::sendEvent(elbow, &press);
        Clock::time_point at = arm.waitForTotal(programBytes += command.size());
        if (i >= warmUp)
            programUs.push_back(microsSince(start, at));

        start = Clock::now();
        if (::write(floorFd, command.constData(), size_t(command.size())) != command.size())
            return 1;
        at = floorLine.waitForTotal(floorBytes += command.size());
        if (i >= warmUp)
            floorUs.push_back(microsSince(start, at));
        // Between two key presses the window takes its other events (the
        // label's repaint among them), as it does between real ones.
        QCoreApplication::processEvents();
    }
    const double lineUs = 3 * kLineMicrosPerByte;
    const double med = median(programUs), medFloor = median(floorUs);
    const double p99 = percentile(programUs, 99), p99Floor = percentile(floorUs, 99);
    const double overhead = med - medFloor;
    row(QStringLiteral("Command latency, median (%1 changes)").arg(changes), us(med), us(medFloor),
        ratio(med, medFloor),
        QStringLiteral("<= 2x floor and overhead <= %1 (5% of %2)").arg(us(0.05 * lineUs, 0), ms(lineUs, 2)),
        verdict(med <= 2 * medFloor && overhead <= 0.05 * lineUs));
    row(QStringLiteral("Command latency, overhead over floor"), us(overhead), QStringLiteral("-"),
        QStringLiteral("%1% of line time").arg(overhead / lineUs * 100, 0, 'f', 1),
        QStringLiteral("<= 5% of line time"), verdict(overhead <= 0.05 * lineUs));
    row(QStringLiteral("Command latency, p99"), us(p99), us(p99Floor), ratio(p99, p99Floor),
        QStringLiteral("(no target)"), Verdict::Info);

    // Drag throughput.
    arm.takeArrivals(); // the drag counts its own commands
    int elbowChanges = 0;
    QObject::connect(elbow, &platform::SuperBar::positionChanged, [&] { ++elbowChanges; });
    const DragResult real = drag(testing::ToolkitPart<QScrollBar>(elbow), passes, [&] { return elbowChanges; });
    QThread::msleep(50);
    const int realCommands = countCommands(arm, 'c');

    // The floor: a plain scroll bar of the same size and range, in a window
    // of its own, whose handler writes the command and nothing else.
    QWidget plainWindow;
    plainWindow.resize(rig.window()->size());
    QScrollBar plain(Qt::Horizontal, &plainWindow);
    plain.setGeometry(elbow->geometry());
    plain.setRange(elbow->Minimum(), elbow->Maximum());
    plain.setPageStep(testing::ScrollBarOf(elbow)->pageStep());
    plain.setValue(elbow->Position());
    floorLine.takeArrivals();
    int plainChanges = 0;
    QObject::connect(&plain, &QScrollBar::valueChanged, [&](int v) {
        ++plainChanges;
        const QByteArray command = panel::ServoCommand(v, 'c');
        (void)!::write(floorFd, command.constData(), size_t(command.size()));
    });
    plainWindow.show();
    QCoreApplication::processEvents();
    const DragResult plainDrag = drag(&plain, passes, [&] { return plainChanges; });
    QThread::msleep(50);
    const int plainCommands = countCommands(floorLine, 'c');

    const double rate = realCommands / real.seconds;
    const double plainRate = plainCommands / plainDrag.seconds;
    const double lineRate = 1e6 / (3.5 * kLineMicrosPerByte); // 3 and 4 byte commands
    row(QStringLiteral("Drag throughput (%1 passes end to end)").arg(passes),
        QStringLiteral("%1 cmd/s").arg(rate, 0, 'f', 0), QStringLiteral("%1 cmd/s").arg(plainRate, 0, 'f', 0),
        ratio(rate, plainRate),
        QStringLiteral(">= the line's %1 cmd/s at 9600 baud, one per change").arg(lineRate, 0, 'f', 0),
        verdict(rate >= lineRate && realCommands == real.changes));
    row(QStringLiteral("Repaints of the slider during the drag"),
        QStringLiteral("%1 /s (%2)").arg(real.paints / real.seconds, 0, 'f', 0).arg(real.paints),
        QStringLiteral("%1 /s (%2)").arg(plainDrag.paints / plainDrag.seconds, 0, 'f', 0).arg(plainDrag.paints),
        ratio(real.paints / real.seconds, plainDrag.paints / plainDrag.seconds),
        QStringLiteral("> 0: the window repaints meanwhile"), verdict(real.paints > 0));
    note(QStringLiteral("Drag: %1 commands for %2 position changes in %3 s; floor %4 commands in %5 s.")
             .arg(realCommands)
             .arg(real.changes)
             .arg(real.seconds, 0, 'f', 2)
             .arg(plainCommands)
             .arg(plainDrag.seconds, 0, 'f', 2));
    note(QStringLiteral("A pseudo-terminal has no baud rate: the latency figures are the program's own "
                        "cost on top of the kernel's; on a 9600 baud line each 3-byte command then "
                        "occupies the line for %1.")
             .arg(ms(lineUs, 2)));
    return 0;
}
