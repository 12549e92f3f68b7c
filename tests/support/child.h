#pragma once
// Running a process to its end from a test: this test program again, in a
// scenario of its own, or a built program.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace testing {

// How a process ended.
struct Ended {
    bool finished = false; // by itself, within the time given
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err; // empty where the standard error is forwarded
};

// Waits up to `timeoutMs` for a started process to end by itself; one that
// does not is killed.
Ended WaitForEnd(QProcess &process, int timeoutMs);

// Runs this test program again with `arguments` and `environment`, its
// standard error going where the test's goes, and waits up to `timeoutMs`
// for it to end.
Ended RunThisProgram(const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                     int timeoutMs = 60000);

} // namespace testing
