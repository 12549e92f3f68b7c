// The serial link as the operator drives it: which COM port is used, opening
// and closing it, the two mode commands and what the status bar says; and the
// port component's own promises (line settings, exclusive open, sends that
// keep what has gone out and take back what could not). Every device is a
// real pseudo-terminal reached through the program's own COM-number
// resolver. What a misbehaving controller does to the link (vanishing,
// flooding it with input) is tested with the other device faults.
#include "core/commands.h"
#include "platform/combobox.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/modal.h"
#include "support/pty_device.h"
#include "support/rig.h"
#include "support/toolkit_part.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using testing::Button;
using testing::PanelRig;
using Show = PanelRig::Show;
using Port = PanelRig::Port;

// Only a pick from the list selects a port: the combo box's calls that
// would let code or typed text pick one do not compile on the port list.
ARMPANEL_CALL_DETECTOR(HasSetCurrentIndex, setCurrentIndex(0));
ARMPANEL_CALL_DETECTOR(HasSetInsertPolicy, setInsertPolicy(QComboBox::InsertAtTop));
ARMPANEL_CALL_DETECTOR(HasSetCompleter, setCompleter(nullptr));
static_assert(!HasSetCurrentIndex<platform::ComboBox>::value &&
              !HasSetInsertPolicy<platform::ComboBox>::value &&
              !HasSetCompleter<platform::ComboBox>::value);
static_assert(HasSetCurrentIndex<QComboBox>::value, "the detector sees the toolkit's calls");

namespace {

const QString kOpenedZh = QStringLiteral("端口状态：端口打开");
const QString kClosedZh = QStringLiteral("端口状态：端口关闭");
const QString kOpenedEn = QStringLiteral("Port：Open");
const QString kClosedEn = QStringLiteral("Port：Close");

// Moves the elbow slider one step by key, as the operator would, and gives
// the command that move sends.
QByteArray nudge(const PanelRig &rig)
{
    platform::SuperBar *elbow = rig.elbowSlider();
    QTest::keyClick(elbow, elbow->Position() < elbow->Maximum() ? Qt::Key_Right : Qt::Key_Left);
    return QByteArray::number(elbow->Position()) + 'c';
}

// The port button's caption (armpanel_en changes it with the port's state).
QString caption(const PanelRig &rig) { return rig.button(Button::Port)->text(); }

enum class Pick { Mouse, Keyboard };

// A desktop gives the window its activation back once the drop-down list has
// closed; the offscreen platform leaves it with the hidden list.
void giveActivationBack(QWidget *list) { QApplication::setActiveWindow(list->window()); }

// A pick from the drop-down list, the way an operator makes it. Returns as
// soon as the gesture that completes the pick has been handled.
void pickFromList(platform::ComboBox *control, int index, Pick how)
{
    QComboBox *list = testing::ToolkitPart<QComboBox>(control);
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
        // The toolkit's list ignores a release that follows the opening click
        // sooner than a double click would: the operator's second click comes
        // later than that, and so must this one.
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
    giveActivationBack(list);
}

// Makes a pick and waits until the program has taken it.
void pickAndSettle(platform::ComboBox *list, int index)
{
    QSignalSpy picked(list, &platform::ComboBox::itemSelected);
    pickFromList(list, index, Pick::Keyboard);
    QTRY_COMPARE(picked.count(), 1);
    QCoreApplication::processEvents();
    // The list's own activation may have come in with the events just
    // handled, after the pick had given the activation back.
    giveActivationBack(list);
}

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
    testing::PtyDevice com2;
    PanelRig rig(english, Show::Shown);
    testing::PtyDevice &com1 = rig.arm();
    rig.resolver().set(2, com2.path());
    QCOMPARE(rig.portList()->CurrentSelection(), -1);
    QCOMPARE(testing::ToolkitPart<QComboBox>(rig.portList())->currentText(), QString());

    rig.click(Button::Port);
    QVERIFY(rig.serialPortIsOpen());
    QCOMPARE(rig.serialPort()->DeviceName(), com1.path());
    QCOMPARE(rig.statusText(), english ? kOpenedEn : kOpenedZh);
    const QByteArray command = nudge(rig);
    QCOMPARE(com1.takeSent(), command);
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
    testing::PtyDevice picked;
    PanelRig rig(false, Show::Shown);
    testing::PtyDevice &com1 = rig.arm();
    if (index > 0)
        rig.resolver().set(index + 1, picked.path());
    testing::PtyDevice &expected = index > 0 ? picked : com1;
    platform::ComboBox *list = rig.portList();
    platform::SerialPort *port = rig.serialPort();

    const QString startText = rig.statusText();
    QSignalSpy selected(list, &platform::ComboBox::itemSelected);
    port->SetPortNumber(5); // stands for an earlier pick

    pickFromList(list, index, Pick(how));
    if (QTest::currentTestFailed())
        return;
    // The gesture has been handled; the pick itself is still on its way.
    QCOMPARE(selected.count(), 0);
    QCOMPARE(port->PortNumber(), 5);
    QTRY_COMPARE(selected.count(), 1);
    QCOMPARE(port->PortNumber(), index + 1);
    // A pick opens nothing and writes no status.
    QVERIFY(!rig.serialPortIsOpen());
    QCOMPARE(rig.statusText(), startText);

    rig.click(Button::Port);
    QCOMPARE(port->DeviceName(), expected.path());
    const QByteArray command = nudge(rig);
    QCOMPARE(expected.takeSent(), command);
    if (index > 0)
        QCOMPARE(com1.takeSent(), QByteArray());
}

void PortTest::repickOfTheSelectedItemWritesTheNumberAgain()
{
    PanelRig rig(false, Show::Shown);
    platform::SerialPort *port = rig.serialPort();
    QSignalSpy selected(rig.portList(), &platform::ComboBox::itemSelected);
    pickFromList(rig.portList(), 2, Pick::Keyboard);
    QTRY_COMPARE(selected.count(), 1);
    QCOMPARE(port->PortNumber(), 3);

    port->SetPortNumber(7); // so that writing 3 again shows
    pickFromList(rig.portList(), 2, Pick::Mouse);
    QTRY_COMPARE(selected.count(), 2);
    QCOMPARE(port->PortNumber(), 3);
    QVERIFY(!rig.serialPortIsOpen());
}

void PortTest::pickWithNothingSelectedMeansCom1()
{
    PanelRig rig(false, Show::Shown);
    rig.serialPort()->SetPortNumber(4);
    QCOMPARE(rig.portList()->CurrentSelection(), -1);
    Q_EMIT rig.portList()->itemSelected();
    QCOMPARE(rig.serialPort()->PortNumber(), 1);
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
    testing::PtyDevice com2, com5;
    PanelRig rig(false, Show::Shown);
    rig.resolver().set(2, com2.path());
    rig.resolver().set(5, com5.path());
    testing::PtyDevice &expected = pickedBefore == 1 ? com2 : rig.arm();

    platform::ComboBox *list = rig.portList();
    if (pickedBefore >= 0)
        pickAndSettle(list, pickedBefore);
    QSignalSpy selected(list, &platform::ComboBox::itemSelected);
    const int numberBefore = rig.serialPort()->PortNumber();

    rig.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window()));
    QLineEdit *field = testing::ToolkitPart<QComboBox>(list)->lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("COM5"));
    if (enter)
        QTest::keyClick(field, Qt::Key_Return);
    else
        rig.click(Button::Record); // the focus moves to Record
    // A pick would come through a posted event: deliver whatever is posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(selected.count(), 0);
    QCOMPARE(rig.serialPort()->PortNumber(), numberBefore);
    QCOMPARE(field->text(), QStringLiteral("COM5"));

    rig.click(Button::Port);
    const QByteArray command = nudge(rig);
    QCOMPARE(expected.takeSent(), command);
    QCOMPARE(com5.takeSent(), QByteArray());
}

void PortTest::pickWhileOpenWaitsForTheNextOpen_data() { addEditionRows(); }

// armpanel: the next Open moves to the new pick; armpanel_en: the next click
// closes and the one after opens it.
void PortTest::pickWhileOpenWaitsForTheNextOpen()
{
    QFETCH(bool, english);
    testing::PtyDevice com2;
    PanelRig rig(english, Show::Shown, Port::Opened);
    testing::PtyDevice &com1 = rig.arm();
    rig.resolver().set(2, com2.path());
    pickAndSettle(rig.portList(), 1);

    QByteArray command = nudge(rig);
    QCOMPARE(com1.takeSent(), command);
    QCOMPARE(com2.takeSent(), QByteArray());

    if (english) {
        rig.click(Button::Port); // closes
        nudge(rig);
        QCOMPARE(com1.takeSent(), QByteArray());
    }
    rig.click(Button::Port); // opens COM2
    QCOMPARE(rig.statusText(), english ? kOpenedEn : kOpenedZh);
    command = nudge(rig);
    QCOMPARE(com2.takeSent(), command);
    QCOMPARE(com1.takeSent(), QByteArray());
}

// ------------------------------------------------------------- open and close

void PortTest::twoOpensCloseAndReopen()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    QVERIFY(rig.serialPortIsOpen());

    // Someone changes the line under the open port; only a fresh open puts
    // the panel's settings back.
    struct termios t {};
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    cfsetspeed(&t, B300);
    t.c_iflag |= IXON;
    QCOMPARE(tcsetattr(arm.masterFd(), TCSANOW, &t), 0);
    rig.statusBar()->SetPaneText(0, "-");

    rig.click(Button::Port);
    QVERIFY(rig.serialPortIsOpen());
    QCOMPARE(rig.statusText(), kOpenedZh);
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QVERIFY(!(t.c_iflag & IXON));
    const QByteArray command = nudge(rig);
    QCOMPARE(arm.takeSent(), command);
}

void PortTest::closeShowsClosedTextAndStopsSends()
{
    PanelRig rig(false, Show::Shown);
    testing::ModalCloser closer;

    rig.click(Button::ClosePort); // Close before any Open
    QCOMPARE(rig.statusText(), kClosedZh);
    QVERIFY(!rig.serialPortIsOpen());

    rig.click(Button::Port);
    rig.click(Button::ClosePort);
    QCOMPARE(rig.statusText(), kClosedZh);
    QVERIFY(!rig.serialPortIsOpen());
    nudge(rig);
    rig.click(Button::PotentiometerMode);
    rig.click(Button::HostMode);
    rig.click(Button::ClosePort); // again, on a closed port
    QCOMPARE(rig.statusText(), kClosedZh);
    QCOMPARE(rig.arm().takeSent(), QByteArray());
    QVERIFY(closer.seen().isEmpty());
}

void PortTest::englishPortButtonAlternates()
{
    PanelRig rig(true, Show::Shown);
    QCOMPARE(caption(rig), QStringLiteral("Open"));
    QCOMPARE(rig.portButtonFlag(), 0);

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
        rig.click(Button::Port);
        QCOMPARE(rig.statusText(), step.status);
        QCOMPARE(caption(rig), step.caption);
        QCOMPARE(rig.portButtonFlag(), step.flag);
        QCOMPARE(rig.serialPortIsOpen(), step.flag == 1);
        const QByteArray command = nudge(rig);
        QCOMPARE(rig.arm().takeSent(), step.flag == 1 ? command : QByteArray());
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
    testing::PtyDevice com2;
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
    // The panel has started, its port closed, before COM2 is taken.
    PanelRig rig(english, Show::Shown);
    testing::PtyDevice &com1 = rig.arm();
    testing::ScopedResolver &resolver = rig.resolver();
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

    if (wasOpen)
        QVERIFY(rig.openPort());
    pickAndSettle(rig.portList(), 1);
    testing::ModalCloser closer;

    rig.click(Button::Port);
    QVERIFY(!rig.serialPortIsOpen());
    QCOMPARE(rig.statusText(), english ? kClosedEn : kClosedZh);
    if (english) {
        QCOMPARE(caption(rig), QStringLiteral("Close"));
        QCOMPARE(rig.portButtonFlag(), 0);
    }
    nudge(rig);
    if (!english) {
        rig.click(Button::PotentiometerMode);
        rig.click(Button::HostMode);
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
    rig.click(Button::Port);
    QVERIFY(rig.serialPortIsOpen());
    QCOMPARE(rig.statusText(), english ? kOpenedEn : kOpenedZh);
    if (english) {
        QCOMPARE(caption(rig), QStringLiteral("Open"));
        QCOMPARE(rig.portButtonFlag(), 1);
    }
    const QByteArray command = nudge(rig);
    QCOMPARE(com2.takeSent(), command);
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
    PanelRig rig(false, Show::Shown, Port::Opened);
    const QString device = rig.arm().path();
    QVERIFY(rig.serialPortIsOpen());

    OtherProgram other;
    QVERIFY2(!other.start(device, false, how), geteuid() == 0 ? "as root" : "as a user");
    platform::SerialPort second; // COM1 as well, in this program
    QVERIFY(!second.Start());

    rig.click(Button::ClosePort);
    OtherProgram later;
    QVERIFY(later.start(device, false, how));
}

void PortTest::closingTheWindowReleasesThePort()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    QVERIFY(rig.serialPortIsOpen());

    rig.window()->close();
    QVERIFY(!rig.serialPortIsOpen());
    OtherProgram other;
    QVERIFY(other.start(rig.arm().path(), false));
}

void PortTest::closeKeepsWhatHasBeenSent()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();

    // The controller has not read the commands yet when the port closes.
    arm.stall();
    rig.click(Button::PotentiometerMode);
    const QByteArray sent = 'm' + nudge(rig);
    rig.click(Button::ClosePort);
    QVERIFY(!rig.serialPortIsOpen());
    arm.resume();
    QCOMPARE(arm.takeSent(), sent);

    // The device, with nobody on it in between, takes the next open as ever.
    rig.click(Button::Port);
    const QByteArray next = nudge(rig);
    QCOMPARE(arm.takeSent(), next);
}

// ------------------------------------------------------------ mode commands

void PortTest::modeButtonSendsExactlyItsLetter_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("letter");
    QTest::newRow("potentiometer mode") << int(Button::PotentiometerMode) << QByteArray("m");
    QTest::newRow("host mode") << int(Button::HostMode) << QByteArray("n");
}

void PortTest::modeButtonSendsExactlyItsLetter()
{
    QFETCH(int, button);
    QFETCH(QByteArray, letter);
    PanelRig rig(false, Show::Shown);
    testing::PtyDevice &arm = rig.arm();
    const QString statusBefore = rig.statusText();
    const Button mode = Button(button);

    rig.click(mode); // closed: nothing
    QCOMPARE(arm.takeSent(), QByteArray());
    QCOMPARE(rig.statusText(), statusBefore);

    rig.click(Button::Port);
    QCOMPARE(arm.takeSent(), QByteArray());
    arm.takeChunks();
    for (int click = 0; click < 3; ++click) {
        rig.click(mode);
        QCOMPARE(arm.takeSent(), letter);
        QCOMPARE(arm.takeChunks(), QList<QByteArray>{letter});
    }
    QCOMPARE(rig.statusText(), kOpenedZh);
}

void PortTest::englishHasNoCloseOrModeButtons()
{
    PanelRig rig(true, Show::Shown);
    QVERIFY(rig.button(Button::Port));
    QVERIFY(!rig.button(Button::ClosePort));
    QVERIFY(!rig.button(Button::PotentiometerMode));
    QVERIFY(!rig.button(Button::HostMode));
}

// --------------------------------------------------------- the port component

void PortTest::lineSettingsOnOpen_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("leftCooked"); // by another program, before the open
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        QTest::addRow("%s, the device as it comes", edition) << english << false;
        QTest::addRow("%s, left cooked and slow", edition) << english << true;
    }
}

void PortTest::lineSettingsOnOpen()
{
    QFETCH(bool, english);
    QFETCH(bool, leftCooked);
    PanelRig rig(english, Show::Shown);
    testing::PtyDevice &arm = rig.arm();

    struct termios t {};
    if (leftCooked) {
        // Leave the line cooked and slow, with flow control, as another
        // program might have: the open must set every one of these itself.
        QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
        cfsetspeed(&t, B300);
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
        t.c_iflag |= IXON | IXOFF | ICRNL | ISTRIP | INPCK;
        t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        t.c_oflag |= OPOST | ONLCR;
        QCOMPARE(tcsetattr(arm.masterFd(), TCSANOW, &t), 0);
    }

    rig.click(Button::Port); // a pseudo-terminal has no RTS line: the open still succeeds
    QVERIFY(rig.serialPortIsOpen());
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
    QVERIFY(rig.serialPort()->SendText(action));
    QCOMPARE(arm.takeSent(), action);
    QCOMPARE(arm.takeChunks(), QList<QByteArray>{action});
}

void PortTest::sendsKeepWhatTheDeviceHasNotReadYet()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    QVERIFY(rig.serialPortIsOpen());
    // The controller reads nothing: every byte sent stays queued on the
    // device while the program goes on sending, closing and opening.
    arm.stall();

    QByteArray expected;
    for (int round = 0; round < 5; ++round) {
        rig.click(Button::PotentiometerMode);
        expected += 'm';
        expected += nudge(rig);
        rig.click(Button::HostMode);
        expected += 'n';
    }
    rig.click(Button::Port); // reopening discards nothing that has gone out either
    rig.click(Button::PotentiometerMode);
    expected += 'm';
    arm.resume();
    QCOMPARE(arm.takeSent(), expected);
}

void PortTest::timedOutSendNeverReachesTheLineLater_data() { addEditionRows(); }

// The controller stops reading. Commands go out until the pseudo-terminal is
// full and one cannot get out within its time-out. Once the controller reads
// again, nothing of that command may follow: the arm would take a position
// the program gave up on.
void PortTest::timedOutSendNeverReachesTheLineLater()
{
    QFETCH(bool, english);
    PanelRig rig(english, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    platform::SerialPort *port = rig.serialPort();
    QVERIFY(rig.serialPortIsOpen());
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
    const QByteArray next = nudge(rig);
    QCOMPARE(arm.takeSent(), sent.left(taken) + next);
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
