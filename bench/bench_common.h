#pragma once
// What every benchmark shares: the clock, a few statistics, starting other
// programs, and the one output format that scripts/bench.sh turns into the
// table (one "row" line per figure). The pseudo-terminals come from the test
// support (testing::PtyDevice notes when each read arrived).
#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

#include <sys/types.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double median(std::vector<double> values);
double percentile(std::vector<double> values, double p);

// One figure of the table. Values are already formatted with their unit.
enum class Verdict { Met, Missed, Info };
inline Verdict verdict(bool met) { return met ? Verdict::Met : Verdict::Missed; }
void row(const QString &figure, const QString &measured, const QString &floor, const QString &ratio,
         const QString &target, Verdict verdict);
QString ratio(double measured, double floor);
// A line of context below the table (how a figure was taken).
void note(const QString &text);

// Starts a program with its output thrown away (its error output too, or
// into `errorsTo`), with `env` as its environment when given, closing
// `closeInChild` in it; the process id, or -1.
pid_t spawnQuiet(std::vector<QByteArray> args, const std::vector<QByteArray> *env = nullptr,
                 const char *errorsTo = nullptr, int closeInChild = -1);
// Waits for it; true when it ended with exit code 0.
bool endedWell(pid_t pid);

QString ms(double micros, int decimals = 3);
QString us(double micros, int decimals = 1);

} // namespace bench
