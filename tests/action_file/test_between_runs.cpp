// A second run of the program starts exactly as the first: the save dialog
// and the import browser open the same way in every run, whatever the
// operator changed in them before, and the program leaves no settings file
// behind, nor reads one that another Qt program keeps.
//
// Each run is a child process that lives the program's whole life the way
// main() does (runtime, ProgramStart, the message loop, Shutdown), with a
// private home and configuration folder that the runs of one test share. The
// child drives the real dialogs and reports what each showed when it came up.
#include "dialogs.h"
#include "files.h"

#include "panel/panel.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "support/child.h"
#include "support/rig.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <cstring>

using namespace actionfile;
using testing::Button;
using testing::PanelRig;

namespace {

QString viewName(QFileDialog::ViewMode mode)
{
    return mode == QFileDialog::Detail ? QStringLiteral("Detail") : QStringLiteral("List");
}

// What a file dialog showed when it came up, one "key=value" line each.
QStringList describeDialog(const QString &prefix, QFileDialog *dialog)
{
    QStringList sidebar;
    for (const QUrl &url : dialog->sidebarUrls())
        sidebar.append(url.toString());
    QStringList lines{
        QStringLiteral("view=") + viewName(dialog->viewMode()),
        QStringLiteral("folder=") + dialog->directory().absolutePath(),
        QStringLiteral("history=") + dialog->history().join(QLatin1Char('|')),
        QStringLiteral("sidebar=") + sidebar.join(QLatin1Char('|')),
        QStringLiteral("name=") + (NameField(dialog) ? NameField(dialog)->text() : QString()),
        QStringLiteral("selected=") + dialog->selectedFiles().join(QLatin1Char('|')),
        // Everything the toolkit keeps of a dialog: splitter, sidebar,
        // history, folder, column header and view.
        QStringLiteral("state=") + QString::fromLatin1(dialog->saveState().toHex()),
    };
    for (QString &line : lines)
        line.prepend(prefix + QLatin1Char('.'));
    return lines;
}

// Switches a file dialog to the other view with its own tool button, found
// as the operator finds it, by the name it shows; the view it ends in.
QString switchView(QFileDialog *dialog)
{
    const bool toList = dialog->viewMode() == QFileDialog::Detail;
    const QString name = toList ? QFileDialog::tr("List View") : QFileDialog::tr("Detail View");
    for (QToolButton *button : dialog->findChildren<QToolButton *>()) {
        if (button->accessibleName() == name) {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
    }
    return viewName(dialog->viewMode());
}

// The child's side: one run of the program. The operator opens the save
// dialog, switches its view and saves into `target`; then opens the import
// browser and cancels it; then closes the window.
int runProgram(int argc, char **argv, bool english, const QString &target)
{
    platform::Runtime runtime(argc, argv);
    PanelRig rig(PanelRig::EditionOf(english), PanelRig::LeftToProgramStart{});
    QStringList report;
    ModalWatchdog watchdog;

    QTimer::singleShot(0, qApp, [&] {
        rig.click(Button::Record); // one action to save

        WhenModalMatches(IsSaveDialog, [&](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            report += describeDialog(QStringLiteral("save"), dialog);
            report.append(QStringLiteral("save.switchedTo=") + switchView(dialog));
            TypeName(dialog, target);
            PressKey(dialog, Qt::Key_Return);
        });
        rig.click(Button::Save);

        WhenModalMatches(IsImportBrowser, [&](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            report += describeDialog(QStringLiteral("import"), dialog);
            PressKey(dialog, Qt::Key_Escape);
        });
        rig.click(Button::Import);

        rig.window()->close();
    });

    const int code = rig.program().ProgramStart();
    platform::Runtime::Shutdown();
    report.append(QStringLiteral("saved=") +
                  QString::fromLatin1(ContentOf(target).toPercentEncoding()));
    report.append(QStringLiteral("dialogsLeftOpen=") + watchdog.left().join(QLatin1Char('|')));
    QTextStream out(stdout);
    for (const QString &line : report)
        out << line << '\n';
    return code;
}

struct Run {
    bool finished = false;
    int exitCode = -1;
    QMap<QString, QString> seen;
    QByteArray output;
};

// A private home for the runs of one test, with the configuration folder
// either named by XDG_CONFIG_HOME or left to its place in the home.
struct UserFolders {
    QTemporaryDir root;
    bool configNamed = true;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString config() const
    {
        return configNamed ? root.filePath(QStringLiteral("config"))
                           : home() + QStringLiteral("/.config");
    }
    QString saves() const { return root.filePath(QStringLiteral("saves")); }
};

Run runOnce(const UserFolders &folders, bool english, const QString &target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_CONFIG_DIRS", "QT_LOGGING_CONF"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), folders.home());
    if (folders.configNamed)
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.config());

    const testing::Ended e = testing::RunThisProgram(
        {QStringLiteral("--run"), english ? QStringLiteral("en") : QStringLiteral("zh"), target}, env);
    Run run;
    run.finished = e.finished;
    if (!run.finished)
        return run;
    run.exitCode = e.status == QProcess::NormalExit ? e.code : -1;
    run.output = e.out;
    for (const QByteArray &line : run.output.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            run.seen.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return run;
}

// Every file below a folder (hidden ones too), relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// What another Qt program of the same user keeps of its file dialogs, in the
// toolkit's shared settings file.
QByteArray writeOtherProgramsSettings(const QString &configFolder, const QString &elsewhere)
{
    const QString path = configFolder + QStringLiteral("/QtProject.conf");
    {
        QSettings other(path, QSettings::IniFormat);
        other.beginGroup(QStringLiteral("FileDialog"));
        const QString url = QUrl::fromLocalFile(elsewhere).toString();
        other.setValue(QStringLiteral("history"), QStringList{url});
        other.setValue(QStringLiteral("lastVisited"), url);
        other.setValue(QStringLiteral("shortcuts"), QStringList{url});
        other.setValue(QStringLiteral("sidebarWidth"), 250);
        other.setValue(QStringLiteral("viewMode"), QStringLiteral("List"));
        other.setValue(QStringLiteral("qtVersion"), QStringLiteral(QT_VERSION_STR));
        other.endGroup();
        other.sync();
    }
    return ContentOf(path);
}

} // namespace

class BetweenRunsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondRunOpensTheDialogsAsTheFirst_data();
    void secondRunOpensTheDialogsAsTheFirst();
};

void BetweenRunsTest::secondRunOpensTheDialogsAsTheFirst_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("configNamed"); // XDG_CONFIG_HOME set, or the home's .config
    QTest::addColumn<bool>("otherProgram"); // another Qt program's dialog settings are there
    QTest::newRow("armpanel") << false << true << false;
    QTest::newRow("armpanel_en") << true << true << false;
    QTest::newRow("armpanel, another Qt program's settings in ~/.config") << false << false << true;
    QTest::newRow("armpanel_en, another Qt program's settings in XDG_CONFIG_HOME")
        << true << true << true;
}

void BetweenRunsTest::secondRunOpensTheDialogsAsTheFirst()
{
    QFETCH(bool, english);
    QFETCH(bool, configNamed);
    QFETCH(bool, otherProgram);
#ifdef Q_OS_DARWIN
    QSKIP("the toolkit keeps its settings in the preferences system there");
#endif

    UserFolders folders;
    QVERIFY(folders.root.isValid());
    folders.configNamed = configNamed;
    for (const QString &folder : {folders.home(), folders.config(), folders.saves()})
        QVERIFY(QDir().mkpath(folder));
    const QString elsewhere = folders.root.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));

    const Run first = runOnce(folders, english, folders.saves() + QStringLiteral("/first.txt"));
    QVERIFY2(first.finished, "the first run did not end");
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.seen.contains(QStringLiteral("save.view")), first.output.constData());
    QVERIFY2(first.seen.contains(QStringLiteral("import.view")), first.output.constData());
    QCOMPARE(first.seen.value(QStringLiteral("dialogsLeftOpen")), QString());
    QCOMPARE(first.seen.value(QStringLiteral("saved")),
             QStringLiteral("80%2C100%2C80%2C120%0D%0A"));
    // The operator did change the save dialog's view.
    QVERIFY(first.seen.value(QStringLiteral("save.switchedTo")) !=
            first.seen.value(QStringLiteral("save.view")));
    QCOMPARE(filesBelow(folders.home()), QStringList());
    QCOMPARE(filesBelow(folders.config()), QStringList());

    QByteArray others;
    if (otherProgram) {
        others = writeOtherProgramsSettings(folders.config(), elsewhere);
        QVERIFY(others.contains("viewMode"));
    }

    const Run second = runOnce(folders, english, folders.saves() + QStringLiteral("/second.txt"));
    QVERIFY2(second.finished, "the second run did not end");
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.seen.value(QStringLiteral("dialogsLeftOpen")), QString());
    QCOMPARE(second.seen.value(QStringLiteral("saved")), first.seen.value(QStringLiteral("saved")));
    // Each dialog came up exactly as it did in the first run: its view, its
    // folder, its history, its sidebar, its name field, all it keeps.
    for (auto it = first.seen.cbegin(); it != first.seen.cend(); ++it) {
        if (it.key() == QLatin1String("saved"))
            continue;
        QVERIFY2(second.seen.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(it.key() + QLatin1Char('=') + second.seen.value(it.key()),
                 it.key() + QLatin1Char('=') + it.value());
    }
    // Nothing of the other program's choices reached the dialogs.
    for (const QString &key : second.seen.keys())
        QVERIFY2(!second.seen.value(key).contains(elsewhere), qPrintable(key));

    // No run left a file in the home or the configuration folder; the other
    // program's settings are as it left them.
    const QStringList expected =
        otherProgram ? QStringList{QStringLiteral("QtProject.conf")} : QStringList();
    QCOMPARE(filesBelow(folders.config()), expected);
    if (otherProgram)
        QCOMPARE(ContentOf(folders.config() + QStringLiteral("/QtProject.conf")), others);
    QStringList inHome = filesBelow(folders.home());
    if (otherProgram && !configNamed)
        QCOMPARE(inHome, QStringList{QStringLiteral(".config/QtProject.conf")});
    else
        QCOMPARE(inHome, QStringList());
    QCOMPARE(filesBelow(folders.saves()),
             (QStringList{QStringLiteral("first.txt"), QStringLiteral("second.txt")}));
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return runProgram(argc, argv, std::strcmp(argv[2], "en") == 0,
                          QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    BetweenRunsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_between_runs.moc"
