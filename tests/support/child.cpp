/*
 * Collects how a child process ended in an Ended; RunThisProgram only configures and starts the
 * child, then leaves waiting, killing and reading to WaitForEnd.
 */
#include "support/child.h"

#include <QCoreApplication>

namespace testing {

Ended WaitForEnd(QProcess &process, int timeoutMs)
{
    Ended e;
    e.finished = process.waitForFinished(timeoutMs);
    if (!e.finished) {
        process.kill();
        // kill() returns before the process is gone, so this wait lets its exit status and last
        // output arrive; finished stays false.
        process.waitForFinished(5000);
    }
    e.status = process.exitStatus();
    e.code = process.exitCode();
    e.out = process.readAllStandardOutput();
    e.err = process.readAllStandardError();
    return e;
}

Ended RunThisProgram(const QStringList &arguments, const QProcessEnvironment &environment,
                     int timeoutMs)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    return WaitForEnd(child, timeoutMs);
}

} // namespace testing
