// How fast, and in how much memory, a huge file imports. Timed is the
// import's own path once the file is chosen: ReadActionCells (the read and
// the cut the Import handler does) and the writes of the cells into the
// program's table; the memory figure is how far the resident size rose
// during it. The real handler also runs with its real dialog, answered with
// the file's path, to check that it lands the same cells, and its time from
// click to return (the dialog's own opening and closing included) is noted.
// The floor is `head -n 100` of the same file (what the import needs at
// least: its first 100 lines), timed from spawn to exit, with its peak
// resident size (taken through /usr/bin/time, whose own small process
// starts it).
//
// Files, generated into a scratch folder and removed afterwards: an action
// file of 1 GB (many short lines, of which 100 can land) and a file of one
// 1 GB line of fields (of which 4 can land, but the whole file must be read
// to find that the line does not end), each also in a 1 MB version so that
// any growth of memory with the file shows.
#include "bench_common.h"

#include "panel/panel.h"
#include "platform/egrid.h"
#include "support/process_stats.h"
#include "support/rig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace bench;

namespace {

// Writes `bytes` bytes of `unit` (or of the varied action lines when empty).
bool generate(const QString &path, qint64 bytes, bool actionLines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    if (actionLines) {
        for (int i = 0; block.size() < (4 << 20); ++i)
            block += QByteArray::number(40 + i % 81) + ',' + QByteArray::number(40 + (i * 7) % 131) + ',' +
                     QByteArray::number(40 + (i * 3) % 111) + ',' + QByteArray::number(120 + i % 51) + "\r\n";
    } else {
        block = QByteArray("7,").repeated(2 << 20);
    }
    for (qint64 written = 0; written < bytes;) {
        const qint64 n = qMin<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    return file.flush();
}

struct Run {
    double micros = 0;
    qint64 memoryKiB = 0; // growth (import) or peak resident size (head)
};

// Runs a command to its end; the time from spawn to exit, -1 on failure.
double spawnAndWait(std::vector<QByteArray> args, const char *errors = nullptr)
{
    const Clock::time_point start = Clock::now();
    return endedWell(spawnQuiet(std::move(args), nullptr, errors)) ? microsSince(start, Clock::now()) : -1;
}

// head -n 100: its time as this program starts it, and its peak resident
// size as /usr/bin/time reports it. (A child started straight from this
// program would count this program's pages before its exec.)
Run headOf(const QString &path, const QString &scratch)
{
    const QByteArray file = QFile::encodeName(path);
    Run run;
    run.micros = spawnAndWait({"head", "-n", "100", file});
    const QByteArray report = QFile::encodeName(scratch + QStringLiteral("/time.txt"));
    if (spawnAndWait({"/usr/bin/time", "-f", "%M", "head", "-n", "100", file}, report.constData()) > 0) {
        QFile said(QString::fromLocal8Bit(report));
        if (said.open(QIODevice::ReadOnly))
            run.memoryKiB = said.readAll().trimmed().split('\n').last().toLongLong();
    }
    return run;
}

// The import's own path: read and cut, then write the cells.
Run importOf(const testing::PanelRig &rig, const QString &path)
{
    testing::ResetPeakResident();
    const qint64 residentBefore = testing::ResidentKiB();
    const Clock::time_point start = Clock::now();
    QList<QList<QByteArray>> rows;
    if (panel::ReadActionCells(path, rows)) {
        platform::EGrid *grid = rig.grid();
        for (int i = 0; i < rows.size(); ++i)
            for (int j = 0; j < rows.at(i).size(); ++j)
                grid->SetCell(i + 1, j + 1, rows.at(i).at(j));
    }
    Run run;
    run.micros = microsSince(start, Clock::now());
    run.memoryKiB = testing::PeakResidentKiB() - residentBefore;
    return run;
}

// The whole handler with its dialog; the time from the click to its return.
double handlerOf(panel::Panel &program, const QString &path)
{
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start(1);
    const Clock::time_point start = Clock::now();
    program.OnImportActionsClick();
    return microsSince(start, Clock::now());
}

QList<QByteArray> cells(const testing::PanelRig &rig)
{
    QList<QByteArray> out;
    for (const testing::RowCells &row : rig.table())
        for (const QByteArray &cell : row)
            out.append(cell);
    return out;
}

double medianMicros(const std::vector<Run> &runs)
{
    std::vector<double> v;
    for (const Run &r : runs)
        v.push_back(r.micros);
    return median(v);
}

qint64 maxMemory(const std::vector<Run> &runs)
{
    qint64 m = 0;
    for (const Run &r : runs)
        m = qMax(m, r.memoryKiB);
    return m;
}

QString kib(qint64 k) { return QString::number(k) + " KiB"; }

} // namespace

int main(int argc, char **argv)
{
    qint64 megabytes = 1024;
    QString folder;
    int repeats = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::atoll(argv[i + 1]);
        if (std::strcmp(argv[i], "--folder") == 0)
            folder = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    QTemporaryDir scratch(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/armpanel-bench-XXXXXX")
                                           : folder + QStringLiteral("/armpanel-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    testing::PanelRig rig(false, testing::PanelRig::Show::Shown);
    panel::Panel &program = rig.program();
    QCoreApplication::processEvents();

    for (const bool actionLines : {true, false}) {
        const QString kind = actionLines ? QStringLiteral("action file") : QStringLiteral("file of one line");
        const QString big = scratch.filePath(QStringLiteral("big"));
        const QString small = scratch.filePath(QStringLiteral("small"));
        if (!generate(big, megabytes << 20, actionLines) || !generate(small, 1 << 20, actionLines)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(big));
            return 1;
        }
        // Both read the file once before they are timed, so each finds it
        // in the page cache.
        headOf(big, scratch.path());
        program.OnClearClick();
        const double handlerUs = handlerOf(program, big);
        const QList<QByteArray> byHandler = cells(rig);
        program.OnClearClick();
        importOf(rig, big);
        if (cells(rig) != byHandler) {
            std::fprintf(stderr, "the handler and ReadActionCells landed different cells\n");
            return 1;
        }
        std::vector<Run> heads, imports, smallImports;
        for (int i = 0; i < repeats; ++i) {
            heads.push_back(headOf(big, scratch.path()));
            imports.push_back(importOf(rig, big));
            smallImports.push_back(importOf(rig, small));
        }
        QFile::remove(big);
        QFile::remove(small);
        note(QStringLiteral("Import of the %1: the handler, from the click to its return with its dialog "
                            "opened, answered and closed, took %2.")
                 .arg(kind, ms(handlerUs, 1)));

        const QString size = megabytes >= 1024 ? QStringLiteral("%1 GB").arg(megabytes / 1024.0, 0, 'g', 3)
                                               : QStringLiteral("%1 MB").arg(megabytes);
        const double t = medianMicros(imports), tHead = medianMicros(heads);
        row(QStringLiteral("Import of a %1 %2: time").arg(size, kind), ms(t), ms(tHead), ratio(t, tHead),
            QStringLiteral("<= 2x head -n 100"), verdict(t <= 2 * tHead));
        const qint64 grew = maxMemory(imports), grewSmall = maxMemory(smallImports);
        row(QStringLiteral("Import of a %1 %2: peak memory growth").arg(size, kind),
            QStringLiteral("%1 (1 MB file: %2)").arg(kib(grew), kib(grewSmall)), kib(maxMemory(heads)),
            ratio(double(grew), double(maxMemory(heads))),
            QStringLiteral("not growing with the file (within 1 MiB of the 1 MB file's)"),
            verdict(grew <= grewSmall + 1024));
    }
    note(QStringLiteral("Import time: ReadActionCells and the cell writes, median of %1; head: spawn to "
                        "exit, its process start included. Memory: the rise of the resident size "
                        "during the import against head's whole peak resident size.")
             .arg(repeats));
    return 0;
}
