// The suite keeps out of the developer's home: every test runs with a home,
// XDG folders and a runtime folder of its own under the build folder, made
// afresh for each run, and away from the developer's session bus and
// session manager. So no run reads the developer's settings, and whatever Qt
// (the file dialog's settings), the window manager (its log and sessions) or
// a session bus client would write lands in the build folder instead.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kScript = QStringLiteral(ARMPANEL_PRIVATE_HOME_SCRIPT);
const QString kHomes = QStringLiteral(ARMPANEL_TEST_HOMES);

QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

bool inside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

// The home the account really has, whatever HOME says.
QString realHome()
{
    const passwd *account = getpwuid(getuid());
    return account ? canonical(QString::fromLocal8Bit(account->pw_dir)) : QString();
}

// This test's own private folder, as the suite gives it.
QString ownRoot() { return canonical(kHomes + QStringLiteral("/test_private_home")); }

struct Run {
    int code = -1;
    QByteArray out;
};

Run runWrapped(const QString &root, const QString &shellCommand)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {kScript, root, QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                        shellCommand});
    Run r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

} // namespace

class PrivateHomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldersArePrivate_data();
    void foldersArePrivate();
    void qtWritesIntoThePrivateFolders();
    void noSessionOfTheDeveloper();
    void eachRunStartsAfresh();
    void onlyATestHomeIsEverEmptied();
    void everyTestOfTheSuiteHasAPrivateHome();
};

void PrivateHomeTest::foldersArePrivate_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("realDefault"); // where it would be, in the real home
    const QString home = realHome();
    QTest::newRow("HOME") << "HOME" << home;
    QTest::newRow("XDG_CONFIG_HOME") << "XDG_CONFIG_HOME" << home + "/.config";
    QTest::newRow("XDG_DATA_HOME") << "XDG_DATA_HOME" << home + "/.local/share";
    QTest::newRow("XDG_CACHE_HOME") << "XDG_CACHE_HOME" << home + "/.cache";
    QTest::newRow("XDG_STATE_HOME") << "XDG_STATE_HOME" << home + "/.local/state";
    QTest::newRow("XDG_RUNTIME_DIR") << "XDG_RUNTIME_DIR" << QStringLiteral("/run/user/%1").arg(getuid());
}

void PrivateHomeTest::foldersArePrivate()
{
    QFETCH(QString, variable);
    QFETCH(QString, realDefault);
    QVERIFY(!realHome().isEmpty());
    const QString value = qEnvironmentVariable(variable.toLatin1().constData());
    QVERIFY2(!value.isEmpty(), "not set");
    const QString path = canonical(value);
    QVERIFY2(QFileInfo(path).isDir(), qPrintable(value));
    QVERIFY2(inside(path, ownRoot()) && path != ownRoot(), qPrintable(path));
    QVERIFY2(path != realHome(), qPrintable(path));
    if (variable != QLatin1String("HOME")) // the build folder itself may be in the home
        QVERIFY2(!inside(path, canonical(realDefault)), qPrintable(path));
    if (variable == QLatin1String("XDG_RUNTIME_DIR")) {
        // As Qt wants a runtime folder: the owner's alone.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QCOMPARE(QFile::permissions(path) & (others | owner), owner);
    }
}

void PrivateHomeTest::qtWritesIntoThePrivateFolders()
{
    const QString root = ownRoot();
    QVERIFY(!root.isEmpty());
    for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::GenericConfigLocation,
                          QStandardPaths::ConfigLocation, QStandardPaths::AppConfigLocation,
                          QStandardPaths::GenericDataLocation, QStandardPaths::AppDataLocation,
                          QStandardPaths::GenericCacheLocation, QStandardPaths::CacheLocation,
                          QStandardPaths::RuntimeLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        QVERIFY2(inside(QDir::cleanPath(path), root), qPrintable(path));
    }
    // The file dialog keeps its settings when it goes; they land in the
    // private configuration folder.
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/QtProject.conf";
    QVERIFY(!QFile::exists(settings)); // a fresh folder
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.reject();
    }
    QVERIFY2(QFile::exists(settings), qPrintable(settings));
}

void PrivateHomeTest::noSessionOfTheDeveloper()
{
    // No session manager to register with, and a session bus address where
    // no bus listens: nothing connects to the developer's bus, and with an
    // address set nothing starts a bus of its own either.
    QVERIFY(qEnvironmentVariableIsEmpty("SESSION_MANAGER"));
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QVERIFY2(bus.startsWith(QLatin1String("unix:path=")), qPrintable(bus));
    const QString socket = bus.mid(10);
    QVERIFY2(inside(canonical(QFileInfo(socket).path()), ownRoot()), qPrintable(bus));
    QVERIFY(!QFileInfo::exists(socket));
}

void PrivateHomeTest::eachRunStartsAfresh()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = scratch.filePath(QStringLiteral("test-homes/probe"));
    const QString folders = QStringLiteral(
        "\"$HOME\" \"$XDG_CONFIG_HOME\" \"$XDG_DATA_HOME\" \"$XDG_CACHE_HOME\" \"$XDG_STATE_HOME\" "
        "\"$XDG_RUNTIME_DIR\"");
    // A first run leaves something in every folder...
    Run first = runWrapped(root, "for d in " + folders + "; do echo x >\"$d/left-behind\" || exit 1; done");
    QVERIFY2(first.code == 0, first.out.constData());
    QVERIFY(QFile::exists(root + "/config/left-behind"));
    // ...and the next finds none of it, in folders that all exist.
    Run second = runWrapped(root, "for d in " + folders + "; do test -d \"$d\" || echo \"missing $d\"; done; "
                                  "find \"$HOME/..\" -mindepth 1 ! -type d");
    QCOMPARE(second.code, 0);
    QCOMPARE(second.out, QByteArray());
}

void PrivateHomeTest::onlyATestHomeIsEverEmptied()
{
    // A folder that is not a test's own home is refused, and kept as it is.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString keep = scratch.filePath(QStringLiteral("keep"));
    QFile file(keep);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &root : {scratch.path(), scratch.filePath(QStringLiteral("test-homes")),
                                QStringLiteral("relative/test-homes/x")}) {
        const Run run = runWrapped(root, QStringLiteral("echo ran"));
        QVERIFY2(run.code != 0, qPrintable(root));
        QVERIFY2(!run.out.contains("ran\n"), run.out.constData());
        QVERIFY(QFile::exists(keep));
    }
}

void PrivateHomeTest::everyTestOfTheSuiteHasAPrivateHome()
{
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(ARMPANEL_BUILD_DIR));
    ctest.start(QStringLiteral(ARMPANEL_CTEST), {QStringLiteral("--show-only=json-v1")});
    QVERIFY(ctest.waitForFinished(60000));
    QCOMPARE(ctest.exitCode(), 0);
    const QJsonArray tests = QJsonDocument::fromJson(ctest.readAllStandardOutput())
                                 .object()
                                 .value(QStringLiteral("tests"))
                                 .toArray();
    QSet<QString> names;
    for (const QJsonValue &entry : tests) {
        const QString name = entry[QStringLiteral("name")].toString();
        const QJsonArray command = entry[QStringLiteral("command")].toArray();
        names.insert(name);
        // Through the script, in a folder of the test's own.
        QVERIFY2(command.size() > 3, qPrintable(name));
        QVERIFY2(command.at(0).toString() == QLatin1String("/bin/sh"), qPrintable(name));
        QVERIFY2(command.at(1).toString() == kScript, qPrintable(name));
        QVERIFY2(command.at(2).toString() == kHomes + QLatin1Char('/') + name, qPrintable(name));
    }
    QVERIFY(names.contains(QStringLiteral("test_private_home")));
    QVERIFY(names.contains(QStringLiteral("test_startup")));
}

QTEST_MAIN(PrivateHomeTest)
#include "test_private_home.moc"
