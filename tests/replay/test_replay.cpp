// Replaying the action table on a real (pseudo-terminal) arm: what goes on
// the line and in which order, the cycles box, Stop, and everything the
// operator does while the replay waits between rows.
#include "replay_watch.h"
#include "support/modal.h"
#include "support/rig.h"

#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using panel::Edition;
using testing::Button;
using testing::FocusLog;
using testing::OnceWhen;
using testing::PanelRig;
using testing::Servo;

namespace {

// Short enough to keep the tests quick, long enough that every wait is a
// real one in which the test can act.
constexpr int kQuickDelayMs = 20;

// A replay about to start: numbered rows 1 to `rows` in the table, quick
// waits, the arm's port open unless told otherwise, the table's focus
// watched and every message box closed as it comes up.
struct Scene : PanelRig {
    explicit Scene(const Edition &edition, int rows = 0, Port port = Port::Opened, Show show = Show::Hidden)
        : PanelRig(edition, show, port), focus(grid())
    {
        program().stepDelayMs = kQuickDelayMs;
        fillNumberedRows(rows);
        ready = arm().ok() && (port == Port::LeftClosed || serialPortIsOpen());
    }
    std::function<bool()> waitingBefore(int n) const { return testing::WaitingBefore(program(), focus, n); }

    FocusLog focus;
    testing::ModalCloser closer;
    bool ready = false;
};

} // namespace

class ReplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsGoOutInTableOrderEveryCycle();
    void cellsGoOutUnchanged_data();
    void cellsGoOutUnchanged();
    void cellOpenedInTheEditorGoesOutUnchanged_data();
    void cellOpenedInTheEditorGoesOutUnchanged();
    void cyclesBoxSetsThePasses_data();
    void cyclesBoxSetsThePasses();
    void emptyFirstRowEndsAtOnceWhateverTheCount();
    void cyclesBoxIsReadOnceAtTheStart();
    void fullTableTwice();
    void stopDuringWaitEndsAfterThatRow();
    void stopWhileIdleThenRunReplays();
    void runClickDuringReplayIsIgnored_data();
    void runClickDuringReplayIsIgnored();
    void statusNamesTheRealPortState_data();
    void statusNamesTheRealPortState();
    void controlsUsedDuringWaitSendBetweenRows_data();
    void controlsUsedDuringWaitSendBetweenRows();
    void recordDuringReplayIsReplayedWhenReached();
    void clearDuringReplayEndsAtTheNextRow();
    void importDuringReplayIsReplayedFromTheNextRow();
    void windowClosedDuringWaitEndsReplayAtOnce();
};

void ReplayTest::rowsGoOutInTableOrderEveryCycle()
{
    Scene s(Edition::Chinese(), 3);
    QVERIFY(s.ready);
    s.fillNumberedRow(5); // behind the empty row 4: never reached
    s.setCycles(QStringLiteral("2"));

    s.click(Button::Run);

    const QByteArray pass = s.rowCommand(1) + s.rowCommand(2) + s.rowCommand(3);
    QCOMPARE(s.arm().takeSent(), pass + pass);
    QCOMPARE(s.focus.rows(), QList<int>({1, 2, 3, 1, 2, 3}));
    QCOMPARE(s.closer.texts(), QStringList{QStringLiteral("运行结束")});
    QCOMPARE(s.closer.seen().first().caption, platform::DefaultCaption());
    // A replay that was not stopped leaves its run text up.
    QCOMPARE(s.statusText(), QStringLiteral("端口状态：串口打开          运行状态：运行"));
    QVERIFY(!s.program().replaying());
}

void ReplayTest::cellsGoOutUnchanged_data()
{
    QTest::addColumn<QByteArray>("c1");
    QTest::addColumn<QByteArray>("c2");
    QTest::addColumn<QByteArray>("c3");
    QTest::addColumn<QByteArray>("c4");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("first cell only") << QByteArray("90") << QByteArray() << QByteArray() << QByteArray()
                                     << QByteArray("90abcd");
    QTest::newRow("middle cells empty") << QByteArray("80") << QByteArray() << QByteArray()
                                        << QByteArray("120") << QByteArray("80abc120d");
    // GBK text, a byte pair that is not GBK, blanks and a comma: no
    // trimming, no check, no re-encoding.
    QTest::newRow("any bytes") << QByteArray("\xB6\xAF\xD7\xF7") << QByteArray("\xFF\xFE")
                               << QByteArray(" 7 ") << QByteArray("x,y")
                               << QByteArray("\xB6\xAF\xD7\xF7" "a\xFF\xFE" "b 7 cx,yd");
    QTest::newRow("negative position") << QByteArray("-5") << QByteArray("100") << QByteArray("80")
                                       << QByteArray("120") << QByteArray("-5a100b80c120d");
}

void ReplayTest::cellsGoOutUnchanged()
{
    QFETCH(QByteArray, c1);
    QFETCH(QByteArray, c2);
    QFETCH(QByteArray, c3);
    QFETCH(QByteArray, c4);
    QFETCH(QByteArray, command);

    Scene s(Edition::Chinese());
    QVERIFY(s.ready);
    s.fillRow(1, {c1, c2, c3, c4});
    s.setCycles(QStringLiteral("2"));

    s.click(Button::Run);

    QCOMPARE(s.arm().takeSent(), command + command);
    QCOMPARE(s.program().runCommand, QByteArray("abcd")); // the empty row 2 ended each pass
}

void ReplayTest::cellOpenedInTheEditorGoesOutUnchanged_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void ReplayTest::cellOpenedInTheEditorGoesOutUnchanged()
{
    QFETCH(bool, english);
    Scene s(PanelRig::EditionOf(english), 0, Scene::Port::Opened, Scene::Show::Shown);
    QVERIFY(s.ready);
    // An imported line far longer than any position, partly not GBK.
    const QByteArray longCell = QByteArray(40000, '7') + "\xFF\xFE";
    s.fillRow(1, {longCell, "100", "80", "120"});
    const QByteArray command = longCell + "a100b80c120d";

    // The operator opens the cell's editor and leaves it with Enter.
    platform::EGrid *grid = s.grid();
    QTableView *view = testing::ToolkitPart<QTableView>(grid);
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(view->viewport()->findChild<QLineEdit *>());
    const QPointer<QLineEdit> editor = view->viewport()->findChild<QLineEdit *>();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(grid->GetCell(1, 1), longCell);

    s.focus.restart();
    QByteArray read;
    OnceWhen look(s.waitingBefore(1), [&] { read = s.program().runCommand; });
    s.click(Button::Run);

    QVERIFY(look.fired());
    QCOMPARE(read.size(), command.size());
    QCOMPARE(read, command);
    // The English replay sends no rows.
    QCOMPARE(s.arm().takeSent(), english ? QByteArray() : command);
}

void ReplayTest::cyclesBoxSetsThePasses_data()
{
    QTest::addColumn<QString>("cycles");
    QTest::addColumn<int>("passes");
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("-2") << "-2" << 0;
    QTest::newRow("no number") << "x" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("2.9 truncates") << "2.9" << 2;
    QTest::newRow("2^32+1 keeps the low 32 bits") << "4294967297" << 1;
    QTest::newRow("2^31 reads negative") << "2147483648" << 0;
    QTest::newRow("too large for 64 bits") << "1e30" << 0;
}

void ReplayTest::cyclesBoxSetsThePasses()
{
    QFETCH(QString, cycles);
    QFETCH(int, passes);

    Scene s(Edition::Chinese(), 1);
    QVERIFY(s.ready);
    PanelRig::paste(s.cyclesBox(), cycles);

    s.click(Button::Run);

    QCOMPARE(s.arm().takeSent(), s.rowCommand(1).repeated(passes));
    QCOMPARE(s.focus.count(), passes);
    QCOMPARE(s.closer.texts(), QStringList{QStringLiteral("运行结束")});
    // Even with no pass at all the run text is up.
    QCOMPARE(s.statusText(), QStringLiteral("端口状态：串口打开          运行状态：运行"));
}

void ReplayTest::emptyFirstRowEndsAtOnceWhateverTheCount()
{
    // Counting two thousand million passes over an empty row 1 would leave
    // the window dead for minutes; nothing can fill the table meanwhile, so
    // the replay ends at the first one.
    Scene s(Edition::Chinese());
    QVERIFY(s.ready);
    s.fillNumberedRow(2); // behind the empty row 1: never reached
    s.setCycles(QStringLiteral("2147483647"));

    s.click(Button::Run);

    QCOMPARE(s.closer.texts(), QStringList{QStringLiteral("运行结束")});
    QCOMPARE(s.focus.count(), 0);
    QCOMPARE(s.arm().takeSent(), QByteArray());
}

void ReplayTest::cyclesBoxIsReadOnceAtTheStart()
{
    Scene s(Edition::Chinese(), 2);
    QVERIFY(s.ready);
    OnceWhen more(s.waitingBefore(2), [&] { s.setCycles(QStringLiteral("5")); });

    s.click(Button::Run);

    QVERIFY(more.fired());
    QCOMPARE(s.focus.rows(), QList<int>({1, 2}));
    QCOMPARE(s.closer.texts().size(), 1);
}

void ReplayTest::fullTableTwice()
{
    Scene s(Edition::Chinese(), 100);
    QVERIFY(s.ready);
    s.program().stepDelayMs = 1;
    QByteArray pass;
    for (int r = 1; r <= 100; ++r)
        pass += s.rowCommand(r);
    s.setCycles(QStringLiteral("2"));

    s.click(Button::Run);

    QCOMPARE(s.arm().takeSent(), pass + pass);
    QCOMPARE(s.focus.count(), 200);
    QCOMPARE(s.focus.rows().at(99), 100);
    QCOMPARE(s.focus.rows().at(100), 1);
    QCOMPARE(s.closer.texts().size(), 1);
}

void ReplayTest::stopDuringWaitEndsAfterThatRow()
{
    Scene s(Edition::Chinese(), 3);
    QVERIFY(s.ready);
    s.setCycles(QStringLiteral("3"));
    QString statusAtEnd;
    s.closer.onBox = [&](QWidget *) { statusAtEnd = s.statusText(); };
    OnceWhen stop(s.waitingBefore(2), [&] { s.click(Button::Stop); });

    s.click(Button::Run);

    QVERIFY(stop.fired());
    const QByteArray expected = s.rowCommand(1) + s.rowCommand(2);
    QCOMPARE(s.arm().takeSent(), expected);
    QCOMPARE(s.focus.rows(), QList<int>({1, 2}));
    QCOMPARE(s.grid()->FocusCell(), (platform::EGrid::Cell{2, 1}));
    QCOMPARE(s.closer.texts(), QStringList{QStringLiteral("运行结束")});
    QCOMPARE(statusAtEnd, QStringLiteral("端口状态：串口打开          运行状态：停止"));
    QCOMPARE(s.statusText(), statusAtEnd);
}

void ReplayTest::stopWhileIdleThenRunReplays()
{
    Scene s(Edition::Chinese(), 2, Scene::Port::LeftClosed);
    s.click(Button::Stop);
    QCOMPARE(s.program().stopRequested, 1);
    QCOMPARE(s.statusText(), QStringLiteral("端口状态：串口关闭          运行状态：停止"));

    QVERIFY(s.openPort());
    s.click(Button::Run);

    QCOMPARE(s.arm().takeSent(), s.rowCommand(1) + s.rowCommand(2));
    QCOMPARE(s.program().stopRequested, 0);
    QCOMPARE(s.statusText(), QStringLiteral("端口状态：串口打开          运行状态：运行"));
}

void ReplayTest::runClickDuringReplayIsIgnored_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<int>("rowsSent");
    QTest::newRow("Run alone") << false << 3;
    // A nested replay would clear the pending stop request as it started.
    QTest::newRow("Stop, then Run") << true << 2;
}

void ReplayTest::runClickDuringReplayIsIgnored()
{
    QFETCH(bool, stopFirst);
    QFETCH(int, rowsSent);

    Scene s(Edition::Chinese(), 3);
    QVERIFY(s.ready);
    QByteArray expected;
    for (int r = 1; r <= rowsSent; ++r)
        expected += s.rowCommand(r);
    OnceWhen again(s.waitingBefore(2), [&] {
        if (stopFirst)
            s.click(Button::Stop);
        s.click(Button::Run);
    });

    s.click(Button::Run);

    QVERIFY(again.fired());
    QCOMPARE(s.arm().takeSent(), expected);
    QCOMPARE(s.focus.count(), rowsSent);
    QCOMPARE(s.closer.texts().size(), 1);
}

void ReplayTest::statusNamesTheRealPortState_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("stopped");
    QTest::newRow("armpanel, open") << false << true
                                    << QStringLiteral("端口状态：串口打开          运行状态：运行")
                                    << QStringLiteral("端口状态：串口打开          运行状态：停止");
    QTest::newRow("armpanel, closed") << false << false
                                      << QStringLiteral("端口状态：串口关闭          运行状态：运行")
                                      << QStringLiteral("端口状态：串口关闭          运行状态：停止");
    QTest::newRow("armpanel_en, open") << true << true << QStringLiteral("Port：open          Statu：Run")
                                       << QStringLiteral("Port：Open          Statu：Stop");
    QTest::newRow("armpanel_en, closed") << true << false
                                         << QStringLiteral("Port：Close          Statu：Run")
                                         << QStringLiteral("Port：Close          Statu：Stop");
}

void ReplayTest::statusNamesTheRealPortState()
{
    QFETCH(bool, english);
    QFETCH(bool, open);
    QFETCH(QString, running);
    QFETCH(QString, stopped);

    Scene s(PanelRig::EditionOf(english), 2, open ? Scene::Port::Opened : Scene::Port::LeftClosed);
    QVERIFY(s.ready);
    QString duringWait;
    QString afterStop;
    OnceWhen stop(s.waitingBefore(2), [&] {
        duringWait = s.statusText();
        s.click(Button::Stop);
        afterStop = s.statusText();
    });

    s.click(Button::Run);

    QCOMPARE(duringWait, running);
    QCOMPARE(afterStop, stopped);
    QCOMPARE(s.statusText(), stopped);
}

void ReplayTest::controlsUsedDuringWaitSendBetweenRows_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("line");
    // Row 1 is 11a12b13c14d and row 2 21a22b23c24d. In the wait before row 2
    // the elbow steps right (81c), the gripper's minimum is typed as 90
    // (which lifts the gripper from 80: 90a) and, where they exist, the two
    // mode buttons are clicked (m, n).
    QTest::newRow("armpanel") << false << true << QByteArray("11a12b13c14d81c90amn21a22b23c24d");
    QTest::newRow("armpanel, port closed") << false << false << QByteArray();
    // The English replay sends no rows; the controls still send.
    QTest::newRow("armpanel_en") << true << true << QByteArray("81c90a");
    QTest::newRow("armpanel_en, port closed") << true << false << QByteArray();
}

void ReplayTest::controlsUsedDuringWaitSendBetweenRows()
{
    QFETCH(bool, english);
    QFETCH(bool, open);
    QFETCH(QByteArray, line);

    Scene s(PanelRig::EditionOf(english), 2, open ? Scene::Port::Opened : Scene::Port::LeftClosed);
    QVERIFY(s.ready);
    OnceWhen operate(s.waitingBefore(2), [&] {
        s.keyOnSlider(3, Qt::Key_Right);
        PanelRig::type(s.minimumBox(Servo::Gripper), QStringLiteral("90"));
        if (!english) {
            s.click(Button::PotentiometerMode);
            s.click(Button::HostMode);
        }
    });

    s.click(Button::Run);

    QVERIFY(operate.fired());
    QCOMPARE(s.arm().takeSent(), line);
    // Sending or not, the replay steps through the rows the same way.
    QCOMPARE(s.focus.rows(), QList<int>({1, 2}));
    QCOMPARE(s.closer.texts(), QStringList{english ? QStringLiteral("Stop") : QStringLiteral("运行结束")});
}

void ReplayTest::recordDuringReplayIsReplayedWhenReached()
{
    Scene s(Edition::Chinese());
    QVERIFY(s.ready);
    s.click(Button::Record); // row 1: 80, 100, 80, 120
    s.focus.restart();
    // In the wait before row 1 (row 1 is already read), the elbow moves and
    // Record fills row 2.
    OnceWhen record(s.waitingBefore(1), [&] {
        s.keyOnSlider(3, Qt::Key_Right);
        s.click(Button::Record);
    });

    s.click(Button::Run);

    QVERIFY(record.fired());
    // The elbow's own command goes out at once, ahead of row 1.
    const QByteArray expected("81c" "80a100b80c120d" "80a100b81c120d");
    QCOMPARE(s.arm().takeSent(), expected);
    // Record's own focus move, then the replay's two rows.
    QCOMPARE(s.focus.rows(), QList<int>({2, 1, 2}));
    QCOMPARE(s.program().recordCount, 2);
}

void ReplayTest::clearDuringReplayEndsAtTheNextRow()
{
    Scene s(Edition::Chinese(), 3);
    QVERIFY(s.ready);
    const QByteArray expected = s.rowCommand(1) + s.rowCommand(2);
    // With the table emptied every later pass ends at row 1, however many
    // are left.
    s.setCycles(QStringLiteral("2147483647"));
    OnceWhen clear(s.waitingBefore(2), [&] { s.click(Button::Clear); });

    s.click(Button::Run);

    QVERIFY(clear.fired());
    // Row 2 was read before its wait began, so it still goes out.
    QCOMPARE(s.arm().takeSent(), expected);
    QCOMPARE(s.focus.rows(), QList<int>({1, 2}));
    QCOMPARE(s.closer.texts().size(), 1);
}

void ReplayTest::importDuringReplayIsReplayedFromTheNextRow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("actions.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n");
    }

    Scene s(Edition::Chinese(), 2);
    QVERIFY(s.ready);
    const QByteArray expected = s.rowCommand(1) + s.rowCommand(2) + "9a10b11c12d";
    OnceWhen import(s.waitingBefore(2), [&] {
        testing::WhenModal([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(path);
            static_cast<QDialog *>(files)->accept();
        });
        s.click(Button::Import);
    });

    s.click(Button::Run);

    QVERIFY(import.fired());
    // Row 2 was read before the import replaced it; row 3 came with the file.
    QCOMPARE(s.arm().takeSent(), expected);
    QCOMPARE(s.focus.rows(), QList<int>({1, 2, 3}));
    QCOMPARE(s.grid()->GetCell(2, 1), QByteArray("5"));
}

void ReplayTest::windowClosedDuringWaitEndsReplayAtOnce()
{
    Scene s(Edition::Chinese(), 2);
    QVERIFY(s.ready);
    s.program().stepDelayMs = 60000; // far longer than the test may take
    OnceWhen close(s.waitingBefore(1), [&] { QTest::keyClick(s.cyclesBox(), Qt::Key_Escape); });

    s.click(Button::Run);

    QVERIFY(close.fired());
    QVERIFY(s.window()->IsClosed());
    QVERIFY(!s.program().replaying());
    QVERIFY(s.focus.now() < 30000LL * 1000 * 1000); // long before the wait would have ended
    QCOMPARE(s.closer.seen().size(), 0);
    QCOMPARE(s.focus.count(), 0);
    QCOMPARE(s.arm().takeSent(), QByteArray());
    QCOMPARE(s.statusText(), QStringLiteral("端口状态：串口打开          运行状态：运行"));
}

QTEST_MAIN(ReplayTest)
#include "test_replay.moc"
