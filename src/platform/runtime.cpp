#include "platform/runtime.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEvent>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Where the program is in its life, for what a platform error ends.
enum class Phase { Starting, Running, Ending };

struct Guard {
    QByteArray name = "armpanel"; // for the report: the program's file name
    Phase phase = Phase::Starting;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

Guard &guard()
{
    static Guard g;
    return g;
}

void report(const QByteArray &detail)
{
    const Guard &g = guard();
    const QByteArray line = g.name + ": " +
        (g.phase == Phase::Starting ? "the program could not start"
                                    : "the program was ended by a platform error") +
        (detail.isEmpty() ? QByteArray() : ": " + detail) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// A platform error ends the process at once with exit code -1: no exit
// routine, no destructors, no abort (so no core dump either).
[[noreturn]] void endAtOnce() { std::_Exit(-1); }

// Qt's fatal errors (no platform to show a window on, a broken promise
// inside the toolkit) would abort the process; here they end it as a
// platform error. Every other message goes where it went before.
void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (guard().previous)
            guard().previous(type, context, message);
        return;
    }
    report(message.toLocal8Bit());
    endAtOnce();
}

// Some parts of the toolkit end the process themselves with exit(), the X11
// plugin when its connection to the display breaks. Before the normal end
// that is a platform error as well.
void onExit()
{
    if (guard().phase == Phase::Ending)
        return;
    report("the toolkit ended the process before the window was closed");
    endAtOnce();
}

void installGuard(const char *argv0)
{
    Guard &g = guard();
    if (argv0 && *argv0) {
        QByteArray path(argv0);
        const qsizetype cut = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
        g.name = path.mid(cut + 1);
    }
    g.phase = Phase::Starting;
    if (g.installed)
        return;
    g.installed = true;
    g.previous = qInstallMessageHandler(onMessage);
    std::atexit(onExit);
}

struct State {
    std::function<void()> exitRoutine;
    bool exitDone = false;
    bool quit = false;
};

State &state()
{
    static State s;
    return s;
}

// Notices the application's quit request, which Qt posts when the last window
// closes, so that a handler waiting inside a nested loop can leave at once.
class QuitWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
            state().quit = true;
        return false;
    }
};

} // namespace

Runtime::Runtime(int &, char **argv)
    : argv_{argv ? argv[0] : nullptr, nullptr}
{
    if (!argv_[0]) {
        static char fallback[] = "armpanel";
        argv_[0] = fallback;
    }
    if (!QCoreApplication::instance()) {
        // The program's own start: from here on a platform error ends it
        // as one, the toolkit's start among them.
        installGuard(argv_[0]);
        ownApp_ = std::make_unique<QApplication>(argc_, argv_);
    }
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QCoreApplication::instance()->installEventFilter(new QuitWatcher(QCoreApplication::instance()));
    state() = State{};
}

Runtime::~Runtime()
{
    // Whatever the toolkit does while it is taken down belongs to the end.
    guard().phase = Phase::Ending;
}

void Runtime::SetExitRoutine(std::function<void()> routine)
{
    state().exitRoutine = std::move(routine);
    state().exitDone = false;
}

int Runtime::RunMessageLoop()
{
    guard().phase = Phase::Running;
    const int code = QApplication::exec();
    guard().phase = Phase::Ending; // the loop has ended normally
    return code;
}

void Runtime::Shutdown()
{
    State &s = state();
    if (s.exitDone)
        return;
    s.exitDone = true;
    if (s.exitRoutine)
        s.exitRoutine();
}

bool Runtime::quitRequested() { return state().quit; }
void Runtime::requestQuit() { state().quit = true; }
void Runtime::clearQuitRequest() { state().quit = false; }

} // namespace platform
