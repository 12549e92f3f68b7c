#include "support/xserver.h"

#include <QStandardPaths>

#ifndef ARMPANEL_XSERVER_SCRIPT
#error "ARMPANEL_XSERVER_SCRIPT must name scripts/xserver.sh"
#endif

namespace testing {

namespace {
// The script gives the server and the window manager 20 s each.
constexpr int kStartMs = 60000;
constexpr int kStopMs = 10000;
} // namespace

XServer::XServer(QSize screen, Manager manager)
{
    if (!dir_.isValid())
        return;
    QStringList arguments{QStringLiteral(ARMPANEL_XSERVER_SCRIPT), QStringLiteral("--screen"),
                          QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())};
    if (manager == Manager::Openbox)
        arguments.append(QStringLiteral("--wm"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path()); // the window manager's too
    script_.setProcessEnvironment(env);
    // What goes wrong (the server's log among it) goes to the test's output.
    script_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script_.start(QStringLiteral("bash"), arguments);
    if (!script_.waitForStarted(kStartMs))
        return;
    // One line, ":N", once the server is ready; nothing if it failed.
    QByteArray said;
    while (!said.contains('\n') && script_.waitForReadyRead(kStartMs))
        said += script_.readAllStandardOutput();
    said += script_.readAllStandardOutput();
    if (said.startsWith(':') && said.contains('\n'))
        display_ = QString::fromLatin1(said.left(said.indexOf('\n')));
}

XServer::~XServer() { stop(); }

bool XServer::ok() const { return !display_.isEmpty() && script_.state() == QProcess::Running; }

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

QString XServer::run(const QStringList &command, int timeoutMs) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(kStopMs);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

void XServer::stop()
{
    display_.clear();
    if (script_.state() == QProcess::NotRunning)
        return;
    // The script stops everything once its input closes; a stop request
    // does the same, and only if both go unheard is it killed.
    script_.closeWriteChannel();
    if (script_.waitForFinished(kStopMs))
        return;
    script_.terminate();
    if (!script_.waitForFinished(kStopMs)) {
        script_.kill();
        script_.waitForFinished(kStopMs);
    }
}

QString XServer::tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace testing
