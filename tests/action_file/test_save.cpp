// Save: every action recorded since start goes to the file the operator
// names in the real save dialog, replacing its whole content; a failed write
// says so and leaves the old file as it was.
#include "actions.h"
#include "dialogs.h"
#include "files.h"

#include "support/child.h"
#include "support/modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace actionfile;
using panel::Edition;
using testing::PanelRig;

namespace {

// What one record gives while the four sliders stand where they start: 13 characters and a CR LF,
// 15 bytes in all.
const QByteArray kDefaultLine = QByteArrayLiteral("80,100,80,120\r\n");

QString appDataFolder()
{
    // On Linux this location follows XDG_DATA_HOME, which the test using it checks.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

// Most tests drive a panel inside this process. The two that may need a file-size limit or another
// user start this program again as a child, because such a change holds for a whole process and
// would spoil the tests that follow.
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
    void saveKeepsWhatTheFileIs_data();
    void saveKeepsWhatTheFileIs();
    void saveThatCannotGoOnFailsAndTheProgramGoesOn_data();
    void saveThatCannotGoOnFailsAndTheProgramGoesOn();
    void saveIntoANamedPipeWritesThroughIt_data();
    void saveIntoANamedPipeWritesThroughIt();
#endif

private:
    // Shared by all tests and emptied in init, so a listing of it shows just what the present test
    // and its save have left.
    QTemporaryDir dir_;
    std::unique_ptr<ModalWatchdog> watchdog_;
    QString path(const QString &name) const { return dir_.filePath(name); }
};

void SaveTest::init()
{
    // If this fails QtTest skips the test function, and nothing is written to a path that does not
    // exist.
    QVERIFY(dir_.isValid());
    EmptyFolder(dir_.path());
    watchdog_.reset(new ModalWatchdog);
}

void SaveTest::cleanup()
{
    // Needs the watchdog alive, so it comes before the reset.
    CheckDialogsLeftNothing(*watchdog_);
    watchdog_.reset();
}

void SaveTest::savedFileHoldsExactlyTheRecordedActions_data()
{
    // Scenario 0 records nothing, 1 records twice, and 2 records three times, clears, then records
    // twice more.
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("fileExistedBefore");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("nothing recorded: an empty file") << 0 << false << QByteArray();
    QTest::newRow("nothing recorded: an existing file is emptied") << 0 << true << QByteArray();
    QTest::newRow("two records: the 30-byte file") << 1 << false << kDefaultLine + kDefaultLine;
    // Slider 1 moves by 1 before the second record, slider 2 by 2 before the third, slider 3 by 3
    // after the clear and slider 4 by 4 before the last. So 80,100,80,120 ends as 81,102,83,124.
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

    PanelRig rig(Edition::Chinese());
    if (scenario == 1)
        Record(rig, 2);
    if (scenario == 2) {
        Record(rig);
        rig.keyOnSlider(1, Qt::Key_Right, 1);
        Record(rig);
        rig.keyOnSlider(2, Qt::Key_Right, 2);
        Record(rig);
        // Clearing empties the table but not the recorded text, which is why the file has five
        // lines while the table shows two. The sliders stay where they are too.
        rig.click(Button::Clear);
        rig.keyOnSlider(3, Qt::Key_Right, 3);
        Record(rig);
        rig.keyOnSlider(4, Qt::Key_Right, 4);
        Record(rig);
        // Only the two after the clear are still in the table.
        QCOMPARE(rig.row(3), Row());
        QCOMPARE(rig.row(2), (Row{"81", "102", "83", "124"}));
    }
    // No extension is added or expected.
    const QString target = path(QStringLiteral("actions"));
    if (fileExistedBefore)
        WriteFile(target, QByteArrayLiteral("an older file\r\n"));

    // Stays empty unless the dialog asks about replacing a file, so the check below catches both a
    // missing question and a needless one.
    QString question;
    ChooseInNextFileDialog(target, Press::Key);
    if (fileExistedBefore)
        AnswerNextQuestion(QDialogButtonBox::Yes, &question);
    rig.click(Button::Save);

    QCOMPARE(question.isEmpty(), !fileExistedBefore);
    // The exact listing shows that no extension was added and that no helper file was left beside
    // the target.
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("actions")});
    QCOMPARE(ContentOf(target), expected);
    QCOMPARE(rig.program().actionText, expected); // saving changes nothing
}

void SaveTest::saveReplacesTheWholeOldFile()
{
    PanelRig rig(Edition::Chinese());
    const QString target = path(QStringLiteral("arm.txt"));
    // A longer old file: what a save does not replace would show behind it.
    WriteFile(target, QByteArray(4000, 'x'));
    Record(rig, 2);
    ChooseInNextFileDialog(target, Press::Button);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    rig.click(Button::Save);
    QCOMPARE(ContentOf(target), kDefaultLine + kDefaultLine);

    // The second save from the same program must again write all records from the first on: three
    // lines, not the old two with three more behind them.
    Record(rig);
    ChooseInNextFileDialog(target, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    rig.click(Button::Save);
    QCOMPARE(ContentOf(target), kDefaultLine + kDefaultLine + kDefaultLine);
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("arm.txt")});
}

void SaveTest::overwriteQuestionAnsweredNoKeepsTheFile()
{
    PanelRig rig(Edition::Chinese());
    Record(rig);
    const QString target = path(QStringLiteral("keep.txt"));
    WriteFile(target, QByteArrayLiteral("precious"));

    QString question;
    bool dialogStayedOpen = false;
    WhenModalMatches(
        IsSaveDialog,
        [&](QWidget *w) {
            TypeName(w, target);
            // Arranged before Return is pressed, because the question is modal and holds up that
            // key press until it is answered.
            AnswerNextQuestion(QDialogButtonBox::No, &question);
            PressKey(w, Qt::Key_Return); // returns once answered
            dialogStayedOpen = w->isVisible();
            // Answering No leads back to the save dialog, which must be closed here or the click
            // on Save would not return.
            PressKey(w, Qt::Key_Escape);
        });
    rig.click(Button::Save);

    QVERIFY2(question.contains(QStringLiteral("keep.txt")), qPrintable(question));
    QVERIFY(dialogStayedOpen);
    QCOMPARE(ContentOf(target), QByteArrayLiteral("precious"));
}

void SaveTest::cancelWritesNothingAndNextDialogOffersTheLastPath()
{
    PanelRig rig(Edition::Chinese());
    Record(rig);

    // Cancelled with a name typed: nothing is created.
    WhenModalMatches(
        IsSaveDialog,
        [this](QWidget *w) {
            TypeName(w, dir_.filePath(QStringLiteral("typed-then-cancelled")));
            PressKey(w, Qt::Key_Escape);
        });
    rig.click(Button::Save);
    QCOMPARE(EntriesOf(dir_.path()), QStringList());

    const QString target = path(QStringLiteral("chosen.txt"));
    ChooseInNextFileDialog(target, Press::Key);
    rig.click(Button::Save);
    // Kept because another record follows: if one of the cancelled dialogs below saved after all,
    // the file would gain a second line.
    const QByteArray saved = ContentOf(target);
    QCOMPARE(saved, kDefaultLine);

    Record(rig);
    // Two cancelled dialogs in a row, since cancelling one must not make the program forget the
    // last path that was really chosen.
    Offered first, second;
    CancelNextFileDialog(Press::Key, &first);
    rig.click(Button::Save);
    CancelNextFileDialog(Press::Button, &second);
    rig.click(Button::Save);
    QCOMPARE(ContentOf(target), saved);
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("chosen.txt")});
    for (const Offered &offered : {first, second}) {
        QVERIFY(offered.seen);
        QCOMPARE(offered.folder, QDir(dir_.path()).absolutePath());
        QCOMPARE(offered.name, QStringLiteral("chosen.txt"));
        QCOMPARE(offered.selected, QStringList{QDir(dir_.path()).absoluteFilePath(QStringLiteral("chosen.txt"))});
    }

    // The offered path is taken as it is.
    ChooseInNextFileDialog(target, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    rig.click(Button::Save);
    // This save includes the record made before the two cancelled dialogs.
    QCOMPARE(ContentOf(target), kDefaultLine + kDefaultLine);
}

void SaveTest::secondSaveStartsInTheApplicationDataFolder()
{
    const QString appData = appDataFolder();
    // The next step creates this folder for real, so it has to lie inside the data folder set for
    // the run.
    QVERIFY(appData.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    // The dialog can only start in a folder that exists.
    QVERIFY(QDir().mkpath(appData));

    PanelRig rig(Edition::Chinese());
    // Only the second dialog's starting folder is checked; of the first one the test asks no more
    // than that it was shown.
    Offered first, second;
    CancelNextFileDialog(Press::Key, &first);
    rig.click(Button::Save);
    CancelNextFileDialog(Press::Key, &second);
    rig.click(Button::Save);
    QVERIFY(first.seen && second.seen);
    QCOMPARE(second.folder, QDir(appData).absolutePath());
    QCOMPARE(second.name, QString());
    // No name offered: accepted at once it would name the folder itself.
    QCOMPARE(second.selected, QStringList{QDir(appData).absolutePath()});
}

void SaveTest::nameInAMissingFolderIsRefused()
{
    PanelRig rig(Edition::Chinese());
    Record(rig);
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
    rig.click(Button::Save);

    QVERIFY(dialogStayedOpen);
    QVERIFY2(warning.contains(QStringLiteral("no-such-folder")), qPrintable(warning));
    // The refused path must not have made the program create the folder either.
    QCOMPARE(EntriesOf(dir_.path()), QStringList());
}

void SaveTest::dialogHasTheToolkitsOwnTitleAndNoFileTypes()
{
    PanelRig rig(Edition::Chinese());
    Offered offered;
    CancelNextFileDialog(Press::Button, &offered);
    rig.click(Button::Save);
    QVERIFY(offered.seen);
    QCOMPARE(offered.objectName, QStringLiteral("saveDialog"));
    // Looked up in the toolkit's own translation context, so the comparison holds in whatever
    // language Qt shows its title.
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

    PanelRig rig(english);
    Record(rig, 2);
    // The name is free when the dialog closes; by the time the file is
    // written, a folder has taken it (another program, or the operator in a
    // second window). A folder cannot be replaced by a file, not even by root.
    const QString target = path(QStringLiteral("taken"));
    // The hook changes the disk inside fileSelected, after the dialog has accepted a free name and
    // before the program writes to it.
    WhenModalMatches(
        IsSaveDialog,
        [&](QWidget *w) {
            connect(static_cast<QFileDialog *>(w), &QFileDialog::fileSelected, w, [&] {
                QVERIFY(QDir().mkpath(target));
                // A file inside shows later that the folder was left alone and not emptied or made
                // anew.
                WriteFile(target + QStringLiteral("/inside"), "kept");
            });
            TypeName(w, target);
            PressKey(w, Qt::Key_Return);
        });
    testing::ModalCloser closer;
    rig.click(Button::Save);

    // Exactly one message is expected. The check also guards the first() below, which needs a list
    // that is not empty.
    QCOMPARE(closer.seen().size(), 1);
    const testing::SeenBox &box = closer.seen().first();
    // The caption is the same Chinese text in both editions; only the message follows the edition.
    QCOMPARE(box.caption, QStringLiteral("信息："));
    QCOMPARE(box.text, message);
    QCOMPARE(box.buttons, 1);
    QVERIFY(!box.hasIcon);
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(EntriesOf(target), QStringList{QStringLiteral("inside")});
    QCOMPARE(ContentOf(target + QStringLiteral("/inside")), QByteArrayLiteral("kept"));
    // A file half written beside the target before the failure would show up here.
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("taken")});
}

#ifdef Q_OS_UNIX
namespace {

// What a child run of this program does, given on its command line as
// "--child key=value ...": it records, saves to `target` through the real
// dialog, answering Yes should the dialog ask whether to replace it, and
// prints the message it then saw; then, if asked, it saves again to `after`.
struct ChildPlan {
    QString target;
    bool english = false;
    int records = 0;           // Record clicks
    int rounds = 0;            // rounds of 100 Records and a Clear, before those
    qint64 sizeLimit = 0;      // the file-size limit during the first save; 0: none
    QString after;             // saved to next, without the limit; empty: no second save
    bool unprivileged = false; // root runs the child as an ordinary user

    // The keys and the words en, zh, ordinary and same must match what parse() looks for. Each
    // pair is one argument of its own, so a path with blanks needs no quoting.
    QStringList arguments() const
    {
        return {QStringLiteral("--child"),
                QStringLiteral("target=") + target,
                QStringLiteral("edition=") + (english ? QStringLiteral("en") : QStringLiteral("zh")),
                QStringLiteral("records=%1").arg(records),
                QStringLiteral("rounds=%1").arg(rounds),
                QStringLiteral("limit=%1").arg(sizeLimit),
                QStringLiteral("after=") + after,
                QStringLiteral("user=")
                    + (unprivileged ? QStringLiteral("ordinary") : QStringLiteral("same"))};
    }

    static ChildPlan parse(int argc, char **argv)
    {
        ChildPlan plan;
        // Starts at 2, behind the program's name and --child. A key that is not given keeps its
        // default, and an unknown one is passed over.
        for (int i = 2; i < argc; ++i) {
            const QString arg = QString::fromLocal8Bit(argv[i]);
            const QString key = arg.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so a path may contain more of them:
            // target=/tmp/a=b gives the value /tmp/a=b.
            const QString value = arg.section(QLatin1Char('='), 1);
            if (key == QLatin1String("target"))
                plan.target = value;
            else if (key == QLatin1String("edition"))
                plan.english = value == QLatin1String("en");
            else if (key == QLatin1String("records"))
                plan.records = value.toInt();
            else if (key == QLatin1String("rounds"))
                plan.rounds = value.toInt();
            else if (key == QLatin1String("limit"))
                plan.sizeLimit = value.toLongLong();
            else if (key == QLatin1String("after"))
                plan.after = value;
            else if (key == QLatin1String("user"))
                plan.unprivileged = value == QLatin1String("ordinary");
        }
        return plan;
    }
};

// The user a child runs as when it must not be root: nobody, for root;
// anyone else is already an ordinary user and stays who they are.
struct User {
    uid_t uid;
    gid_t gid;
};

User ordinaryUser()
{
    if (geteuid() == 0) {
        if (const passwd *pw = getpwnam("nobody"))
            return {pw->pw_uid, pw->pw_gid};
        // Used where the user database has no entry called nobody: the ids commonly given to it.
        return {65534, 65534};
    }
    return {geteuid(), getegid()};
}

// Done before the application object exists, so all of the child runs as
// that user.
bool becomeOrdinaryUser()
{
    if (geteuid() != 0)
        return true;
    const User user = ordinaryUser();
    // The order matters: the groups go first and the user id last, because a process that is no
    // longer root may not change its groups any more. Setting the user id as root replaces the
    // real and saved ids as well, so there is no way back.
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)
        return false;
    // Asks the system once more, so that a child never goes on as root in a case that is about
    // missing rights.
    return geteuid() != 0;
}

int childMain(const ChildPlan &plan)
{
    PanelRig rig(plan.english);
    RecordRounds(rig, plan.rounds);
    Record(rig, plan.records);

    // Going over the file-size limit raises a signal whose default action ends the process with a
    // core dump. With this limit at zero such a child leaves no dump behind.
    struct rlimit core {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    struct rlimit usual {};
    if (getrlimit(RLIMIT_FSIZE, &usual) != 0)
        return 3;
    if (plan.sizeLimit > 0) {
        struct rlimit small = usual;
        // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise the
        // limit again after the first save.
        small.rlim_cur = rlim_t(plan.sizeLimit);
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 3;
    }

    SeenMessage seen;
    ChooseInNextFileDialog(plan.target, Press::Key);
    // The dialog asks about replacing only when the name is taken, so the answer is arranged only
    // then.
    if (QFileInfo::exists(plan.target))
        AnswerNextQuestion(QDialogButtonBox::Yes);
    // A write that stops moving is given up after a few seconds: the message
    // may come well after the click.
    CloseNextProgramMessage(&seen, 60000);
    rig.click(Button::Save);
    // Put back at once, so that neither the output nor the second save is written under the limit.
    if (setrlimit(RLIMIT_FSIZE, &usual) != 0)
        return 3;

    QTextStream out(stdout);
    // After a save without a message both values are empty, and the parent looks for a bare
    // "text=" line as the sign of success.
    out << "caption=" << seen.caption << "\ntext=" << seen.text << "\n";
    if (!plan.after.isEmpty()) {
        // The program went on: the next save writes everything.
        SeenMessage later;
        ChooseInNextFileDialog(plan.after, Press::Key);
        // Should the second save fail as well, its message is closed and not left to hold up the
        // child; the failure is then reported as "bad".
        CloseNextProgramMessage(&later);
        rig.click(Button::Save);
        const bool ok = !later.seen && ContentOf(plan.after) == rig.program().actionText;
        out << "after=" << (ok ? "ok" : "bad") << "\n";
    }
    // Lets the parent see that the failed save took nothing away from the recorded text.
    out << "actions=" << rig.program().actionText.size() << "\n";
    return 0;
}

struct ChildRun {
    int exitCode = -1;
    bool crashed = false;
    bool finished = false;
    QString output;

    QString what() const
    {
        // The order of these questions matters: without an end the other members hold only their
        // defaults, and after a crash exitCode is the signal's number and not an exit code.
        if (!finished)
            return QStringLiteral("the child did not finish within a minute");
        if (crashed)
            return QStringLiteral("the child was killed by signal %1").arg(exitCode);
        return QStringLiteral("exit code %1, output:\n%2").arg(exitCode).arg(output);
    }
    bool ok() const { return finished && !crashed && exitCode == 0; }
};

ChildRun runChild(const ChildPlan &plan)
{
    const testing::Ended e = testing::RunThisProgram(plan.arguments());
    ChildRun run;
    // The defaults already describe a child that did not finish.
    if (!e.finished)
        return run;
    run.finished = true;
    run.crashed = e.status == QProcess::CrashExit;
    run.exitCode = e.code;
    run.output = QString::fromUtf8(e.out);
    return run;
}

struct Stat {
    bool exists = false;
    ino_t inode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0; // permission bits only
    nlink_t links = 0;
};

Stat statOf(const QString &path)
{
    struct stat info {};
    Stat s;
    // stat() follows symbolic links, so this describes the file a link names. For a missing file
    // the result has exists false and zeros elsewhere.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return s;
    s.exists = true;
    s.inode = info.st_ino;
    s.uid = info.st_uid;
    s.gid = info.st_gid;
    // The mask drops the file type and keeps the permission bits along with the set-id and sticky
    // bits.
    s.mode = info.st_mode & 07777;
    s.links = info.st_nlink;
    return s;
}

bool changeOwner(const QString &path, uid_t uid, gid_t gid)
{
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

bool changeMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t currentUmask()
{
    // The mask can only be read by setting another one, so it is zero for a moment and then put
    // back. A file made by another thread in between would escape the mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What the file chosen for a save is.
enum class Fixture {
    WritableFileInLockedFolder,
    ReadOnlyFileInLockedFolder,
    ReadOnlyFileInOpenFolder,
    SecondName,
    OtherOwner,
    OthersWritableFile,
    UnusualMode,
    NewFile,
    SymbolicLink,
    // A name of NAME_MAX letters leaves no room to form a longer one for a temporary file beside
    // it.
    LongestName,
};

// How the save is to go: the file replaced by a new one, written in place
// (the same file, so every name of it sees the new actions), or refused.
enum class Outcome { Replaced, InPlace, Refused };

} // namespace

void SaveTest::saveKeepsWhatTheFileIs_data()
{
    // The enums travel as int, which needs no meta-type. In these rows a file is replaced when the
    // new one can have the same owner, group and mode, written in place when it cannot or when it
    // has a second name, and refused when the user may not write it.
    QTest::addColumn<int>("fixture");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<int>("outcome");

    auto row = [](const char *name, Fixture f, bool unprivileged, Outcome o) {
        QTest::newRow(name) << int(f) << unprivileged << int(o);
    };
    // Root may write regardless of permission bits, so the rows about missing rights run the child
    // as an ordinary user.
    row("a writable file in a folder the user cannot write: written in place",
        Fixture::WritableFileInLockedFolder, true, Outcome::InPlace);
    row("a read-only file in a folder the user cannot write: refused",
        Fixture::ReadOnlyFileInLockedFolder, true, Outcome::Refused);
    row("a read-only file in a writable folder: refused, not replaced",
        Fixture::ReadOnlyFileInOpenFolder, true, Outcome::Refused);
    row("a file with a second name: both names see the new actions", Fixture::SecondName, false,
        Outcome::InPlace);
    row("a file of another owner and group: replaced, both kept", Fixture::OtherOwner, false,
        Outcome::Replaced);
    row("another user's file the user may write: written in place, its owner kept",
        Fixture::OthersWritableFile, true, Outcome::InPlace);
    row("a file with an unusual mode: replaced, the mode kept", Fixture::UnusualMode, false,
        Outcome::Replaced);
    row("a new file: the usual mode", Fixture::NewFile, false, Outcome::Replaced);
    row("a symbolic link: the file it names is replaced, the link stays", Fixture::SymbolicLink, false,
        Outcome::Replaced);
    row("a name as long as the system allows: replaced", Fixture::LongestName, false, Outcome::Replaced);
}

void SaveTest::saveKeepsWhatTheFileIs()
{
    QFETCH(int, fixture);
    QFETCH(bool, unprivileged);
    QFETCH(int, outcome);
    const auto f = Fixture(fixture);
    const auto o = Outcome(outcome);
    const bool root = geteuid() == 0;
    if (!root && (f == Fixture::OtherOwner || f == Fixture::OthersWritableFile))
        QSKIP("only root can give a file to another user");

    const User user = ordinaryUser();
    const QByteArray old = QByteArrayLiteral("an older file\r\n");
    // The ordinary user must be able to reach the folder.
    QVERIFY(changeMode(dir_.path(), 0755));
    // A folder below the test's own, so that locking it or giving it away does not touch dir_
    // itself.
    const QString place = path(QStringLiteral("place"));
    QVERIFY(QDir().mkdir(place));
    // Runs after a failed check too; a folder left locked could not be emptied by an ordinary user
    // for the next test.
    auto unlock = qScopeGuard([&] { changeMode(place, 0755); });
    const QString name =
        f == Fixture::LongestName ? QString(NAME_MAX, QLatin1Char('a')) : QStringLiteral("actions.txt");
    const QString file = place + QLatin1Char('/') + name;
    const QString secondName = place + QStringLiteral("/second name");
    const QString real = place + QStringLiteral("/real.txt");
    // The names that may be there after the save. The list is compared exactly, so a leftover
    // temporary file fails the test.
    QStringList entries{name};

    if (f != Fixture::NewFile && f != Fixture::SymbolicLink)
        WriteFile(file, old);
    switch (f) {
    case Fixture::WritableFileInLockedFolder:
    case Fixture::ReadOnlyFileInLockedFolder:
        // When the tests do not run as root this user is the one running them, and the call
        // changes nothing.
        QVERIFY(changeOwner(file, user.uid, user.gid));
        QVERIFY(changeMode(file, f == Fixture::ReadOnlyFileInLockedFolder ? 0444 : 0644));
        // Locked last, once the file is in it, since an ordinary user could make nothing there
        // afterwards.
        QVERIFY(changeMode(place, 0555));
        break;
    case Fixture::ReadOnlyFileInOpenFolder:
        // Owning the folder, the user could delete the file and make a new one. The read-only mode
        // must be respected all the same.
        QVERIFY(changeOwner(place, user.uid, user.gid));
        QVERIFY(changeOwner(file, user.uid, user.gid));
        QVERIFY(changeMode(file, 0444));
        break;
    case Fixture::SecondName:
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()), 0);
        entries.append(QStringLiteral("second name"));
        break;
    case Fixture::OtherOwner:
        // Neither root nor the ordinary user is expected to have this id, so a file made anew has
        // to be given it on purpose.
        QVERIFY(changeOwner(file, 4321, 4321));
        QVERIFY(changeMode(file, 0640));
        break;
    case Fixture::OthersWritableFile:
        // The folder is the user's own, so a new file could take the old
        // one's place, but only with the user as its owner.
        QVERIFY(changeOwner(place, user.uid, user.gid));
        QVERIFY(changeMode(file, 0666));
        // If the file belonged to the user after all, this case would prove nothing about keeping
        // the owner.
        QVERIFY(statOf(file).uid != user.uid);
        break;
    case Fixture::UnusualMode:
        // An ordinary umask does not lead to this mode: 022 gives a new file 0644 and 077 gives
        // 0600. Finding 0604 afterwards means it was carried over.
        QVERIFY(changeMode(file, 0604));
        break;
    case Fixture::NewFile:
    case Fixture::LongestName:
        break;
    case Fixture::SymbolicLink:
        WriteFile(real, old);
        // The target is relative, so it is looked up in the link's own folder.
        QCOMPARE(::symlink("real.txt", QFile::encodeName(file).constData()), 0);
        entries.append(QStringLiteral("real.txt"));
        break;
    }
    entries.sort();
    // The file whose content and state are compared. For a link that is the file behind it, as the
    // link itself must not change.
    const QString written = f == Fixture::SymbolicLink ? real : file;
    const Stat before = statOf(written);

    ChildPlan plan;
    plan.target = file;
    plan.records = 2;
    plan.unprivileged = unprivileged;
    const ChildRun run = runChild(plan);
    // A refused save counts as a good run too: the child exits with 0 and reports the message it
    // saw in its output.
    QVERIFY2(run.ok(), qPrintable(run.what()));

    const Stat after = statOf(written);
    QVERIFY(after.exists);
    QCOMPARE(EntriesOf(place), entries);
    if (o == Outcome::Refused) {
        QVERIFY2(run.output.contains(QStringLiteral("text=") + Edition::Chinese().saveFailed),
                 qPrintable(run.output));
        QCOMPARE(ContentOf(written), old);
    } else {
        QVERIFY2(run.output.contains(QStringLiteral("text=\n")), qPrintable(run.output));
        QCOMPARE(ContentOf(written), kDefaultLine + kDefaultLine);
    }
    if (f == Fixture::NewFile) {
        // There is no earlier file to compare with, so the mode follows from the umask the child
        // inherits: 022 gives 0644.
        QCOMPARE(after.mode, mode_t(0666 & ~currentUmask()));
        QCOMPARE(after.uid, geteuid());
        return;
    }
    // From here on the checks hold for the three outcomes alike; a replaced file must match the
    // old one in all four.
    QCOMPARE(after.uid, before.uid);
    QCOMPARE(after.gid, before.gid);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(after.links, before.links);
    // Written in place or replaced as a whole, as the row says.
    QCOMPARE(after.inode == before.inode, o != Outcome::Replaced);
    // Had the chosen name been given a new file, this name would still show the old content.
    if (f == Fixture::SecondName)
        QCOMPARE(ContentOf(secondName), kDefaultLine + kDefaultLine);
    if (f == Fixture::SymbolicLink) {
        QFileInfo link(file);
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), QFileInfo(real).absoluteFilePath());
    }
}

namespace {

// What a save is written into that cannot go on to its end.
enum class Stop { SizeLimit, SizeLimitSecondName, PipeReaderLeaves, PipeNeverRead };

} // namespace

void SaveTest::saveThatCannotGoOnFailsAndTheProgramGoesOn_data()
{
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("english");
    QTest::newRow("file-size limit: armpanel") << int(Stop::SizeLimit) << false;
    QTest::newRow("file-size limit: armpanel_en") << int(Stop::SizeLimit) << true;
    // Per the table above, a file with a second name is written in place. Its old content is then
    // at risk during the write and has to be there again after the failure.
    QTest::newRow("file-size limit on a file with a second name") << int(Stop::SizeLimitSecondName) << false;
    QTest::newRow("named pipe whose reader goes away") << int(Stop::PipeReaderLeaves) << true;
    QTest::newRow("named pipe whose reader never reads") << int(Stop::PipeNeverRead) << false;
}

void SaveTest::saveThatCannotGoOnFailsAndTheProgramGoesOn()
{
    QFETCH(int, stop);
    QFETCH(bool, english);
    const auto s = Stop(stop);
    const bool pipe = s == Stop::PipeReaderLeaves || s == Stop::PipeNeverRead;

    // Default positions throughout: every recorded line is the same.
    constexpr int kRounds = 100;
    // 10000 lines of 15 bytes make 150000 bytes, well over both the 64 KiB limit and the usual
    // size of a Linux pipe.
    const QByteArray recorded = kDefaultLine.repeated(kRounds * 100);
    const QByteArray old = kDefaultLine + QByteArrayLiteral("90,100,80,120\r\n");
    const QString target = path(pipe ? QStringLiteral("pipe") : QStringLiteral("actions.txt"));
    const QString secondName = path(QStringLiteral("second name"));
    const QByteArray targetName = QFile::encodeName(target);
    // after.txt comes from the child's second save; anything else beyond the target is a leftover.
    QStringList entries{QStringLiteral("after.txt"), QFileInfo(target).fileName()};

    int reader = -1;
    if (pipe) {
        QCOMPARE(mkfifo(targetName.constData(), 0600), 0);
        // Without O_NONBLOCK this open would wait for a writer. O_CLOEXEC keeps the child from
        // inheriting the read end; with a copy of its own the pipe would still have a reader after
        // this one is closed, and the write would not fail.
        reader = ::open(targetName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
#ifdef Q_OS_LINUX
        // More than the pipe holds, so the writer must wait for the reader.
        QVERIFY(recorded.size() > ::fcntl(reader, F_GETPIPE_SZ));
#endif
    } else {
        WriteFile(target, old);
        if (s == Stop::SizeLimitSecondName) {
            QCOMPARE(::link(targetName.constData(), QFile::encodeName(secondName).constData()), 0);
            entries.append(QStringLiteral("second name"));
        }
    }
    entries.sort();
    // Captures by reference, because the thread below closes the descriptor itself and then sets
    // it to -1 so that it is not closed twice.
    auto closeReader = qScopeGuard([&] {
        if (reader >= 0)
            ::close(reader);
    });

    // A reader that takes the first few bytes and goes away.
    constexpr int kTaken = 4096;
    QByteArray taken;
    std::thread leaving;
    if (s == Stop::PipeReaderLeaves) {
        leaving = std::thread([&] {
            char buffer[kTaken];
            while (taken.size() < kTaken) {
                // Waits for the child to start writing. If a minute passes without data the thread
                // gives up, so the join below cannot hang.
                pollfd p{reader, POLLIN, 0};
                if (::poll(&p, 1, 60000) <= 0)
                    break;
                // Asks only for what is still missing, so exactly 4096 bytes are taken when enough
                // arrive.
                const ssize_t n = ::read(reader, buffer, size_t(kTaken - taken.size()));
                if (n > 0)
                    taken.append(buffer, int(n));
                else if (n == 0 || errno != EAGAIN)
                    break;
            }
            ::close(reader);
            reader = -1;
        });
    }

    ChildPlan plan;
    plan.target = target;
    plan.english = english;
    plan.rounds = kRounds;
    // The write has to stop after 65536 of the 150000 bytes, in the middle of the data. A pipe
    // needs no limit, as its reader does the stopping.
    plan.sizeLimit = pipe ? 0 : 64 * 1024;
    plan.after = path(QStringLiteral("after.txt"));
    const ChildRun run = runChild(plan);
    // Joined before the first check that follows: a failed check returns, and destroying a thread
    // that was not joined ends the whole program. After the join taken may be read without a lock.
    if (leaving.joinable())
        leaving.join();

    QVERIFY2(run.ok(), qPrintable(run.what()));
    const QString message = (english ? Edition::English() : Edition::Chinese()).saveFailed;
    QVERIFY2(run.output.contains(QStringLiteral("caption=信息：\n")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("text=") + message + QLatin1Char('\n')),
             qPrintable(run.output));
    // All 150000 bytes must still be in the program after the failed save.
    QVERIFY2(run.output.contains(QStringLiteral("actions=%1\n").arg(recorded.size())),
             qPrintable(run.output));
    // The program went on, with every action it had: a later save wrote them all.
    QVERIFY2(run.output.contains(QStringLiteral("after=ok\n")), qPrintable(run.output));
    QCOMPARE(EntriesOf(dir_.path()), entries);
    if (pipe) {
        struct stat info {};
        // lstat() looks at the entry itself, so a link put in the pipe's place would not pass for
        // one.
        QCOMPARE(::lstat(targetName.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        if (s == Stop::PipeReaderLeaves)
            QCOMPARE(taken, recorded.left(kTaken));
    } else {
        // Not a shortened file and not the first 64 KiB of the new one: both old lines must be
        // there.
        QCOMPARE(ContentOf(target), old);
        if (s == Stop::SizeLimitSecondName)
            QCOMPARE(ContentOf(secondName), old);
    }
}

namespace {

// Who reads a named pipe that a save writes into.
enum class PipeReader { AfterTheSave, SlowButSteady, Nobody };

} // namespace

void SaveTest::saveIntoANamedPipeWritesThroughIt_data()
{
    QTest::addColumn<int>("reader");
    QTest::newRow("someone reads it: the actions go through") << int(PipeReader::AfterTheSave);
    QTest::newRow("a slow but steady reader: it gets them all") << int(PipeReader::SlowButSteady);
    QTest::newRow("nobody reads it: the save fails at once") << int(PipeReader::Nobody);
}

void SaveTest::saveIntoANamedPipeWritesThroughIt()
{
    // Like a device, a pipe must stay what it is: a new file in its place
    // would end it (and for root, a device node such as /dev/null).
    QFETCH(int, reader);
    const auto who = PipeReader(reader);
    const QString pipe = path(QStringLiteral("pipe"));
    const QByteArray pipeName = QFile::encodeName(pipe);
    QCOMPARE(mkfifo(pipeName.constData(), 0600), 0);
    // Opened before the save, so that the program finds a reader when it opens the pipe for
    // writing. With Nobody no read end exists at all.
    const int fd =
        who == PipeReader::Nobody ? -1 : ::open(pipeName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QCOMPARE(fd >= 0, who != PipeReader::Nobody);
    auto closeFd = qScopeGuard([fd] {
        if (fd >= 0)
            ::close(fd);
    });

    PanelRig rig(Edition::Chinese());
    if (who == PipeReader::SlowButSteady) {
        RecordRounds(rig, 100); // far more than the pipe holds
#ifdef Q_OS_LINUX
        // A small pipe, so the writer keeps waiting on the reader throughout.
        QVERIFY(::fcntl(fd, F_SETPIPE_SZ, 4096) >= 0);
#endif
    } else {
        // Two lines are 30 bytes and fit into the pipe, so the save can finish before anyone reads
        // them.
        Record(rig, 2);
    }

    // Reads a little at a time, with pauses, until the writer is done: far
    // longer in all than a writer may wait on a reader that stopped, but
    // never stopping for long.
    QByteArray got;
    std::thread slow;
    if (who == PipeReader::SlowButSteady) {
        // Started before the click, because the click keeps this thread busy until the save is
        // over. Nothing between here and the join may return early.
        slow = std::thread([&] {
            char buffer[4096];
            while (true) {
                pollfd p{fd, POLLIN, 0};
                // Gives up after a minute without data, so a save that never writes or never
                // closes the pipe cannot hang the test.
                if (::poll(&p, 1, 60000) <= 0)
                    return;
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN))
                    return; // the writer closed its end
                if (n > 0)
                    got.append(buffer, int(n));
                // At most 4096 of the 150000 bytes are taken each time, so at least 37 reads with
                // a quarter of a second after each: more than nine seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
    }

    SeenMessage seen;
    ChooseInNextFileDialog(pipe, Press::Key);
    AnswerNextQuestion(QDialogButtonBox::Yes);
    // In the other two cases no message is due, so none is arranged for.
    if (who == PipeReader::Nobody)
        CloseNextProgramMessage(&seen);
    rig.click(Button::Save);
    // From here on got belongs to this thread alone.
    if (slow.joinable())
        slow.join();

    struct stat info {};
    QCOMPARE(::lstat(pipeName.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(EntriesOf(dir_.path()), QStringList{QStringLiteral("pipe")});
    switch (who) {
    case PipeReader::AfterTheSave: {
        char buffer[64];
        // The data outlives the writer's close because this read end has been open all the time.
        // The buffer is larger than the 30 bytes expected, so surplus bytes would show.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A failed read returns -1, which is taken as 0 so that the comparison fails on an empty
        // array and not on a negative length.
        QCOMPARE(QByteArray(buffer, int(qMax<ssize_t>(n, 0))), kDefaultLine + kDefaultLine);
        break;
    }
    case PipeReader::SlowButSteady:
        // The sizes come first, so a short transfer is reported by its numbers; the content is
        // then compared without printing it.
        QCOMPARE(got.size(), rig.program().actionText.size());
        QVERIFY(got == rig.program().actionText);
        break;
    case PipeReader::Nobody:
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, Edition::Chinese().saveFailed);
        break;
    }
}
#endif

int main(int argc, char **argv)
{
    // The number of arguments is checked first, since a plain run has no argv[1].
    const bool child = argc >= 2 && qstrcmp(argv[1], "--child") == 0;
#ifdef Q_OS_UNIX
    ChildPlan plan;
    if (child) {
        plan = ChildPlan::parse(argc, argv);
        // A child that cannot give up root must not run at all, as its result would be taken for
        // an ordinary user's. The exit code 5 tells this apart from the 3 returned when a limit
        // cannot be read or set.
        if (plan.unprivileged && !becomeOrdinaryUser())
            return 5;
    }
#endif
    // A child shares its parent's folders.
    if (!child)
        UseFreshUserFolders();
    QApplication app(argc, argv);
#ifdef Q_OS_UNIX
    // Leaves before the tests are reached; a child that ran them would start children of its own.
    if (child)
        return childMain(plan);
#endif
    SaveTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_save.moc"
