#pragma once
// The program's start and end services: preparing Qt, the message loop, the
// exit routine that runs once at a normal end, and the quit request that a
// waiting handler must notice.
#include <functional>
#include <memory>

class QApplication;

namespace platform {

class Runtime {
public:
    // Prepares the GUI runtime: makes the application object unless one
    // exists (tests bring their own) and makes the program's own folder the
    // current folder.
    Runtime(int &argc, char **argv);
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

    // The routine Shutdown calls, once.
    static void SetExitRoutine(std::function<void()> routine);
    // Dispatches window events until the last window is gone.
    static int RunMessageLoop();
    // The normal end: no more events are dispatched, then the exit routine
    // runs once. Further calls do nothing.
    static void Shutdown();

    static bool quitRequested();
    static void requestQuit();
    // A new main window starts with no quit pending.
    static void clearQuitRequest();

private:
    std::unique_ptr<QApplication> ownApp_;
};

} // namespace platform
