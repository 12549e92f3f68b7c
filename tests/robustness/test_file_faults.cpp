// Files that fight back: a save that cannot be written, and imports of files
// that cannot be read, never end, are huge or are not text at all. Nothing
// recorded is lost, the table keeps what a failed read cannot replace, and
// nothing crashes, hangs or swells.
#include "action_file/actions.h"
#include "action_file/files.h"
#include "support/modal.h"
#include "support/process_stats.h"
#include "support/rig.h"

#include "platform/dialogs.h"
#include "platform/egrid.h"
#include "platform/window.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using actionfile::ContentOf;
using actionfile::Record;
using actionfile::WriteFile;
using panel::Edition;
using testing::Button;
using testing::PanelRig;
using testing::RowCells;

namespace {

// Picks a path in the open file dialog and presses its accepting button.
void choosePath(QWidget *dialog, const QString &path)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    QVERIFY(files);
    files->selectFile(path);
    QAbstractButton *accept = nullptr;
    for (auto *box : files->findChildren<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept = button;
        }
    }
    QVERIFY(accept);
    accept->click();
}

// Imports `path` through the real dialog.
void importPath(const PanelRig &rig, const QString &path)
{
    testing::WhenModal([path](QWidget *dialog) { choosePath(dialog, path); });
    rig.click(Button::Import);
}

// Saves through the real dialog to `path`, answering Yes when it asks
// whether to replace an existing file; `beforeYes` runs while that question
// is up.
void savePath(const PanelRig &rig, const QString &path, std::function<void()> beforeYes = {})
{
    const bool exists = QFileInfo::exists(path);
    testing::WhenModal([path, beforeYes, exists](QWidget *dialog) {
        if (exists) {
            testing::WhenModal([beforeYes](QWidget *question) {
                auto *box = qobject_cast<QMessageBox *>(question);
                if (!box || !box->button(QMessageBox::Yes))
                    return;
                if (beforeYes)
                    beforeYes();
                box->button(QMessageBox::Yes)->click();
            });
        }
        choosePath(dialog, path);
    });
    rig.click(Button::Save);
}

// Closes the program's own message boxes, leaving the file dialog's
// questions to the test.
void onlyTheProgramsBoxes(testing::ModalCloser &closer)
{
    closer.accepts = [](QWidget *box) { return box->windowTitle() == platform::DefaultCaption(); };
}

#ifdef Q_OS_UNIX
// While it lives, no file this process writes may grow past `bytes`: a full
// disk, as root sees one too. The signal the limit raises keeps its usual
// effect of ending the process, so only the code under test can keep it
// from doing so.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0 || std::signal(SIGXFSZ, SIG_DFL) != SIG_DFL)
            return;
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (set_)
            setrlimit(RLIMIT_FSIZE, &saved_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return set_; }

private:
    struct rlimit saved_ {};
    bool set_ = false;
};
#endif

} // namespace

class FileFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void saveThatFailsKeepsEverything_data();
    void saveThatFailsKeepsEverything();
    void unreadableImportLeavesTable_data();
    void unreadableImportLeavesTable();
    void importOfFifoDoesNotWaitForWriter();
    void importUnderAFileSizeLimitGoesOn();
    void hugeImportsStayBounded_data();
    void hugeImportsStayBounded();
    void binaryImportLandsByteForByte();

private:
    QTemporaryDir dir_;
};

void FileFaultsTest::init() { QVERIFY(dir_.isValid()); }

void FileFaultsTest::saveThatFailsKeepsEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("target turned into a folder") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("file size limit reached") << "size-limit";
#endif
}

void FileFaultsTest::saveThatFailsKeepsEverything()
{
    QFETCH(QString, how);
    PanelRig rig(Edition::Chinese(), PanelRig::Show::Shown);
    Record(rig, 20);
    const QByteArray recorded = rig.program().actionText;
    QCOMPARE(recorded.size(), 20 * 15);

    const QString target = dir_.filePath(QStringLiteral("actions-") + how);
    const QByteArray old = "90,90,90,90\r\n";
    WriteFile(target, old);

    testing::ModalCloser closer;
    onlyTheProgramsBoxes(closer);
    if (how == QLatin1String("folder")) {
        // The name chosen was a file when the dialog checked it and is a
        // folder by the time it is written.
        savePath(rig, target, [&] {
            QVERIFY(QFile::remove(target));
            QVERIFY(QDir().mkdir(target));
        });
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(QDir(target).isEmpty());
    } else {
#ifdef Q_OS_UNIX
        {
            const FileSizeLimit limit(100);
            QVERIFY(limit.isSet());
            savePath(rig, target);
        }
        // The old file is still there, whole.
        QCOMPARE(ContentOf(target), old);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).filter(QStringLiteral("size-limit")).size(), 1);
#endif
    }
    // The operator is told, and nothing recorded is lost: the next save
    // elsewhere writes all of it.
    QCOMPARE(closer.texts().size(), 1);
    QCOMPARE(rig.program().actionText, recorded);
    const QString good = dir_.filePath(QStringLiteral("good-") + how);
    savePath(rig, good);
    QCOMPARE(ContentOf(good), recorded);
    QCOMPARE(closer.texts().size(), 1);
}

void FileFaultsTest::unreadableImportLeavesTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty file") << "empty";
#ifdef Q_OS_LINUX
    // Opens, then every read fails (nothing is mapped at address 0), for
    // root as well.
    QTest::newRow("read error") << "/proc/self/mem";
    // Endless devices: the text ends at the first zero byte.
    QTest::newRow("endless zeros") << "/dev/zero";
#endif
}

void FileFaultsTest::unreadableImportLeavesTable()
{
    QFETCH(QString, path);
    if (path == QLatin1String("empty")) {
        path = dir_.filePath(QStringLiteral("empty"));
        WriteFile(path, {});
    }
    PanelRig rig(Edition::English(), PanelRig::Show::Shown);
    Record(rig, 3); // so an import that fails shows
    const QList<RowCells> before = rig.table();
    testing::ModalCloser closer;
    importPath(rig, path);
    QCOMPARE(rig.table(), before);
    QVERIFY(closer.texts().isEmpty());
    QCOMPARE(rig.program().recordCount, 3);
}

void FileFaultsTest::importOfFifoDoesNotWaitForWriter()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes are a Unix thing");
#else
    const QString fifo = dir_.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PanelRig rig(Edition::Chinese(), PanelRig::Show::Shown);
    Record(rig, 3); // so an import that fails shows
    const QList<RowCells> before = rig.table();

    // Should the import block waiting for someone to write, this rescues it
    // after a while (opening the write end and closing it again) so that the
    // test can fail instead of hanging.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread rescuer([&] {
        for (int i = 0; i < 100 && !done; ++i)
            usleep(50 * 1000);
        if (done)
            return;
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            rescued = true;
            ::close(fd);
        }
    });
    importPath(rig, fifo);
    done = true;
    rescuer.join();
    QVERIFY2(!rescued, "the import waited for a writer on a named pipe");
    QCOMPARE(rig.table(), before);
#endif
}

void FileFaultsTest::importUnderAFileSizeLimitGoesOn()
{
#ifndef Q_OS_UNIX
    QSKIP("file-size limits are a Unix thing");
#else
    // The file dialog writes the toolkit's settings as it closes; past the
    // limit that write must fail, not end the program.
    const QString path = dir_.filePath(QStringLiteral("import-under-limit"));
    WriteFile(path, "81,101,81,121\r\n");
    PanelRig rig(Edition::Chinese(), PanelRig::Show::Shown);
    Record(rig, 3); // so an import that fails shows

    {
        const FileSizeLimit limit(10);
        QVERIFY(limit.isSet());
        importPath(rig, path);
    }

    QCOMPARE(rig.row(1), (RowCells{"81", "101", "81", "121"}));
    QCOMPARE(rig.grid()->GetCell(2, 1), QByteArray("80"));
    QCOMPARE(rig.program().recordCount, 3);
#endif
}

void FileFaultsTest::hugeImportsStayBounded_data()
{
    QTest::addColumn<QByteArray>("unit");   // repeated to fill the file
    QTest::addColumn<QByteArray>("cell11"); // what cell (1, 1) then holds; empty: test it apart
    QTest::newRow("many short lines") << QByteArray("80,100,80,120\r\n") << QByteArray("80");
    QTest::newRow("one line of many fields") << QByteArray("7,") << QByteArray("7");
    QTest::newRow("one field without end") << QByteArray("abcdefgh") << QByteArray();
}

void FileFaultsTest::hugeImportsStayBounded()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's resident size from the system");
#endif
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, cell11);
    constexpr qint64 kFileBytes = 64 * 1024 * 1024;
    const QString path = dir_.filePath(QStringLiteral("huge"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block = unit.repeated(int((1 << 20) / unit.size()));
        for (qint64 written = 0; written < kFileBytes; written += block.size())
            QVERIFY(file.write(block) == block.size());
    }
    const qint64 fileBytes = QFileInfo(path).size();

    PanelRig rig(Edition::Chinese(), PanelRig::Show::Shown);
    QVERIFY(testing::ResetPeakResident());
    const qint64 startKiB = testing::ResidentKiB();
    importPath(rig, path);
    const qint64 growthKiB = testing::PeakResidentKiB() - startKiB;
    rig.window()->grab(); // the cells paint, however long they are

    if (cell11.isEmpty()) {
        // One field is the whole file: the cell holds it all, and the
        // import holds little more than that.
        QCOMPARE(rig.grid()->GetCell(1, 1).size(), fileBytes);
        QVERIFY(rig.grid()->GetCell(1, 1).startsWith(unit));
        QVERIFY2(growthKiB < 3 * fileBytes / 1024 + testing::kQuarantineKiB,
                 qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growthKiB)));
    } else {
        // Only four cells of a few bytes each can land from the first line:
        // the import must not swell with the file.
        QCOMPARE(rig.grid()->GetCell(1, 1), cell11);
        QVERIFY2(growthKiB < 16 * 1024 + testing::kQuarantineKiB,
                 qPrintable(QStringLiteral("peak grew by %1 KiB for a %2 MB file")
                                .arg(growthKiB)
                                .arg(fileBytes >> 20)));
    }
    QFile::remove(path);
}

void FileFaultsTest::binaryImportLandsByteForByte()
{
    // Random bytes without a zero, so the whole file is text.
    QByteArray noise(256 * 1024, '\0');
    QRandomGenerator random(20240901);
    for (char &c : noise)
        c = char(1 + random.bounded(255));
    // Sprinkle line ends and commas so that many cells land.
    for (int i = 0; i < noise.size(); i += 1 + int(random.bounded(200)))
        noise[i] = random.bounded(3) == 0 ? ',' : '\n';
    for (int i = 0; i + 1 < noise.size(); i += 1 + int(random.bounded(1500))) {
        noise[i] = '\r';
        noise[i + 1] = '\n';
    }
    const QString path = dir_.filePath(QStringLiteral("noise.bin"));
    WriteFile(path, noise);

    PanelRig rig(Edition::Chinese(), PanelRig::Show::Shown);
    importPath(rig, path);
    rig.window()->grab();
    // Every cell that landed is an exact slice of the file.
    int landed = 0;
    for (const RowCells &row : rig.table()) {
        for (const QByteArray &cell : row) {
            if (cell.isEmpty())
                continue;
            ++landed;
            QVERIFY(noise.contains(cell));
        }
    }
    QVERIFY(landed > 100);
    // The titles are untouched.
    QCOMPARE(rig.grid()->GetCell(0, 1).isEmpty(), false);
    QVERIFY(rig.grid()->GetCell(0, 0).isEmpty());
}

QTEST_MAIN(FileFaultsTest)
#include "test_file_faults.moc"
