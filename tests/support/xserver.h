#pragma once
// An X server of the test's own, for tests that start the built programs on a
// real display. scripts/xserver.sh does the work (Xvfb on a display number it
// finds free, optionally under the openbox window manager); this side asks it
// for a server, learns the display, and has it stop everything again when
// stop() is called or the object goes. Unix only.
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

class XServer {
public:
    enum class Manager { None, Openbox };

    explicit XServer(QSize screen = QSize(1280, 1024), Manager manager = Manager::None);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Whether the server (and its window manager) came up and still runs.
    bool ok() const;
    QString display() const { return display_; }
    // A folder of the server's own: the programs' runtime folder, and room
    // for whatever a test makes (screenshots, files named on command lines).
    QString folder() const { return dir_.path(); }
    // The environment for a program on this display: DISPLAY, the X11
    // platform, the runtime folder.
    QProcessEnvironment environment() const;
    // Runs a tool (xdotool, xprop, ...) against this display; what it printed.
    QString run(const QStringList &command, int timeoutMs = 20000) const;
    // The display goes away: server and window manager are stopped.
    void stop();

    // Where a tool is on PATH; empty when it is not installed.
    static QString tool(const char *name);

private:
    QTemporaryDir dir_;
    QProcess script_;
    QString display_;
};

} // namespace testing
