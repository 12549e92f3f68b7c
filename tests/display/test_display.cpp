// Both programs on a real X display: each test starts its own Xvfb (on a
// display number the server picks, so parallel runs never meet), starts the
// built program there and looks at it and drives it from outside, with the
// same tools a person would use: xdotool, xwininfo, xprop and import.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const QString kTitleZh = QStringLiteral("四自由度机械手控制软件           Designed By Korvanta         V03");
const QString kTitleEn = QStringLiteral("Robotic arm controller           Designed By Korvanta         V02");
constexpr int kOuterWidth = 985;
constexpr int kOuterHeight = 665;
constexpr int kPatienceMs = 20000; // for the server, the program and its window to come up

QString programPath(bool english)
{
    return QString::fromUtf8(english ? ARMPANEL_EN_PATH : ARMPANEL_PATH);
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// One X server of our own, stopped when the object goes.
class XServer {
public:
    XServer(int width, int height, bool withWindowManager)
    {
        if (!dir_.isValid())
            return;
        const QString numberFile = dir_.filePath(QStringLiteral("display"));
        // Xvfb writes the number of the display it found free to fd 3.
        server_.setProgram(QStringLiteral("/bin/sh"));
        server_.setArguments({QStringLiteral("-c"),
                              QStringLiteral("exec Xvfb -displayfd 3 -screen 0 %1x%2x24 -nolisten "
                                             "tcp -noreset 3>\"$1\"")
                                  .arg(width)
                                  .arg(height),
                              QStringLiteral("sh"), numberFile});
        // While it looks for a free display the server complains about
        // every one in use; that goes to a log, shown only if it fails.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(dir_.filePath(QStringLiteral("xvfb.log")));
        server_.start();
        if (!server_.waitForStarted())
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kPatienceMs && server_.state() == QProcess::Running) {
            QFile f(numberFile);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                if (text.endsWith('\n')) {
                    display_ = QStringLiteral(":") + QString::fromLatin1(text.trimmed());
                    break;
                }
            }
            QThread::msleep(20);
        }
        if (display_.isEmpty()) {
            QFile log(dir_.filePath(QStringLiteral("xvfb.log")));
            if (log.open(QIODevice::ReadOnly))
                qWarning("Xvfb: %s", log.readAll().right(2000).constData());
            return;
        }
        if (!withWindowManager)
            return;
        wm_.setProgram(tool("openbox"));
        wm_.setProcessEnvironment(environment());
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.setStandardErrorFile(QProcess::nullDevice());
        wm_.start();
        // The window manager is in charge once it has put its check window
        // on the root window.
        clock.restart();
        while (clock.elapsed() < kPatienceMs &&
               !run({tool("xprop"), "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
            QThread::msleep(50);
    }

    ~XServer()
    {
        for (QProcess *p : {&wm_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }

    bool ok() const { return !display_.isEmpty(); }
    QString display() const { return display_; }
    QString folder() const { return dir_.path(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        return env;
    }

    // Runs a tool against this display and returns what it printed.
    QString run(const QStringList &command) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(kPatienceMs))
            p.kill();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
    QProcess wm_;
    QString display_;
};

struct Outer {
    QRect client; // on the screen
    QRect frame;  // client plus what the window manager draws around it
};

// One running program and its top-level window.
class Program {
public:
    Program(const XServer &x, bool english, const QStringList &arguments = {}) : x_(x)
    {
        process_.setProcessEnvironment(x.environment());
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(programPath(english), arguments);
        process_.waitForStarted();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kPatienceMs && process_.state() == QProcess::Running) {
            const QString found = x.run({tool("xdotool"), "search", "--onlyvisible", "--pid",
                                         QString::number(process_.processId())})
                                      .trimmed();
            if (!found.isEmpty()) {
                window_ = found.split('\n').last().trimmed();
                break;
            }
            QThread::msleep(50);
        }
    }

    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool ok() const { return !window_.isEmpty(); }
    QString window() const { return window_; }
    QProcess &process() { return process_; }
    bool running() const { return process_.state() == QProcess::Running; }

    QString title() const { return x_.run({tool("xdotool"), "getwindowname", window_}).trimmed(); }

    QString property(const char *name) const
    {
        return x_.run({tool("xprop"), "-id", window_, QString::fromLatin1(name)});
    }

    Outer outer() const
    {
        const QString info = x_.run({tool("xwininfo"), "-id", window_});
        auto field = [&](const char *label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        Outer o;
        o.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                         field("Width"), field("Height"));
        // left, right, top, bottom; absent without a window manager.
        const QRegularExpression extents(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
        const QRegularExpressionMatch m = extents.match(property("_NET_FRAME_EXTENTS"));
        const QMargins frame = m.hasMatch()
            ? QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
                       m.captured(4).toInt())
            : QMargins();
        o.frame = o.client.marginsAdded(frame);
        return o;
    }

    // The outer rectangle once the window system has done placing it.
    Outer settled(const QSize &wanted) const
    {
        QElapsedTimer clock;
        clock.start();
        Outer o = outer();
        while (clock.elapsed() < kPatienceMs && o.frame.size() != wanted) {
            QThread::msleep(50);
            o = outer();
        }
        QThread::msleep(200); // a last move may follow the last resize
        return outer();
    }

    // Clicks at a point of the client area, as the operator would.
    void click(QPoint at) const
    {
        const QPoint p = outer().client.topLeft() + at;
        x_.run({tool("xdotool"), "mousemove", "--sync", QString::number(p.x()),
                QString::number(p.y()), "click", "1"});
    }

    void key(const char *name) const { x_.run({tool("xdotool"), "key", QString::fromLatin1(name)}); }

    bool exitsWithin(int ms) { return process_.waitForFinished(ms); }

private:
    const XServer &x_;
    QProcess process_;
    QString window_;
};

// The edition's title, the outer size and the centred place; the window's
// rectangles come back in `placed`.
void checkTitleSizeAndPlace(const Program &program, bool english, QSize screen, Outer *placed)
{
    QCOMPARE(program.title(), english ? kTitleEn : kTitleZh);
    const Outer o = program.settled(QSize(kOuterWidth, kOuterHeight));
    *placed = o;
    QCOMPARE(o.frame.size(), QSize(kOuterWidth, kOuterHeight));
    // Truncated toward zero, also where it comes out negative.
    QCOMPARE(o.frame.topLeft(), QPoint((screen.width() - kOuterWidth) / 2,
                                       (screen.height() - kOuterHeight) / 2));
}

// The window as it is on the screen, frame included, taken into the
// server's own folder.
QImage screenshot(const XServer &x, const Outer &o, const QString &name)
{
    const QString file = x.folder() + QLatin1Char('/') + name;
    x.run({tool("import"), "-window", "root", "-crop",
           QStringLiteral("%1x%2+%3+%4")
               .arg(o.frame.width())
               .arg(o.frame.height())
               .arg(o.frame.x())
               .arg(o.frame.y()),
           "+repage", file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QString artifactDir()
{
    const QString dir = QString::fromUtf8(ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class DisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowOnABareServer_data();
    void windowOnABareServer();
    void escClosesFromAControl_data();
    void escClosesFromAControl();
    void windowUnderAWindowManager_data();
    void windowUnderAWindowManager();
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();

private:
    // Each edition's window and icon, started without arguments.
    QImage reference_[2];
    QString referenceIcon_[2];
};

void DisplayTest::initTestCase()
{
    for (const char *name : {"Xvfb", "xdotool", "xwininfo", "xprop", "import"})
        QVERIFY2(!tool(name).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps.sh test")
                                .arg(QString::fromLatin1(name))));
    for (bool english : {false, true})
        QVERIFY2(QFile::exists(programPath(english)), qPrintable(programPath(english)));
}

void DisplayTest::windowOnABareServer_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("armpanel") << false << QSize(1280, 1024) << "armpanel.png";
    QTest::newRow("armpanel_en") << true << QSize(1280, 1024) << "armpanel_en.png";
    // Smaller than the window: the place comes out negative, truncated
    // toward zero (-92.5 gives -92).
    QTest::newRow("armpanel on 800x600") << false << QSize(800, 600) << "";
}

void DisplayTest::windowOnABareServer()
{
    QFETCH(bool, english);
    QFETCH(QSize, screen);
    QFETCH(QString, screenshot);
    XServer x(screen.width(), screen.height(), false);
    QVERIFY2(x.ok(), "Xvfb did not start");
    Program program(x, english);
    QVERIFY2(program.ok(), "the program's window did not appear");

    // No window manager, so no frame: the client area is the outer size.
    Outer o;
    checkTitleSizeAndPlace(program, english, screen, &o);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(o.client, o.frame);

    // A fixed frame: smallest and largest size are the same.
    const QString hints = program.property("WM_NORMAL_HINTS");
    QVERIFY2(hints.contains(QStringLiteral("minimum size: 985 by 665")), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: 985 by 665")), qPrintable(hints));
    // An ordinary window with its own taskbar entry, not kept on top.
    QVERIFY(program.property("_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_NORMAL"));
    const QString state = program.property("_NET_WM_STATE");
    QVERIFY2(!state.contains("SKIP_TASKBAR") && !state.contains("ABOVE"), qPrintable(state));
    QVERIFY(!program.property("_NET_WM_ICON").contains("not found"));

    if (!screenshot.isEmpty()) {
        // Taken into the server's own folder and checked there, then kept
        // as the test's artifact.
        const QImage shot = ::screenshot(x, o, screenshot);
        QCOMPARE(shot.size(), QSize(kOuterWidth, kOuterHeight));
        // White between the table and the status bar; drawn controls elsewhere.
        QCOMPARE(shot.pixelColor(700, 620), QColor(Qt::white));
        int dark = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int px = 0; px < shot.width(); px += 3)
                dark += qGray(shot.pixel(px, y)) < 100;
        QVERIFY2(dark > 500, "the screenshot shows hardly anything drawn");
        const QString kept = artifactDir() + QLatin1Char('/') + screenshot;
        QFile::remove(kept);
        shot.save(kept);
    }
}

void DisplayTest::escClosesFromAControl_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QPoint>("at"); // a point of the control in the client area
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        QTest::addRow("%s slider", edition) << english << QPoint(77 + 100, 169 + 24);
        QTest::addRow("%s limit box", edition) << english << QPoint(78 + 12, 214 + 8);
        QTest::addRow("%s port list", edition) << english << QPoint(56 + 30, 46 + 10);
        QTest::addRow("%s table", edition) << english << QPoint(458 + 2 + 100 + 50, 75 + 2 + 24 + 12);
    }
}

void DisplayTest::escClosesFromAControl()
{
    QFETCH(bool, english);
    QFETCH(QPoint, at);
    XServer x(1280, 1024, false);
    QVERIFY2(x.ok(), "Xvfb did not start");
    Program program(x, english);
    QVERIFY2(program.ok(), "the program's window did not appear");
    program.settled(QSize(kOuterWidth, kOuterHeight));

    program.click(at); // the control takes the focus
    QVERIFY(!program.exitsWithin(300));
    QVERIFY(program.running());

    program.key("Escape");
    QVERIFY2(program.exitsWithin(kPatienceMs), "Esc did not end the program");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

void DisplayTest::windowUnderAWindowManager_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void DisplayTest::windowUnderAWindowManager()
{
    QFETCH(bool, english);
    if (tool("openbox").isEmpty())
        QSKIP("openbox is not installed (scripts/install-deps.sh test installs it)");
    XServer x(1280, 1024, true);
    QVERIFY2(x.ok(), "Xvfb did not start");
    Program program(x, english);
    QVERIFY2(program.ok(), "the program's window did not appear");

    // The outer size counts the frame and title bar the window manager adds:
    // the client area is smaller by them.
    Outer o;
    checkTitleSizeAndPlace(program, english, QSize(1280, 1024), &o);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(o.client.height() < kOuterHeight, "no title bar was added");
    // The window manager offers neither resizing nor maximizing.
    const QString actions = program.property("_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
    QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), qPrintable(actions));
    QVERIFY2(!actions.contains("_NET_WM_ACTION_RESIZE"), qPrintable(actions));
    QVERIFY2(!actions.contains("MAXIMIZE"), qPrintable(actions));

    program.click(QPoint(77 + 100, 169 + 24));
    program.key("Escape");
    QVERIFY2(program.exitsWithin(kPatienceMs), "Esc did not end the program");
    QCOMPARE(program.process().exitCode(), 0);
}

void DisplayTest::argumentsChangeNothing_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("arguments");
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        // Right to left: the sliders would run the other way round.
        QTest::addRow("%s -reverse", edition) << english << QStringList{"-reverse"};
        QTest::addRow("%s -platform", edition) << english << QStringList{"-platform", "offscreen"};
        QTest::addRow("%s -display", edition) << english << QStringList{"-display", ":4999"};
        QTest::addRow("%s -style", edition) << english << QStringList{"-style", "Windows"};
        QTest::addRow("%s -stylesheet", edition) << english << QStringList{"-stylesheet", "@red.qss"};
        QTest::addRow("%s -qwindowtitle", edition) << english << QStringList{"-qwindowtitle", "Other"};
        QTest::addRow("%s -qwindowgeometry", edition)
            << english << QStringList{"-qwindowgeometry", "400x300+5+5"};
        QTest::addRow("%s -qwindowicon", edition) << english << QStringList{"-qwindowicon", "@red.png"};
        QTest::addRow("%s a file name", edition) << english << QStringList{"@actions.txt"};
    }
}

void DisplayTest::argumentsChangeNothing()
{
    QFETCH(bool, english);
    QFETCH(QStringList, arguments);
    XServer x(1280, 1024, false);
    QVERIFY2(x.ok(), "Xvfb did not start");
    QImage &reference = reference_[english];
    if (reference.isNull()) {
        Program plain(x, english);
        QVERIFY2(plain.ok(), "the program's window did not appear");
        reference = screenshot(x, plain.settled(QSize(kOuterWidth, kOuterHeight)), "plain.png");
        referenceIcon_[english] = plain.property("_NET_WM_ICON");
        QCOMPARE(reference.size(), QSize(kOuterWidth, kOuterHeight));
    }

    // Files the arguments name, in the server's folder ("@" stands for it):
    // a style sheet that paints everything red, a red icon, an action file.
    {
        QFile sheet(x.folder() + "/red.qss");
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("* { background: red; color: red; }\n");
        QImage icon(32, 32, QImage::Format_RGB32);
        icon.fill(Qt::red);
        QVERIFY(icon.save(x.folder() + "/red.png"));
        QFile actions(x.folder() + "/actions.txt");
        QVERIFY(actions.open(QIODevice::WriteOnly));
        actions.write("1,2,3,4\r\n");
    }
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), x.folder() + QLatin1Char('/'));

    Program program(x, english, arguments);
    QVERIFY2(program.ok(), "the program's window did not appear on the display");
    Outer o;
    checkTitleSizeAndPlace(program, english, QSize(1280, 1024), &o);
    if (QTest::currentTestFailed())
        return;
    // The window looks exactly as it does when started without arguments:
    // the same layout, direction, style and colours.
    const QImage shot = screenshot(x, o, "with-arguments.png");
    QCOMPARE(shot.size(), reference.size());
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int px = 0; px < shot.width(); ++px)
            differ += shot.pixel(px, y) != reference.pixel(px, y);
    if (differ) {
        shot.save(artifactDir() + "/with-arguments.png");
        reference.save(artifactDir() + "/without-arguments.png");
    }
    QCOMPARE(differ, 0);
    // The icon is the program's own, not the red one.
    QVERIFY(referenceIcon_[english].contains(QLatin1String("_NET_WM_ICON(CARDINAL)")));
    QVERIFY(program.property("_NET_WM_ICON") == referenceIcon_[english]);

    // And it still ends as it does without arguments.
    program.key("Escape");
    QVERIFY2(program.exitsWithin(kPatienceMs), "Esc did not end the program");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(DisplayTest)
#include "test_display.moc"
