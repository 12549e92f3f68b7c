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
    // current folder. The programs take no command line: Qt is given the
    // program's name alone, so no argument (-reverse, -platform, -style,
    // -stylesheet, a file name) changes how they start or look.
    //
    // When it makes the application object, a platform error from then on
    // (Qt cannot start on any display, a fatal error inside Qt, the toolkit
    // ending the process before the message loop has ended) is reported on
    // stderr and ends the process at once with exit code -1, without the
    // exit routine.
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
    // What Qt sees of the command line; it keeps both for its whole life.
    int argc_ = 1;
    char *argv_[2];
    std::unique_ptr<QApplication> ownApp_;
};

} // namespace platform
