#include "platform/runtime.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>

namespace platform {

namespace {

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

Runtime::Runtime(int &argc, char **argv)
{
    // Nothing of one run is kept for the next, not even by the toolkit.
    KeepNoToolkitSettings();
    if (!QCoreApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QCoreApplication::instance()->installEventFilter(new QuitWatcher(QCoreApplication::instance()));
    state() = State{};
}

Runtime::~Runtime() = default;

void Runtime::SetExitRoutine(std::function<void()> routine)
{
    state().exitRoutine = std::move(routine);
    state().exitDone = false;
}

int Runtime::RunMessageLoop() { return QApplication::exec(); }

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
