// The serial link as the operator drives it: which COM port is used, opening
// and closing it, the two mode commands and what the status bar says; and the
// port component's own promises (line settings, exclusive open, sends, input
// read and dropped). Every device is a real pseudo-terminal reached through
// the program's own COM-number resolver.
#include "core/commands.h"
#include "panel/panel.h"
#include "platform/combobox.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/modal.h"
#include "support/pty_device.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using panel::Edition;
using panel::Panel;

namespace {

const QString kOpenedZh = QStringLiteral("端口状态：端口打开");
const QString kClosedZh = QStringLiteral("端口状态：端口关闭");
const QString kOpenedEn = QStringLiteral("Port：Open");
const QString kClosedEn = QStringLiteral("Port：Close");

// One running program, shown, and the controls these tests drive.
class Program {
public:
    explicit Program(bool english) : panel(english ? Edition::English() : Edition::Chinese())
    {
        panel.LoadStartWindow(true);
    }
    platform::Window *window() const { return panel.window(); }
    QPushButton *button(const char *name) const
    {
        return window()->Control<QPushButton>(QString::fromUtf8(name));
    }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Open Port in armpanel, the port button in armpanel_en.
    void clickPort() { click("按钮1"); }
    QString status() const
    {
        return window()->Control<platform::StatusBar>(QStringLiteral("状态条1"))->PaneText(0);
    }
    QString caption() const { return button("按钮1")->text(); }
    platform::ComboBox *list() const
    {
        return window()->Control<platform::ComboBox>(QStringLiteral("组合框1"));
    }
    platform::SerialPort *port() const
    {
        return window()->Control<platform::SerialPort>(QStringLiteral("端口1"));
    }
    // Moves the elbow slider one step by key, as the operator would, and
    // gives the command that move sends.
    QByteArray nudge()
    {
        auto *elbow = window()->Control<platform::SuperBar>(QStringLiteral("多功能条3"));
        QTest::keyClick(elbow, elbow->Position() < elbow->Maximum() ? Qt::Key_Right : Qt::Key_Left);
        return QByteArray::number(elbow->Position()) + 'c';
    }

    Panel panel;
};

enum class Pick { Mouse, Keyboard };

// A pick from the drop-down list, the way an operator makes it. Returns as
// soon as the gesture that completes the pick has been handled.
void pickFromList(platform::ComboBox *list, int index, Pick how)
{
    QAbstractItemView *view = list->view();
    if (how == Pick::Mouse) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxArrow, list);
        QTest::mouseClick(list, Qt::LeftButton, {}, arrow.center());
        QTRY_VERIFY(view->isVisible());
        // The list ignores a release that follows the opening click sooner
        // than a double click would.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex item = list->model()->index(index, 0);
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    } else {
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(view->isVisible());
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
    QVERIFY(!view->isVisible());
    // A desktop gives the window its activation back once the list has
    // closed; the offscreen platform leaves it with the hidden list.
    QApplication::setActiveWindow(list->window());
}

// Makes a pick and waits until the program has taken it.
void pickAndSettle(platform::ComboBox *list, int index)
{
    QSignalSpy picked(list, &platform::ComboBox::itemSelected);
    pickFromList(list, index, Pick::Keyboard);
    QTRY_COMPARE(picked.count(), 1);
    QCoreApplication::processEvents();
}

// A pseudo-terminal whose other end reads nothing until told to: bytes the
// program sends stay queued on the device.
struct UnreadPty {
    UnreadPty()
    {
        char name[256] = {};
        struct termios raw;
        cfmakeraw(&raw);
        int slave = -1;
        if (openpty(&master, &slave, name, &raw, nullptr) != 0)
            return;
        ::close(slave); // a slave held here would keep the program out
        path = QString::fromLocal8Bit(name);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~UnreadPty() { ::close(master); }
    QByteArray readAll()
    {
        QByteArray out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, int(n));
                continue;
            }
            struct pollfd watch = {master, POLLIN, 0};
            if (poll(&watch, 1, 100) <= 0)
                return out;
        }
    }
    int master = -1;
    QString path;
};

// Another program on the same machine holding (or trying to take) a port, in
// one of the ways port_holder knows: "qt", "panel", "plain", "flock" or
// "hidden".
class OtherProgram {
public:
    // Starts it; true when it got the port.
    bool start(const QString &device, bool hold, const QString &how = QStringLiteral("qt"))
    {
        process_.start(QStringLiteral(PORT_HOLDER),
                       {device, how, hold ? QStringLiteral("hold") : QStringLiteral("try")});
        if (!process_.waitForStarted() || !process_.waitForReadyRead(10000))
            return false;
        return process_.readLine().trimmed() == "held";
    }
    // Lets go of the port and ends.
    void release()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    ~OtherProgram()
    {
        if (process_.state() != QProcess::NotRunning)
            release();
    }

private:
    QProcess process_;
};

// A data table of the two editions, column "english".
void addEditionRows()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

double cpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

class PortTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Port choice.
    void openBeforeAnyPickUsesCom1_data();
    void openBeforeAnyPickUsesCom1();
    void pickArrivesPostedAndServesTheNextOpen_data();
    void pickArrivesPostedAndServesTheNextOpen();
    void repickOfTheSelectedItemWritesTheNumberAgain();
    void pickWithNothingSelectedMeansCom1();
    void typedPortNameIsNotAPick_data();
    void typedPortNameIsNotAPick();
    void pickWhileOpenWaitsForTheNextOpen_data();
    void pickWhileOpenWaitsForTheNextOpen();

    // Open and close.
    void twoOpensCloseAndReopen();
    void closeShowsClosedTextAndStopsSends();
    void englishPortButtonAlternates();
    void failedOpenIsSilentAndLeavesThePortClosed_data();
    void failedOpenIsSilentAndLeavesThePortClosed();
    void openPortIsNotSharedWithOthers_data();
    void openPortIsNotSharedWithOthers();
    void closingTheWindowReleasesThePort();
    void closeKeepsWhatHasBeenSent();

    // Mode commands.
    void modeButtonSendsExactlyItsLetter_data();
    void modeButtonSendsExactlyItsLetter();
    void englishHasNoCloseOrModeButtons();

    // The port component.
    void lineSettingsOnOpen_data();
    void lineSettingsOnOpen();
    void sendsKeepWhatTheDeviceHasNotReadYet();
    void timedOutSendNeverReachesTheLineLater_data();
    void timedOutSendNeverReachesTheLineLater();
    void inputIsReadAndDropped();
    void deviceVanishingWhileOpen();
    void portOrdering_data();
    void portOrdering();
    void portNumberBelowOneIsStoredAsOne_data();
    void portNumberBelowOneIsStoredAsOne();
};

// ---------------------------------------------------------------- port choice

void PortTest::openBeforeAnyPickUsesCom1_data() { addEditionRows(); }

void PortTest::openBeforeAnyPickUsesCom1()
{
    QFETCH(bool, english);
    testing::PtyDevice com1, com2;
    testing::ScopedResolver resolver({{1, com1.path()}, {2, com2.path()}});
    Program program(english);
    QCOMPARE(program.list()->CurrentSelection(), -1);
    QCOMPARE(program.list()->currentText(), QString());

    program.clickPort();
    QVERIFY(program.port()->IsOpen());
    QCOMPARE(program.port()->DeviceName(), com1.path());
    QCOMPARE(program.status(), english ? kOpenedEn : kOpenedZh);
    const QByteArray command = program.nudge();
    QCOMPARE(com1.takeAtLeast(command.size()), command);
    QCOMPARE(com2.takeSent(), QByteArray());
}

void PortTest::pickArrivesPostedAndServesTheNextOpen_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("index");
    QTest::newRow("mouse, COM10") << int(Pick::Mouse) << 9;
    QTest::newRow("keyboard, COM10") << int(Pick::Keyboard) << 9;
    QTest::newRow("keyboard, COM3") << int(Pick::Keyboard) << 2;
    QTest::newRow("mouse, COM1") << int(Pick::Mouse) << 0;
}

void PortTest::pickArrivesPostedAndServesTheNextOpen()
{
    QFETCH(int, how);
    QFETCH(int, index);
    testing::PtyDevice com1, picked;
    testing::ScopedResolver resolver({{1, com1.path()}});
    if (index > 0)
        resolver.set(index + 1, picked.path());
    testing::PtyDevice &expected = index > 0 ? picked : com1;

    Program program(false);
    const QString startText = program.status();
    QSignalSpy selected(program.list(), &platform::ComboBox::itemSelected);
    program.port()->SetPortNumber(5); // stands for an earlier pick

    pickFromList(program.list(), index, Pick(how));
    if (QTest::currentTestFailed())
        return;
    // The gesture has been handled; the pick itself is still on its way.
    QCOMPARE(selected.count(), 0);
    QCOMPARE(program.port()->PortNumber(), 5);
    QTRY_COMPARE(selected.count(), 1);
    QCOMPARE(program.port()->PortNumber(), index + 1);
    // A pick opens nothing and writes no status.
    QVERIFY(!program.port()->IsOpen());
    QCOMPARE(program.status(), startText);

    program.clickPort();
    QCOMPARE(program.port()->DeviceName(), expected.path());
    const QByteArray command = program.nudge();
    QCOMPARE(expected.takeAtLeast(command.size()), command);
    if (index > 0)
        QCOMPARE(com1.takeSent(), QByteArray());
}

void PortTest::repickOfTheSelectedItemWritesTheNumberAgain()
{
    Program program(false);
    QSignalSpy selected(program.list(), &platform::ComboBox::itemSelected);
    pickFromList(program.list(), 2, Pick::Keyboard);
    QTRY_COMPARE(selected.count(), 1);
    QCOMPARE(program.port()->PortNumber(), 3);

    program.port()->SetPortNumber(7); // so that writing 3 again shows
    pickFromList(program.list(), 2, Pick::Mouse);
    QTRY_COMPARE(selected.count(), 2);
    QCOMPARE(program.port()->PortNumber(), 3);
    QVERIFY(!program.port()->IsOpen());
}

void PortTest::pickWithNothingSelectedMeansCom1()
{
    Program program(false);
    program.port()->SetPortNumber(4);
    QCOMPARE(program.list()->CurrentSelection(), -1);
    Q_EMIT program.list()->itemSelected();
    QCOMPARE(program.port()->PortNumber(), 1);
}

void PortTest::typedPortNameIsNotAPick_data()
{
    QTest::addColumn<int>("pickedBefore"); // index, or -1 for none
    QTest::addColumn<bool>("enter");       // Enter, or the focus leaving
    QTest::newRow("no pick, Enter") << -1 << true;
    QTest::newRow("no pick, focus leaves") << -1 << false;
    QTest::newRow("after picking COM2, Enter") << 1 << true;
    QTest::newRow("after picking COM2, focus leaves") << 1 << false;
}

void PortTest::typedPortNameIsNotAPick()
{
    QFETCH(int, pickedBefore);
    QFETCH(bool, enter);
    testing::PtyDevice com1, com2, com5;
    testing::ScopedResolver resolver({{1, com1.path()}, {2, com2.path()}, {5, com5.path()}});
    testing::PtyDevice &expected = pickedBefore == 1 ? com2 : com1;

    Program program(false);
    platform::ComboBox *list = program.list();
    if (pickedBefore >= 0)
        pickAndSettle(list, pickedBefore);
    QSignalSpy selected(list, &platform::ComboBox::itemSelected);
    const int numberBefore = program.port()->PortNumber();

    program.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(program.window()));
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    QVERIFY(list->lineEdit()->hasFocus());
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), QStringLiteral("COM5"));
    if (enter)
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(program.button("按钮2"), Qt::LeftButton); // focus moves to Record
    QTest::qWait(50);

    QCOMPARE(selected.count(), 0);
    QCOMPARE(program.port()->PortNumber(), numberBefore);
    QCOMPARE(list->currentText(), QStringLiteral("COM5"));

    program.clickPort();
    const QByteArray command = program.nudge();
    QCOMPARE(expected.takeAtLeast(command.size()), command);
    QCOMPARE(com5.takeSent(), QByteArray());
}

void PortTest::pickWhileOpenWaitsForTheNextOpen_data() { addEditionRows(); }

// armpanel: the next Open moves to the new pick; armpanel_en: the next click
// closes and the one after opens it.
void PortTest::pickWhileOpenWaitsForTheNextOpen()
{
    QFETCH(bool, english);
    testing::PtyDevice com1, com2;
    testing::ScopedResolver resolver({{1, com1.path()}, {2, com2.path()}});
    Program program(english);
    program.clickPort();
    pickAndSettle(program.list(), 1);

    QByteArray command = program.nudge();
    QCOMPARE(com1.takeAtLeast(command.size()), command);
    QCOMPARE(com2.takeSent(), QByteArray());

    if (english) {
        program.clickPort(); // closes
        program.nudge();
        QCOMPARE(com1.takeSent(), QByteArray());
    }
    program.clickPort(); // opens COM2
    QCOMPARE(program.status(), english ? kOpenedEn : kOpenedZh);
    command = program.nudge();
    QCOMPARE(com2.takeAtLeast(command.size()), command);
    QCOMPARE(com1.takeSent(), QByteArray());
}

// ------------------------------------------------------------- open and close

void PortTest::twoOpensCloseAndReopen()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(false);
    program.clickPort();
    QVERIFY(program.port()->IsOpen());

    // Someone changes the line under the open port; only a fresh open puts
    // the panel's settings back.
    struct termios t {};
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    cfsetspeed(&t, B300);
    t.c_iflag |= IXON;
    QCOMPARE(tcsetattr(arm.masterFd(), TCSANOW, &t), 0);
    program.window()->Control<platform::StatusBar>(QStringLiteral("状态条1"))->SetPaneText(0, "-");

    program.clickPort();
    QVERIFY(program.port()->IsOpen());
    QCOMPARE(program.status(), kOpenedZh);
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QVERIFY(!(t.c_iflag & IXON));
    const QByteArray command = program.nudge();
    QCOMPARE(arm.takeAtLeast(command.size()), command);
}

void PortTest::closeShowsClosedTextAndStopsSends()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    testing::ModalCloser closer;
    Program program(false);

    program.click("按钮11"); // Close before any Open
    QCOMPARE(program.status(), kClosedZh);
    QVERIFY(!program.port()->IsOpen());

    program.clickPort();
    program.click("按钮11");
    QCOMPARE(program.status(), kClosedZh);
    QVERIFY(!program.port()->IsOpen());
    program.nudge();
    program.click("按钮10");
    program.click("按钮9");
    program.click("按钮11"); // again, on a closed port
    QCOMPARE(program.status(), kClosedZh);
    QCOMPARE(arm.takeSent(), QByteArray());
    QVERIFY(closer.seen().isEmpty());
}

void PortTest::englishPortButtonAlternates()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(true);
    QCOMPARE(program.caption(), QStringLiteral("Open"));
    QCOMPARE(program.panel.portOpen, 0);

    struct Step {
        QString status;
        QString caption;
        int flag;
    };
    const Step steps[] = {
        {kOpenedEn, QStringLiteral("Open"), 1},
        {kClosedEn, QStringLiteral("Close"), 0},
        {kOpenedEn, QStringLiteral("Open"), 1},
        {kClosedEn, QStringLiteral("Close"), 0},
    };
    for (const Step &step : steps) {
        program.clickPort();
        QCOMPARE(program.status(), step.status);
        QCOMPARE(program.caption(), step.caption);
        QCOMPARE(program.panel.portOpen, step.flag);
        QCOMPARE(program.port()->IsOpen(), step.flag == 1);
        const QByteArray command = program.nudge();
        if (step.flag == 1)
            QCOMPARE(arm.takeAtLeast(command.size()), command);
        else
            QCOMPARE(arm.takeSent(), QByteArray());
    }
}

namespace {
enum class Failure {
    NoSuchPort,
    MissingDevice,
    NotATerminal,
    HeldHere,
    OpenedHere,
    HeldElsewhere,
    OpenedPlainlyElsewhere,
    LockedElsewhere,
    LockedOutOfSight,
    AnotherPanel,
};
}

void PortTest::failedOpenIsSilentAndLeavesThePortClosed_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("wasOpen");
    const struct {
        const char *name;
        Failure failure;
    } causes[] = {
        {"no such COM number", Failure::NoSuchPort},
        {"device missing", Failure::MissingDevice},
        {"not a terminal", Failure::NotATerminal},
        {"held by another port in this program", Failure::HeldHere},
        {"opened plainly elsewhere in this program", Failure::OpenedHere},
        {"held by another program", Failure::HeldElsewhere},
        {"opened plainly by another program", Failure::OpenedPlainlyElsewhere},
        {"flock held by another program", Failure::LockedElsewhere},
        {"flock held out of sight", Failure::LockedOutOfSight},
        {"held by another copy of the panel", Failure::AnotherPanel},
    };
    for (const auto &cause : causes) {
        QTest::addRow("armpanel, %s", cause.name) << false << int(cause.failure) << false;
        QTest::addRow("armpanel_en, %s", cause.name) << true << int(cause.failure) << false;
    }
    QTest::newRow("armpanel, COM1 open, then COM2 missing")
        << false << int(Failure::NoSuchPort) << true;
    QTest::newRow("armpanel, COM1 open, then COM2 held")
        << false << int(Failure::HeldElsewhere) << true;
    QTest::newRow("armpanel, COM1 open, then COM2 opened plainly elsewhere")
        << false << int(Failure::OpenedPlainlyElsewhere) << true;
}

void PortTest::failedOpenIsSilentAndLeavesThePortClosed()
{
    QFETCH(bool, english);
    QFETCH(int, failure);
    QFETCH(bool, wasOpen);
    testing::PtyDevice com1, com2;
    testing::ScopedResolver resolver({{1, com1.path()}});
    QTemporaryDir dir;
    QFile plainFile(dir.filePath(QStringLiteral("ttyUSB0")));
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    platform::SerialPort otherPort;
    OtherProgram otherProgram;
    int ownDescriptor = -1;
    const auto closeOwn = qScopeGuard([&] {
        if (ownDescriptor >= 0)
            ::close(ownDescriptor);
    });
    auto heldBy = [&](const QString &how) {
        resolver.set(2, com2.path());
        return otherProgram.start(com2.path(), true, how);
    };
    switch (Failure(failure)) {
    case Failure::NoSuchPort:
        break;
    case Failure::MissingDevice:
        resolver.set(2, dir.filePath(QStringLiteral("ttyUSB9")));
        break;
    case Failure::NotATerminal:
        resolver.set(2, plainFile.fileName());
        break;
    case Failure::HeldHere:
        resolver.set(2, com2.path());
        otherPort.SetPortNumber(2);
        QVERIFY(otherPort.Start());
        break;
    case Failure::OpenedHere:
        // As a test rig that keeps the device's own side open would.
        resolver.set(2, com2.path());
        ownDescriptor = ::open(com2.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(ownDescriptor >= 0);
        break;
    case Failure::HeldElsewhere:
        QVERIFY(heldBy(QStringLiteral("qt")));
        break;
    case Failure::OpenedPlainlyElsewhere:
        QVERIFY(heldBy(QStringLiteral("plain")));
        break;
    case Failure::LockedElsewhere:
        QVERIFY(heldBy(QStringLiteral("flock")));
        break;
    case Failure::LockedOutOfSight:
        QVERIFY(heldBy(QStringLiteral("hidden")));
        break;
    case Failure::AnotherPanel:
        QVERIFY(heldBy(QStringLiteral("panel")));
        break;
    }

    Program program(english);
    if (wasOpen) {
        program.clickPort();
        QVERIFY(program.port()->IsOpen());
    }
    pickAndSettle(program.list(), 1);
    testing::ModalCloser closer;

    program.clickPort();
    QVERIFY(!program.port()->IsOpen());
    QCOMPARE(program.status(), english ? kClosedEn : kClosedZh);
    if (english) {
        QCOMPARE(program.caption(), QStringLiteral("Close"));
        QCOMPARE(program.panel.portOpen, 0);
    }
    program.nudge();
    if (!english) {
        program.click("按钮10");
        program.click("按钮9");
    }
    QVERIFY(closer.seen().isEmpty());
    QCOMPARE(com1.takeSent(), QByteArray());
    QCOMPARE(com2.takeSent(), QByteArray());
    QCOMPARE(QFileInfo(plainFile.fileName()).size(), 0);

    // Once the port is there and free, the very next click opens it: the
    // failed attempt left nothing behind.
    otherPort.Stop();
    otherProgram.release();
    if (ownDescriptor >= 0)
        ::close(ownDescriptor);
    ownDescriptor = -1;
    resolver.set(2, com2.path());
    program.clickPort();
    QVERIFY(program.port()->IsOpen());
    QCOMPARE(program.status(), english ? kOpenedEn : kOpenedZh);
    if (english) {
        QCOMPARE(program.caption(), QStringLiteral("Open"));
        QCOMPARE(program.panel.portOpen, 1);
    }
    const QByteArray command = program.nudge();
    QCOMPARE(com2.takeAtLeast(command.size()), command);
    QVERIFY(closer.seen().isEmpty());
}

void PortTest::openPortIsNotSharedWithOthers_data()
{
    QTest::addColumn<QString>("how");
    // Tests run as root in CI, where the terminal's own exclusive flag stops
    // nobody: what must hold is the lock file and the flock the port takes.
    QTest::newRow("the ordinary Qt way") << QStringLiteral("qt");
    QTest::newRow("a program that uses flock") << QStringLiteral("flock");
    QTest::newRow("another copy of the panel") << QStringLiteral("panel");
}

void PortTest::openPortIsNotSharedWithOthers()
{
    QFETCH(QString, how);
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(false);
    program.clickPort();
    QVERIFY(program.port()->IsOpen());

    OtherProgram other;
    QVERIFY2(!other.start(arm.path(), false, how), geteuid() == 0 ? "as root" : "as a user");
    platform::SerialPort second;
    QVERIFY(!second.Start());

    program.click("按钮11");
    OtherProgram later;
    QVERIFY(later.start(arm.path(), false, how));
}

void PortTest::closingTheWindowReleasesThePort()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(false);
    program.clickPort();
    QVERIFY(program.port()->IsOpen());

    program.window()->close();
    QVERIFY(!program.port()->IsOpen());
    OtherProgram other;
    QVERIFY(other.start(arm.path(), false));
}

void PortTest::closeKeepsWhatHasBeenSent()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(false);
    program.clickPort();

    // The controller has not read the commands yet when the port closes.
    arm.stall();
    program.click("按钮10");
    const QByteArray sent = 'm' + program.nudge();
    program.click("按钮11");
    QVERIFY(!program.port()->IsOpen());
    arm.resume();
    QCOMPARE(arm.takeAtLeast(sent.size()), sent);

    // The device, with nobody on it in between, takes the next open as ever.
    program.clickPort();
    const QByteArray next = program.nudge();
    QCOMPARE(arm.takeAtLeast(next.size()), next);
    QCOMPARE(arm.takeSent(), QByteArray());
}

// ------------------------------------------------------------ mode commands

void PortTest::modeButtonSendsExactlyItsLetter_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("letter");
    QTest::newRow("potentiometer mode") << QStringLiteral("按钮10") << QByteArray("m");
    QTest::newRow("host mode") << QStringLiteral("按钮9") << QByteArray("n");
}

void PortTest::modeButtonSendsExactlyItsLetter()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, letter);
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(false);
    const QString statusBefore = program.status();
    auto *mode = program.window()->Control<QPushButton>(button);

    QTest::mouseClick(mode, Qt::LeftButton); // closed: nothing
    QCOMPARE(arm.takeSent(), QByteArray());
    QCOMPARE(program.status(), statusBefore);

    program.clickPort();
    QCOMPARE(arm.takeSent(), QByteArray());
    arm.takeChunks();
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(mode, Qt::LeftButton);
        QCOMPARE(arm.takeAtLeast(1), letter);
        QCOMPARE(arm.takeSent(), QByteArray());
        QCOMPARE(arm.takeChunks(), QList<QByteArray>{letter});
    }
    QCOMPARE(program.status(), kOpenedZh);
}

void PortTest::englishHasNoCloseOrModeButtons()
{
    Program program(true);
    QVERIFY(program.button("按钮1"));
    QVERIFY(!program.button("按钮11"));
    QVERIFY(!program.button("按钮10"));
    QVERIFY(!program.button("按钮9"));
}

// --------------------------------------------------------- the port component

void PortTest::lineSettingsOnOpen_data() { addEditionRows(); }

void PortTest::lineSettingsOnOpen()
{
    QFETCH(bool, english);
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});

    // Leave the line cooked and slow, with flow control, as another program
    // might have: the open must set every one of these itself.
    struct termios t {};
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    cfsetspeed(&t, B300);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    t.c_iflag |= IXON | IXOFF | ICRNL | ISTRIP | INPCK;
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_oflag |= OPOST | ONLCR;
    QCOMPARE(tcsetattr(arm.masterFd(), TCSANOW, &t), 0);

    Program program(english);
    program.clickPort(); // a pseudo-terminal has no RTS line: the open still succeeds
    QVERIFY(program.port()->IsOpen());
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QCOMPARE(cfgetispeed(&t), speed_t(B9600));
    QCOMPARE(int(t.c_cflag & CSIZE), int(CS8));
    QVERIFY(!(t.c_cflag & (PARENB | CSTOPB | CRTSCTS)));
    QVERIFY(t.c_cflag & CREAD);
    QVERIFY(t.c_cflag & CLOCAL);
    QVERIFY(!(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK)));
    QVERIFY(!(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)));
    QVERIFY(!(t.c_oflag & OPOST));

    // Raw both ways: what the panel sends arrives byte for byte, in one write,
    // and what the controller says is neither echoed back nor able to stop
    // the output.
    arm.takeChunks();
    arm.sendToProgram(QByteArray("\x13\x03\x04\r\n", 5));
    const QByteArray action("80a100b80c120d\n\r\x11");
    QVERIFY(program.port()->SendText(action));
    QCOMPARE(arm.takeAtLeast(action.size()), action);
    QCOMPARE(arm.takeSent(), QByteArray());
    QCOMPARE(arm.takeChunks(), QList<QByteArray>{action});
}

void PortTest::sendsKeepWhatTheDeviceHasNotReadYet()
{
    UnreadPty arm;
    QVERIFY(!arm.path.isEmpty());
    testing::ScopedResolver resolver({{1, arm.path}});
    Program program(false);
    program.clickPort();

    QByteArray expected;
    for (int round = 0; round < 5; ++round) {
        program.click("按钮10");
        expected += 'm';
        expected += program.nudge();
        program.click("按钮9");
        expected += 'n';
    }
    program.clickPort(); // reopening discards nothing that has gone out either
    program.click("按钮10");
    expected += 'm';
    QCOMPARE(arm.readAll(), expected);
}

void PortTest::timedOutSendNeverReachesTheLineLater_data() { addEditionRows(); }

// The controller stops reading. Commands go out until the pseudo-terminal is
// full and one cannot get out within its time-out. Once the controller reads
// again, nothing of that command may follow: the arm would take a position
// the program gave up on.
void PortTest::timedOutSendNeverReachesTheLineLater()
{
    QFETCH(bool, english);
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(english);
    program.clickPort();
    platform::SerialPort *port = program.port();
    QVERIFY(port->IsOpen());
    port->SetTimeout(20); // so that the send that cannot get out gives up soon
    arm.stall();

    QByteArray sent; // every command handed to the port, in order
    qsizetype failedAt = -1;
    for (int position = 0; failedAt < 0; ++position) {
        QVERIFY2(sent.size() < 16 * 1024 * 1024, "the line never filled up");
        const QByteArray command = panel::ServoCommand(position, 'a');
        if (!port->SendText(command))
            failedAt = sent.size();
        sent += command;
    }
    // What the far end has taken in by the time the send gave up is all that
    // may ever arrive; the command that failed is not part of it.
    const qsizetype taken = arm.unread();
    QVERIFY2(taken <= failedAt, qPrintable(QStringLiteral("%1 of %2").arg(taken).arg(failedAt)));

    port->SetTimeout(1000);
    arm.resume();
    // The window handles its events, as it does between two gestures, until
    // the port has nothing left to write.
    auto *serial = port->findChild<QSerialPort *>();
    QVERIFY(serial);
    QTRY_COMPARE(serial->bytesToWrite(), qint64(0));
    const QByteArray next = program.nudge();
    QCOMPARE(arm.takeAtLeast(taken + next.size()), sent.left(taken) + next);
}

void PortTest::inputIsReadAndDropped()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Program program(false);
    program.clickPort();

    // Every byte value, ending on XOFF: raw input never stops the output.
    QByteArray chunk(64 * 1024, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i % 256);
    chunk[chunk.size() - 1] = '\x13';
    constexpr qint64 kFlood = 32 * 1024 * 1024;

    QCoreApplication::processEvents();
    const qint64 before = residentKiB();
    qint64 sent = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (sent < kFlood) {
        const qsizetype offset = qsizetype(sent % chunk.size());
        const ssize_t n =
            ::write(arm.masterFd(), chunk.constData() + offset, size_t(chunk.size() - offset));
        if (n > 0) {
            sent += n;
            sinceProgress.restart();
            continue;
        }
        QVERIFY2(sinceProgress.elapsed() < 10000, "the program stopped taking input");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    const qint64 after = residentKiB();
    QVERIFY(before > 0 && after > 0);
    QVERIFY2(after - before < 8 * 1024,
             qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(after - before)));

    arm.take();
    program.click("按钮10");
    QCOMPARE(arm.takeAtLeast(1), QByteArray("m"));
    QCOMPARE(arm.takeSent(), QByteArray());
}

void PortTest::deviceVanishingWhileOpen()
{
    auto arm = std::make_unique<testing::PtyDevice>();
    testing::ScopedResolver resolver({{1, arm->path()}});
    testing::ModalCloser closer;
    Program program(false);
    program.clickPort();
    QByteArray command = program.nudge();
    QCOMPARE(arm->takeAtLeast(command.size()), command);

    arm->vanish();
    // The program goes on waiting for the operator, without spinning on the
    // dead device.
    const double cpuBefore = cpuSeconds();
    QTest::qWait(1000);
    const double cpuUsed = cpuSeconds() - cpuBefore;
    QVERIFY2(cpuUsed < 0.25, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(cpuUsed)));

    // Later sends fail quietly; the pane still says what the last click did.
    auto *label = program.window()->Control<QLabel>(QStringLiteral("标签3"));
    command = program.nudge();
    QCOMPARE(label->text().toLatin1() + 'c', command);
    program.click("按钮10");
    program.click("按钮9");
    QVERIFY(!program.port()->SendText("m"));
    QCOMPARE(program.status(), kOpenedZh);
    QVERIFY(closer.seen().isEmpty());

    // Open while no device is there fails; once one is back it works.
    arm.reset();
    resolver.remove(1);
    program.clickPort();
    QCOMPARE(program.status(), kClosedZh);
    testing::PtyDevice back;
    resolver.set(1, back.path());
    program.clickPort();
    QCOMPARE(program.status(), kOpenedZh);
    command = program.nudge();
    QCOMPARE(back.takeAtLeast(command.size()), command);
    QVERIFY(closer.seen().isEmpty());
}

void PortTest::portOrdering_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("groups") << QStringList{"/dev/ttyS0", "/dev/rfcomm0", "/dev/ttyACM0", "/dev/ttyUSB0"}
                            << QStringList{"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "/dev/rfcomm0"};
    QTest::newRow("number order within a group")
        << QStringList{"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyUSB0", "/dev/ttyUSB1"}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB10"};
    QTest::newRow("mixed")
        << QStringList{"/dev/ttyS10", "/dev/ttyACM1", "/dev/ttyS2", "/dev/ttyUSB3", "/dev/ttyAMA0",
                       "/dev/ttyACM0", "/dev/ttyUSB1"}
        << QStringList{"/dev/ttyUSB1", "/dev/ttyUSB3", "/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyS2",
                       "/dev/ttyS10", "/dev/ttyAMA0"};
    QTest::newRow("others: by name, then number")
        << QStringList{"/dev/ttyXR1", "/dev/rfcomm10", "/dev/rfcomm2", "/dev/ttyAMA0"}
        << QStringList{"/dev/rfcomm2", "/dev/rfcomm10", "/dev/ttyAMA0", "/dev/ttyXR1"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void PortTest::portOrdering()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, ordered);
    QCOMPARE(platform::SerialPort::OrderPorts(listed), ordered);
}

void PortTest::portNumberBelowOneIsStoredAsOne_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-3") << -3 << 1;
    QTest::newRow("INT_MIN") << INT_MIN << 1;
}

void PortTest::portNumberBelowOneIsStoredAsOne()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    platform::SerialPort port;
    QCOMPARE(port.PortNumber(), 1);
    port.SetPortNumber(written);
    QCOMPARE(port.PortNumber(), stored);
}

QTEST_MAIN(PortTest)
#include "test_port.moc"
