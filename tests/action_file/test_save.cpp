// Save: every action recorded since start goes to the file the operator
// names in the real save dialog, replacing its whole content; a failed write
// says so and leaves the old file as it was.
#include "dialogs.h"
#include "program.h"

#include "platform/dialogs.h"
#include "support/modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace actionfile;
using panel::Edition;

namespace {

const QByteArray kDefaultLine = QByteArrayLiteral("80,100,80,120\r\n");

QString appDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

class SaveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void savedFileHoldsExactlyTheRecordedActions_data();
    void savedFileHoldsExactlyTheRecordedActions();
    void saveReplacesTheWholeOldFile();
    void overwriteQuestionAnsweredNoKeepsTheFile();
    void cancelWritesNothingAndNextDialogOffersTheLastPath();
    void secondSaveStartsInTheApplicationDataFolder();
    void nameInAMissingFolderIsRefused();
    void dialogHasTheToolkitsOwnTitleAndNoFileTypes();

    void failedSaveIsReportedInTheEditionsLanguage_data();
    void failedSaveIsReportedInTheEditionsLanguage();
#ifdef Q_OS_UNIX
    void saveBeyondTheFileSizeLimitIsReportedAndKeepsTheOldFile_data();
    void saveBeyondTheFileSizeLimitIsReportedAndKeepsTheOldFile();
    void saveKilledMidwayKeepsTheOldFile();
    void saveIntoANamedPipeWritesThroughIt_data();
    void saveIntoANamedPipeWritesThroughIt();
#endif

private:
    QTemporaryDir dir_;
    std::unique_ptr<ModalWatchdog> watchdog_;
    QString path(const QString &name) const { return dir_.filePath(name); }
};

void SaveTest::init()
{
    QVERIFY(dir_.isValid());
    EmptyFolder(dir_.path());
    watchdog_.reset(new ModalWatchdog);
}

void SaveTest::cleanup()
{
    QCOMPARE(watchdog_->left(), QStringList());
    watchdog_.reset();
    // Whatever the dialogs went through, they kept no settings.
    QCOMPARE(EntriesOf(qEnvironmentVariable("XDG_CONFIG_HOME")), QStringList());
}

void SaveTest::savedFileHoldsExactlyTheRecordedActions_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("fileExistedBefore");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("nothing recorded: an empty file") << 0 << false << QByteArray();
    QTest::newRow("nothing recorded: an existing file is emptied") << 0 << true << QByteArray();
    QTest::newRow("two records: the 30-byte file") << 1 << false << kDefaultLine + kDefaultLine;
    QTest::newRow("three, clear, two: five lines in recording order")
        << 2 << false
        << QByteArrayLiteral("80,100,80,120\r\n81,100,80,120\r\n81,102,80,120\r\n"
                             "81,102,83,120\r\n81,102,83,124\r\n");
}

void SaveTest::savedFileHoldsExactlyTheRecordedActions()
{
    QFETCH(int, scenario);
    QFETCH(bool, fileExistedBefore);
    QFETCH(QByteArray, expected);

    Program program;
    if (scenario == 1)
        program.record(2);
    if (scenario == 2) {
        program.record();
        program.nudge(1, 1);
        program.record();
        program.nudge(2, 2);
        program.record();
        program.clear();
        program.nudge(3, 3);
        program.record();
        program.nudge(4, 4);
        program.record();
        // Only the two after the clear are still in the table.
        QCOMPARE(program.row(3), Row());
        QCOMPARE(program.row(2), (Row{"81", "102", "83", "124"}));
    }
    // No extension is added or expected.
    const QString target = path(QStringLiteral("actions"));
    if (fileExistedBefore)
        WriteFile(target, QByteArrayLiteral("an older file\r\n"));

    QString question;
    ChooseInNextFileDialog(target, Press::Key);
    if (fileExistedBefore)
        AnswerNextQuestion(QDialogButtonBox::Yes, &question);
    program.save();

    QCOMPARE(question.isEmpty(), !fileExistedBefore);
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("actions")});
    QCOMPARE(ContentOf(target), expected);
    QCOMPARE(program.panel.actionText, expected); // saving changes nothing
}

void SaveTest::saveReplacesTheWholeOldFile()
{
    Program program;
    const QString target = path(QStringLiteral("arm.txt"));
    // A longer old file: what a save does not replace would show behind it.
    WriteFile(target, QByteArray(4000, 'x'));
    program.record(2);
    ChooseInNextFileDialog(target, Press::Button);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    program.save();
    QCOMPARE(ContentOf(target), kDefaultLine + kDefaultLine);

    program.record();
    ChooseInNextFileDialog(target, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    program.save();
    QCOMPARE(ContentOf(target), kDefaultLine + kDefaultLine + kDefaultLine);
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("arm.txt")});
}

void SaveTest::overwriteQuestionAnsweredNoKeepsTheFile()
{
    Program program;
    program.record();
    const QString target = path(QStringLiteral("keep.txt"));
    WriteFile(target, QByteArrayLiteral("precious"));

    QString question;
    bool dialogStayedOpen = false;
    WhenModalMatches(
        IsSaveDialog,
        [&](QWidget *w) {
            TypeName(w, target);
            AnswerNextQuestion(QDialogButtonBox::No, &question);
            PressKey(w, Qt::Key_Return); // returns once answered
            dialogStayedOpen = w->isVisible();
            PressKey(w, Qt::Key_Escape);
        });
    program.save();

    QVERIFY2(question.contains(QStringLiteral("keep.txt")), qPrintable(question));
    QVERIFY(dialogStayedOpen);
    QCOMPARE(ContentOf(target), QByteArrayLiteral("precious"));
}

void SaveTest::cancelWritesNothingAndNextDialogOffersTheLastPath()
{
    Program program;
    program.record();

    // Cancelled with a name typed: nothing is created.
    WhenModalMatches(
        IsSaveDialog,
        [this](QWidget *w) {
            TypeName(w, dir_.filePath(QStringLiteral("typed-then-cancelled")));
            PressKey(w, Qt::Key_Escape);
        });
    program.save();
    QCOMPARE(EntriesOf(dir_.path()), QStringList());

    const QString target = path(QStringLiteral("chosen.txt"));
    ChooseInNextFileDialog(target, Press::Key);
    program.save();
    const QByteArray saved = ContentOf(target);
    QCOMPARE(saved, kDefaultLine);

    program.record();
    Offered first, second;
    CancelNextFileDialog(Press::Key, &first);
    program.save();
    CancelNextFileDialog(Press::Button, &second);
    program.save();
    QCOMPARE(ContentOf(target), saved);
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("chosen.txt")});
    for (const Offered &offered : {first, second}) {
        QVERIFY(offered.seen);
        QCOMPARE(offered.folder, QDir(dir_.path()).absolutePath());
        QCOMPARE(offered.name, QStringLiteral("chosen.txt"));
    }

    // The offered path is taken as it is.
    ChooseInNextFileDialog(target, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    program.save();
    QCOMPARE(ContentOf(target), kDefaultLine + kDefaultLine);
}

void SaveTest::secondSaveStartsInTheApplicationDataFolder()
{
    const QString appData = appDataFolder();
    QVERIFY(appData.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(QDir().mkpath(appData));

    Program program;
    Offered first, second;
    CancelNextFileDialog(Press::Key, &first);
    program.save();
    CancelNextFileDialog(Press::Key, &second);
    program.save();
    QVERIFY(first.seen && second.seen);
    QCOMPARE(second.folder, QDir(appData).absolutePath());
    QCOMPARE(second.name, QString());
}

void SaveTest::nameInAMissingFolderIsRefused()
{
    Program program;
    program.record();
    const QString target = path(QStringLiteral("no-such-folder/actions.txt"));

    QString warning;
    bool dialogStayedOpen = false;
    WhenModalMatches(
        IsSaveDialog,
        [&](QWidget *w) {
            TypeName(w, target);
            AnswerNextQuestion(QDialogButtonBox::Ok, &warning);
            PressKey(w, Qt::Key_Return);
            dialogStayedOpen = w->isVisible();
            PressKey(w, Qt::Key_Escape);
        });
    program.save();

    QVERIFY(dialogStayedOpen);
    QVERIFY2(warning.contains(QStringLiteral("no-such-folder")), qPrintable(warning));
    QCOMPARE(EntriesOf(dir_.path()), QStringList());
}

void SaveTest::dialogHasTheToolkitsOwnTitleAndNoFileTypes()
{
    Program program;
    Offered offered;
    CancelNextFileDialog(Press::Button, &offered);
    program.save();
    QVERIFY(offered.seen);
    QCOMPARE(offered.objectName, QStringLiteral("saveDialog"));
    QCOMPARE(offered.title, QFileDialog::tr("Save As"));
    // No list of file types beyond the toolkit's catch-all.
    for (const QString &filter : offered.nameFilters)
        QVERIFY2(filter.endsWith(QLatin1String("(*)")), qPrintable(filter));
}

void SaveTest::failedSaveIsReportedInTheEditionsLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("message");
    QTest::newRow("armpanel") << false << QStringLiteral("保存失败：动作没有保存。");
    QTest::newRow("armpanel_en") << true << QStringLiteral("Save failed: the actions were not saved.");
}

void SaveTest::failedSaveIsReportedInTheEditionsLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, message);

    Program program(english ? Edition::English() : Edition::Chinese());
    program.record(2);
    // The name is free when the dialog closes; by the time the file is
    // written, a folder has taken it (another program, or the operator in a
    // second window). A folder cannot be replaced by a file, not even by root.
    const QString target = path(QStringLiteral("taken"));
    WhenModalMatches(
        IsSaveDialog,
        [&](QWidget *w) {
            connect(static_cast<QFileDialog *>(w), &QFileDialog::fileSelected, w, [&] {
                QVERIFY(QDir().mkpath(target));
                WriteFile(target + QStringLiteral("/inside"), "kept");
            });
            TypeName(w, target);
            PressKey(w, Qt::Key_Return);
        });
    testing::ModalCloser closer;
    program.save();

    QCOMPARE(closer.seen().size(), 1);
    const testing::SeenBox &box = closer.seen().first();
    QCOMPARE(box.caption, QStringLiteral("信息："));
    QCOMPARE(box.text, message);
    QCOMPARE(box.buttons, 1);
    QVERIFY(!box.hasIcon);
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(EntriesOf(target), QStringList{QStringLiteral("inside")});
    QCOMPARE(ContentOf(target + QStringLiteral("/inside")), QByteArrayLiteral("kept"));
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("taken")});
}

#ifdef Q_OS_UNIX
namespace {

// Bytes a child may write before the file-size limit stops it.
constexpr rlim_t kSizeLimit = 64 * 1024;

// A child run of this program: saves a large action text over `target`
// through the real dialog, with the file size limited; `ignoreSignal` says
// whether the limit makes writes fail or kills the process. It prints what
// message it saw.
int saveChild(const QString &target, bool english, bool ignoreSignal)
{
    Program program(english ? Edition::English() : Edition::Chinese());
    // Far more than the limit: the write is cut off well inside the text.
    for (int i = 0; i < 100000; ++i)
        program.panel.actionText += kDefaultLine;

    struct rlimit core {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
    struct rlimit size {kSizeLimit, kSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0)
        return 3;

    SeenMessage seen;
    ChooseInNextFileDialog(target, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    CloseNextProgramMessage(&seen);
    program.save();
    QTextStream out(stdout);
    out << "caption=" << seen.caption << "\ntext=" << seen.text << "\n";
    return seen.seen ? 0 : 4;
}

struct ChildRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray output;
};

ChildRun runSaveChild(const QString &target, bool english, bool ignoreSignal)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--save-child"), target,
                        english ? QStringLiteral("en") : QStringLiteral("zh"),
                        ignoreSignal ? QStringLiteral("ignore") : QStringLiteral("die")});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ChildRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    return run;
}

} // namespace

void SaveTest::saveBeyondTheFileSizeLimitIsReportedAndKeepsTheOldFile_data()
{
    failedSaveIsReportedInTheEditionsLanguage_data();
}

void SaveTest::saveBeyondTheFileSizeLimitIsReportedAndKeepsTheOldFile()
{
    QFETCH(bool, english);
    QFETCH(QString, message);

    const QString target = path(QStringLiteral("actions.txt"));
    const QByteArray old = kDefaultLine + QByteArrayLiteral("90,100,80,120\r\n");
    WriteFile(target, old);

    const ChildRun run = runSaveChild(target, english, true);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    const QString output = QString::fromUtf8(run.output);
    QVERIFY2(output.contains(QStringLiteral("caption=信息：\n")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("text=") + message + QLatin1Char('\n')),
             qPrintable(output));
    QCOMPARE(ContentOf(target), old);
    // The part that did get written went away with the failed save.
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("actions.txt")});
}

void SaveTest::saveKilledMidwayKeepsTheOldFile()
{
    const QString target = path(QStringLiteral("actions.txt"));
    const QByteArray old = kDefaultLine;
    WriteFile(target, old);

    // The limit ends the process in the middle of its write: the save is
    // the only write anywhere near the limit.
    const ChildRun run = runSaveChild(target, false, false);
    QVERIFY(run.crashed);
    QCOMPARE(run.exitCode, SIGXFSZ);
    QCOMPARE(ContentOf(target), old);
}

void SaveTest::saveIntoANamedPipeWritesThroughIt_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("someone reads it: the actions go through") << true;
    QTest::newRow("nobody reads it: the save fails at once") << false;
}

void SaveTest::saveIntoANamedPipeWritesThroughIt()
{
    // Like a device, a pipe must stay what it is: a new file in its place
    // would end it (and for root, a device node such as /dev/null).
    QFETCH(bool, read);
    const QString pipe = path(QStringLiteral("pipe"));
    const QByteArray pipeName = QFile::encodeName(pipe);
    QCOMPARE(mkfifo(pipeName.constData(), 0600), 0);
    const int reader = read ? ::open(pipeName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    QCOMPARE(reader >= 0, read);

    Program program;
    program.record(2);
    SeenMessage seen;
    ChooseInNextFileDialog(pipe, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    if (!read)
        CloseNextProgramMessage(&seen);
    program.save();

    struct stat info {};
    QCOMPARE(::lstat(pipeName.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("pipe")});
    if (read) {
        char got[64];
        const ssize_t n = ::read(reader, got, sizeof got);
        ::close(reader);
        QCOMPARE(QByteArray(got, int(qMax<ssize_t>(n, 0))), kDefaultLine + kDefaultLine);
    } else {
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, Edition::Chinese().saveFailed);
    }
}
#endif

int main(int argc, char **argv)
{
    const bool child = argc == 5 && qstrcmp(argv[1], "--save-child") == 0;
    // A child shares its parent's folders.
    if (!child)
        UseFreshUserFolders();
    QApplication app(argc, argv);
#ifdef Q_OS_UNIX
    if (child && qstrcmp(argv[1], "--save-child") == 0)
        return saveChild(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "en") == 0,
                         qstrcmp(argv[4], "ignore") == 0);
#endif
    SaveTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_save.moc"
