/*
 * Backs the benchmarks with order statistics, tab-separated report lines, unit formatting and a
 * start-and-wait pair for child processes. Samples are reduced by percentile, turned into text by
 * the formatters and printed by row; nothing is kept between calls. A pid from spawnQuiet goes to
 * endedWell once, which reaps the child, and the -1 of a failed spawn comes back from there as
 * false.
 */
#include "bench_common.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

double median(std::vector<double> values) { return percentile(std::move(values), 50.0); }

// Sorts its own copy and interpolates linearly between the two nearest ranks: for 10, 20, 30, 40
// and p = 50 the rank is 1.5, giving 25. An empty list gives 0; p must lie within 0 to 100.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = p / 100.0 * double(values.size() - 1);
    const size_t low = size_t(rank);
    // At p = 100 low is already the last index, so the clamp keeps high inside the list.
    const size_t high = std::min(values.size() - 1, low + 1);
    return values[low] + (values[high] - values[low]) * (rank - double(low));
}

void row(const QString &figure, const QString &measured, const QString &floor, const QString &ratio,
         const QString &target, Verdict verdict)
{
    const char *said = verdict == Verdict::Met ? "met" : verdict == Verdict::Missed ? "MISSED" : "-";
    std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(measured),
                qPrintable(floor), qPrintable(ratio), qPrintable(target), said);
    std::fflush(stdout);
}

QString ratio(double measured, double floor)
{
    return floor > 0 ? QString::number(measured / floor, 'f', 2) + "x" : QStringLiteral("-");
}

void note(const QString &text)
{
    std::printf("note\t%s\n", qPrintable(text));
    std::fflush(stdout);
}

pid_t spawnQuiet(std::vector<QByteArray> args, const std::vector<QByteArray> *env, const char *errorsTo,
                 int closeInChild)
{
    std::vector<char *> argv;
    // The pointers lead into args and envCopy, which must stay unchanged until the spawn call
    // returns.
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envCopy = env ? *env : std::vector<QByteArray>();
    std::vector<char *> envp;
    for (QByteArray &e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closeInChild >= 0)
        posix_spawn_file_actions_addclose(&actions, closeInChild);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsTo ? errorsTo : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

bool endedWell(pid_t pid)
{
    int status = 0;
    // The pid test comes first because waitpid takes -1 to mean any child.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString ms(double micros, int decimals) { return QString::number(micros / 1000.0, 'f', decimals) + " ms"; }
QString us(double micros, int decimals) { return QString::number(micros, 'f', decimals) + " us"; }

} // namespace bench
