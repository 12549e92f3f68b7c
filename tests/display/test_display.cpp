// Both programs on a real X display: each case gets an X server of its own
// (scripts/xserver.sh, through testing::XServer), starts the built program
// there and looks at it and drives it from outside, with the same tools a
// person would use: xdotool, xwininfo, xprop and import. Where the server or
// the window manager takes its time, the test waits for what it then checks
// to be so (polling the real state), never for a fixed time.
#include "support/xserver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using testing::XServer;

namespace {

const QString kTitleZh = QStringLiteral("四自由度机械手控制软件           Designed By Korvanta         V03");
const QString kTitleEn = QStringLiteral("Robotic arm controller           Designed By Korvanta         V02");
constexpr int kOuterWidth = 985;
constexpr int kOuterHeight = 665;
const QSize kScreen(1280, 1024);
constexpr int kPatienceMs = 20000; // for the program, its window and its pictures to come up

QString programPath(bool english)
{
    return QString::fromUtf8(english ? ARMPANEL_EN_PATH : ARMPANEL_PATH);
}

QString tool(const char *name) { return XServer::tool(name); }

// Where the window's outer rectangle belongs: centred, truncated toward zero,
// also where that comes out negative.
QRect centredFrame(QSize screen)
{
    return QRect(QPoint((screen.width() - kOuterWidth) / 2, (screen.height() - kOuterHeight) / 2),
                 QSize(kOuterWidth, kOuterHeight));
}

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
        (void)QTest::qWaitFor(
            [&] {
                if (process_.state() != QProcess::Running)
                    return true;
                const QString found = x.run({tool("xdotool"), "search", "--onlyvisible", "--pid",
                                             QString::number(process_.processId())})
                                          .trimmed();
                if (!found.isEmpty())
                    window_ = found.split('\n').last().trimmed();
                return !window_.isEmpty();
            },
            kPatienceMs);
    }

    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool ok() const { return !window_.isEmpty(); }
    QProcess &process() { return process_; }
    bool running() const { return process_.state() == QProcess::Running; }

    QString title() const { return x_.run({tool("xdotool"), "getwindowname", window_}).trimmed(); }

    QString property(const char *name, const QString &window = QString()) const
    {
        return x_.run({tool("xprop"), "-id", window.isEmpty() ? window_ : window,
                       QString::fromLatin1(name)});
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

    // The outer rectangles once the window system has put the window's
    // frame at `frame` (or, after the patience, wherever it then is).
    Outer placed(const QRect &frame) const
    {
        Outer o;
        (void)QTest::qWaitFor(
            [&] {
                o = outer();
                return o.frame == frame;
            },
            kPatienceMs);
        return o;
    }

    // Clicks at a point of the client area, as the operator would.
    void click(QPoint at) const
    {
        const QPoint p = outer().client.topLeft() + at;
        x_.run({tool("xdotool"), "mousemove", "--sync", QString::number(p.x()),
                QString::number(p.y()), "click", "1"});
    }

    void key(const char *name) const
    {
        x_.run({tool("xdotool"), "key", "--clearmodifiers", QString::fromLatin1(name)});
    }

    // Gives the window the keyboard focus from outside, as a desktop does.
    void focusWindow() const { x_.run({tool("xdotool"), "windowfocus", "--sync", window_}); }

    // Returns once the program has taken every input event sent before:
    // it is sent a Shift (a key that does nothing) and the time of the last
    // input the toolkit notes on its window (_NET_WM_USER_TIME, on a window
    // of its own where a window manager asks for one) moves on once it has
    // handled it. False if it never did.
    bool tookEverythingSent() const
    {
        const QString before = userTime();
        key("shift");
        return QTest::qWaitFor([&] { return !running() || userTime() != before; }, kPatienceMs) &&
            running();
    }

    bool exitsWithin(int ms) { return process_.waitForFinished(ms); }

private:
    QString userTime() const
    {
        const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
        const QRegularExpressionMatch m = id.match(property("_NET_WM_USER_TIME_WINDOW"));
        return property("_NET_WM_USER_TIME", m.hasMatch() ? m.captured(1) : QString()).trimmed();
    }

    const XServer &x_;
    QProcess process_;
    QString window_;
};

// The edition's title, the outer size and the centred place; the window's
// rectangles come back in `placed`.
void checkTitleSizeAndPlace(const Program &program, bool english, QSize screen, Outer *placed)
{
    QCOMPARE(program.title(), english ? kTitleEn : kTitleZh);
    const Outer o = program.placed(centredFrame(screen));
    *placed = o;
    QCOMPARE(o.frame.size(), QSize(kOuterWidth, kOuterHeight));
    QCOMPARE(o.frame.topLeft(), centredFrame(screen).topLeft());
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

// Whether a screenshot of the window shows it drawn: white between the
// table and the status bar, drawn controls elsewhere.
int darkPixels(const QImage &shot)
{
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 3)
        for (int px = 0; px < shot.width(); px += 3)
            dark += qGray(shot.pixel(px, y)) < 100;
    return dark;
}

bool looksDrawn(const QImage &shot)
{
    return shot.size() == QSize(kOuterWidth, kOuterHeight) &&
        shot.pixelColor(700, 620) == QColor(Qt::white) && darkPixels(shot) > 500;
}

// A screenshot of the window once it has been drawn (the program paints
// its window a moment after it maps it), or after the patience the last
// one taken.
QImage drawnScreenshot(const XServer &x, const Outer &o, const QString &name)
{
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            shot = screenshot(x, o, name);
            return looksDrawn(shot);
        },
        kPatienceMs);
    return shot;
}

QString artifactDir()
{
    const QString dir = QString::fromUtf8(ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Command lines of the toolkit's own options and a file name, none of which
// may change anything. "@" stands for the server's folder, where
// withFiles() puts what they name.
struct Arguments {
    const char *name;
    QStringList arguments;
};

QList<Arguments> argumentCases()
{
    return {
        // Right to left: the sliders would run the other way round.
        {"-reverse", {"-reverse"}},
        {"-platform", {"-platform", "offscreen"}},
        {"-display", {"-display", ":4999"}},
        {"-style", {"-style", "Windows"}},
        {"-stylesheet", {"-stylesheet", "@red.qss"}},
        {"-qwindowtitle", {"-qwindowtitle", "Other"}},
        {"-qwindowgeometry", {"-qwindowgeometry", "400x300+5+5"}},
        {"-qwindowicon", {"-qwindowicon", "@red.png"}},
        {"a file name", {"@actions.txt"}},
    };
}

// The files the arguments name, in the server's folder: a style sheet that
// paints everything red, a red icon, an action file; the arguments with "@"
// replaced by the folder.
QStringList withFiles(const XServer &x, QStringList arguments)
{
    QFile sheet(x.folder() + "/red.qss");
    if (sheet.open(QIODevice::WriteOnly))
        sheet.write("* { background: red; color: red; }\n");
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::red);
    icon.save(x.folder() + "/red.png");
    QFile actions(x.folder() + "/actions.txt");
    if (actions.open(QIODevice::WriteOnly))
        actions.write("1,2,3,4\r\n");
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), x.folder() + QLatin1Char('/'));
    return arguments;
}

} // namespace

class DisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowOnABareServer_data();
    void windowOnABareServer();
    void windowUnderAWindowManager_data();
    void windowUnderAWindowManager();
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();
    void escEndsTheProgram_data();
    void escEndsTheProgram();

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
    QTest::newRow("armpanel") << false << kScreen << "armpanel.png";
    QTest::newRow("armpanel_en") << true << kScreen << "armpanel_en.png";
    // Smaller than the window: the place comes out negative, truncated
    // toward zero (-92.5 gives -92).
    QTest::newRow("armpanel on 800x600") << false << QSize(800, 600) << "";
}

void DisplayTest::windowOnABareServer()
{
    QFETCH(bool, english);
    QFETCH(QSize, screen);
    QFETCH(QString, screenshot);
    XServer x(screen);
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
        const QImage shot = drawnScreenshot(x, o, screenshot);
        QCOMPARE(shot.size(), QSize(kOuterWidth, kOuterHeight));
        // White between the table and the status bar; drawn controls elsewhere.
        QCOMPARE(shot.pixelColor(700, 620), QColor(Qt::white));
        QVERIFY2(darkPixels(shot) > 500, "the screenshot shows hardly anything drawn");
        const QString kept = artifactDir() + QLatin1Char('/') + screenshot;
        QFile::remove(kept);
        shot.save(kept);
    }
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
    XServer x(kScreen, XServer::Manager::Openbox);
    QVERIFY2(x.ok(), "Xvfb or openbox did not start");
    Program program(x, english);
    QVERIFY2(program.ok(), "the program's window did not appear");

    // The outer size counts the frame and title bar the window manager adds:
    // the client area is smaller by them.
    Outer o;
    checkTitleSizeAndPlace(program, english, kScreen, &o);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(o.client.height() < kOuterHeight, "no title bar was added");
    // The window manager offers neither resizing nor maximizing.
    const QString actions = program.property("_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
    QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), qPrintable(actions));
    QVERIFY2(!actions.contains("_NET_WM_ACTION_RESIZE"), qPrintable(actions));
    QVERIFY2(!actions.contains("MAXIMIZE"), qPrintable(actions));
}

void DisplayTest::argumentsChangeNothing_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("arguments");
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        for (const Arguments &c : argumentCases())
            QTest::addRow("%s %s", edition, c.name) << english << c.arguments;
    }
}

void DisplayTest::argumentsChangeNothing()
{
    QFETCH(bool, english);
    QFETCH(QStringList, arguments);
    XServer x(kScreen);
    QVERIFY2(x.ok(), "Xvfb did not start");
    QImage &reference = reference_[english];
    if (reference.isNull()) {
        Program plain(x, english);
        QVERIFY2(plain.ok(), "the program's window did not appear");
        reference = drawnScreenshot(x, plain.placed(centredFrame(kScreen)), "plain.png");
        referenceIcon_[english] = plain.property("_NET_WM_ICON");
        QVERIFY2(looksDrawn(reference), "the window without arguments was not drawn");
    }

    Program program(x, english, withFiles(x, arguments));
    QVERIFY2(program.ok(), "the program's window did not appear on the display");
    Outer o;
    checkTitleSizeAndPlace(program, english, kScreen, &o);
    if (QTest::currentTestFailed())
        return;
    // The window looks exactly as it does when started without arguments:
    // the same layout, direction, style and colours.
    const QImage shot = drawnScreenshot(x, o, "with-arguments.png");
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
}

void DisplayTest::escEndsTheProgram_data()
{
    // How the keyboard focus is placed before Esc: a click on a control,
    // the window given the focus from outside, or as the program starts.
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QPoint>("clickAt"); // a point of a control in the client area; null: no click
    QTest::addColumn<bool>("focusWindow");
    const QPoint slider(77 + 100, 169 + 24);
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        QTest::addRow("%s, slider", edition) << english << false << QStringList() << slider << false;
        QTest::addRow("%s, limit box", edition)
            << english << false << QStringList() << QPoint(78 + 12, 214 + 8) << false;
        QTest::addRow("%s, port list", edition)
            << english << false << QStringList() << QPoint(56 + 30, 46 + 10) << false;
        QTest::addRow("%s, table", edition)
            << english << false << QStringList() << QPoint(458 + 2 + 100 + 50, 75 + 2 + 24 + 12)
            << false;
        QTest::addRow("%s, window focused from outside", edition)
            << english << false << QStringList() << QPoint() << true;
        QTest::addRow("%s under a window manager, slider", edition)
            << english << true << QStringList() << slider << false;
        // Ends as it does without arguments.
        for (const Arguments &c : argumentCases())
            QTest::addRow("%s %s, as started", edition, c.name)
                << english << false << c.arguments << QPoint() << false;
    }
}

void DisplayTest::escEndsTheProgram()
{
    QFETCH(bool, english);
    QFETCH(bool, windowManager);
    QFETCH(QStringList, arguments);
    QFETCH(QPoint, clickAt);
    QFETCH(bool, focusWindow);
    if (windowManager && tool("openbox").isEmpty())
        QSKIP("openbox is not installed (scripts/install-deps.sh test installs it)");
    XServer x(kScreen, windowManager ? XServer::Manager::Openbox : XServer::Manager::None);
    QVERIFY2(x.ok(), "Xvfb did not start");
    Program program(x, english, withFiles(x, arguments));
    QVERIFY2(program.ok(), "the program's window did not appear");
    QCOMPARE(program.placed(centredFrame(kScreen)).frame, centredFrame(kScreen));

    if (!clickAt.isNull()) {
        program.click(clickAt); // the control takes the focus
        QVERIFY2(program.tookEverythingSent(), "the click ended the program, or never arrived");
    }
    if (focusWindow)
        program.focusWindow();

    program.key("Escape");
    QVERIFY2(program.exitsWithin(kPatienceMs), "Esc did not end the program");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(DisplayTest)
#include "test_display.moc"
