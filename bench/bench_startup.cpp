// How fast armpanel starts and how much memory it then holds, against the
// least Qt Widgets program that shows a window of the same size. Each run
// starts the program afresh on the offscreen platform with a probe loaded
// into it (startup_probe): the time runs from just before the exec to the
// end of the first paint of its window, and the resident size is read once
// the program has sat idle for a second. Runs alternate between the two
// programs; the figures are medians.
#include "bench_common.h"

#include "panel/edition.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

extern char **environ;

using namespace bench;

namespace {

// Nanoseconds as one integer, so that it can be subtracted from the probe's stamp directly; that
// holds only while both come from the same clock.
long long monotonicNs()
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Sample {
    bool ok = false;
    double shownMs = 0;
    long long residentKiB = 0;
};

// Runs the program once to its end. The probe reports through a pipe whose write end the child
// inherits, its number passed in STARTUP_PROBE_FD; the output is read to end of file, then
// endedWell collects the exit. A failed pipe or spawn gives a default Sample, whose ok is false.
Sample startOnce(const char *program, const QList<QByteArray> &arguments)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    QList<QByteArray> env;
    // Inherited values of these three variables are dropped before the new ones are appended, so
    // that none of them appears twice in the child's environment.
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("QT_QPA_PLATFORM=") && !entry.startsWith("LD_PRELOAD=") &&
            !entry.startsWith("STARTUP_PROBE_FD="))
            env.append(entry);
    }
    env.append("QT_QPA_PLATFORM=offscreen");
    env.append(QByteArray("LD_PRELOAD=") + PROBE_LIB);
    env.append("STARTUP_PROBE_FD=" + QByteArray::number(channel[1]));
    std::vector<QByteArray> envList(env.begin(), env.end());
    std::vector<QByteArray> args = {QByteArray(program)};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const long long start = monotonicNs();
    // The child closes its copy of the read end. The parent must drop its write end right after,
    // or the read loop below would never see end of file.
    const pid_t pid = spawnQuiet(args, &envList, nullptr, channel[0]);
    ::close(channel[1]);
    if (pid < 0) {
        ::close(channel[0]);
        return {};
    }
    QByteArray said;
    char buffer[256];
    // Ends once every copy of the write end is closed, normally by the child's exit. Waiting for
    // the child only after this keeps it from blocking on a full pipe that nobody reads.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(channel[0]);
    const bool well = endedWell(pid);

    Sample s;
    // Only lines of two parts around one space count, so the empty piece after a final newline is
    // skipped. With start at 1000000000, the line "shown 1250000000" gives 250 ms.
    for (const QByteArray &line : said.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "shown")
            s.shownMs = double(parts[1].toLongLong() - start) / 1e6;
        else if (parts[0] == "resident")
            s.residentKiB = parts[1].toLongLong();
    }
    // A figure whose line never came is still 0 and fails the sample, even when the program exited
    // with code 0.
    s.ok = well && s.shownMs > 0 && s.residentKiB > 0;
    if (!s.ok)
        std::fprintf(stderr, "%s: %s, probe said: %s\n", program, well ? "ended well" : "failed",
                     said.constData());
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);

    const QSize size = panel::WindowDescription(panel::Edition::Chinese()).outerSize;
    const QList<QByteArray> minimalArgs = {"--size", QByteArray::number(size.width()) + 'x' +
                                                         QByteArray::number(size.height())};
    QList<QByteArray> textArgs = minimalArgs;
    textArgs << "--text" << panel::WindowDescription(panel::Edition::Chinese()).title.toUtf8();
    std::vector<double> panelMs, minimalMs, textMs, panelKiB, minimalKiB, textKiB;
    for (int i = -2; i < runs; ++i) { // two runs each to warm the caches first
        const Sample p = startOnce(ARMPANEL_BIN, {});
        const Sample m = startOnce(MINIMAL_BIN, minimalArgs);
        const Sample t = startOnce(MINIMAL_BIN, textArgs);
        // Warm-up rounds are checked too: with 15 runs there are 17 rounds, and a failure in any
        // of them ends the benchmark before a row is printed.
        if (!p.ok || !m.ok || !t.ok)
            return 1;
        if (i < 0)
            continue;
        panelMs.push_back(p.shownMs);
        minimalMs.push_back(m.shownMs);
        textMs.push_back(t.shownMs);
        panelKiB.push_back(double(p.residentKiB));
        minimalKiB.push_back(double(m.residentKiB));
        textKiB.push_back(double(t.residentKiB));
    }
    const double t = median(panelMs), tFloor = median(minimalMs);
    // ms() takes microseconds, so the millisecond medians are multiplied by 1000: 250 becomes
    // 250000 and prints as "250.0 ms".
    row(QStringLiteral("Start-up: exec to window shown (%1 runs)").arg(runs), ms(t * 1000, 1),
        ms(tFloor * 1000, 1), ratio(t, tFloor), QStringLiteral("<= 1.3x minimal window"),
        verdict(t <= 1.3 * tFloor));
    const double r = median(panelKiB), rFloor = median(minimalKiB);
    row(QStringLiteral("Start-up: idle resident memory"), QStringLiteral("%1 KiB").arg(r, 0, 'f', 0),
        QStringLiteral("%1 KiB").arg(rFloor, 0, 'f', 0), ratio(r, rFloor),
        QStringLiteral("<= 1.3x minimal window"), verdict(r <= 1.3 * rFloor));
    // The same panel medians are now set against the window with text; these rows carry Info, so
    // they print a dash instead of a verdict.
    const double tText = median(textMs), rText = median(textKiB);
    row(QStringLiteral("Start-up against a window with one line of text: time"), ms(t * 1000, 1),
        ms(tText * 1000, 1), ratio(t, tText), QStringLiteral("(context: the font system's start-up)"),
        Verdict::Info);
    row(QStringLiteral("Start-up against a window with one line of text: memory"),
        QStringLiteral("%1 KiB").arg(r, 0, 'f', 0), QStringLiteral("%1 KiB").arg(rText, 0, 'f', 0),
        ratio(r, rText), QStringLiteral("(context: the font system's start-up)"), Verdict::Info);
    note(QStringLiteral("Start-up floor: bench/minimal_window, a bare QWidget of the panel's size (%1x%2); "
                        "both on the offscreen platform with the same probe loaded.")
             .arg(size.width())
             .arg(size.height()));
    return 0;
}
