// Recording the four servo positions as table rows and action lines, and
// clearing the table, in both editions.
#include "support/modal.h"
#include "support/rig.h"
#include "support/toolkit_part.h"

#include "platform/dialogs.h"
#include "platform/egrid.h"
#include "platform/superbar.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QTableView>
#include <QtTest>

using panel::Edition;
using testing::Button;
using testing::PanelRig;
using testing::Servo;

namespace {

// Every cell of the table, titles included, and where its focus is.
struct TableSnapshot {
    explicit TableSnapshot(const PanelRig &h) : focus(h.grid()->FocusCell())
    {
        for (int r = 0; r <= 100; ++r)
            for (int c = 0; c <= 4; ++c)
                cells.append(h.grid()->GetCell(r, c));
    }
    bool operator==(const TableSnapshot &o) const { return cells == o.cells && focus == o.focus; }

    QList<QByteArray> cells;
    platform::EGrid::Cell focus;
};

// A row's four cells as a list, so that a failed comparison shows them.
QList<QByteArray> rowOf(const PanelRig &h, int row)
{
    const testing::RowCells cells = h.row(row);
    return {cells.begin(), cells.end()};
}

const QList<QByteArray> kStartRow = {"80", "100", "80", "120"};
const QByteArray kStartLine = "80,100,80,120\r\n";

bool dataCellsEmptyFrom(const PanelRig &h, int firstRow)
{
    for (int r = firstRow; r <= 100; ++r)
        for (int c = 1; c <= 4; ++c)
            if (!h.grid()->GetCell(r, c).isEmpty())
                return false;
    return true;
}

} // namespace

class RecordingTest : public QObject {
    Q_OBJECT
    static void editions_data();

private Q_SLOTS:
    void recordStoresTheSliderPositions_data() { editions_data(); }
    void recordStoresTheSliderPositions();
    void fullTableShowsMessageAndChangesNothing_data();
    void fullTableShowsMessageAndChangesNothing();
    void clearEmptiesTableButKeepsActionText_data() { editions_data(); }
    void clearEmptiesTableButKeepsActionText();
    void hundredClearHundredKeepsAllLines();
    void clearWithNothingRecordedWritesTitlesAgain();
    void clearShowsTheTableAsAtStart_data();
    void clearShowsTheTableAsAtStart();
    void recordAfterImportOverwritesRowOne();
};

void RecordingTest::editions_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void RecordingTest::recordStoresTheSliderPositions()
{
    QFETCH(bool, english);
    PanelRig h(english);
    QVERIFY(h.openPort());

    h.click(Button::Record);
    QCOMPARE(rowOf(h, 1), kStartRow);
    QCOMPARE(h.grid()->FocusCell(), (platform::EGrid::Cell{1, 1}));
    QCOMPARE(h.program().actionText, kStartLine);
    QCOMPARE(h.program().recordCount, 1);

    // Record never compares with the row before.
    h.click(Button::Record);
    QCOMPARE(rowOf(h, 2), kStartRow);
    QCOMPARE(h.program().actionText, kStartLine + kStartLine);
    QCOMPARE(h.grid()->FocusCell(), (platform::EGrid::Cell{2, 1}));

    // Record and Clear put nothing on the line.
    h.click(Button::Clear);
    QCOMPARE(h.arm().takeSent(), QByteArray());

    // A minimum below zero lets the gripper go negative; the text carries
    // the minus sign into the row and the line.
    PanelRig::type(h.minimumBox(Servo::Gripper), QStringLiteral("-20"));
    h.keyOnSlider(1, Qt::Key_Home);
    h.keyOnSlider(4, Qt::Key_End);
    QCOMPARE(h.slider(1)->Position(), -20);
    h.click(Button::Record);
    QCOMPARE(rowOf(h, 1), (QList<QByteArray>{"-20", "100", "80", "170"}));
    QCOMPARE(h.program().actionText, kStartLine + kStartLine + "-20,100,80,170\r\n");
    QVERIFY(h.grid()->GetCell(0, 0).isEmpty());
}

void RecordingTest::fullTableShowsMessageAndChangesNothing_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("message");
    QTest::newRow("armpanel") << false << QStringLiteral("存储已满");
    QTest::newRow("armpanel_en") << true << QStringLiteral("Memory full "); // the blank is part of it
}

void RecordingTest::fullTableShowsMessageAndChangesNothing()
{
    QFETCH(bool, english);
    QFETCH(QString, message);
    PanelRig h(english);
    testing::ModalCloser closer;

    for (int i = 0; i < 100; ++i)
        h.click(Button::Record);
    QCOMPARE(closer.seen().size(), 0);
    QCOMPARE(h.program().recordCount, 100);
    QCOMPARE(rowOf(h, 100), kStartRow);
    QCOMPARE(h.program().actionText, kStartLine.repeated(100));

    // A slider moved first would show in any cell that Record still wrote.
    h.keyOnSlider(3, Qt::Key_Right);
    h.grid()->SetFocusCell(40, 2);
    const TableSnapshot before(h);
    h.click(Button::Record);
    h.click(Button::Record);

    QCOMPARE(closer.texts(), (QStringList{message, message}));
    const testing::SeenBox &box = closer.seen().first();
    QCOMPARE(box.caption, platform::DefaultCaption());
    QCOMPARE(box.buttons, 1);
    QVERIFY(!box.hasIcon);
    QVERIFY(TableSnapshot(h) == before);
    QCOMPARE(h.program().recordCount, 100);
    QCOMPARE(h.program().actionText, kStartLine.repeated(100));
}

void RecordingTest::clearEmptiesTableButKeepsActionText()
{
    QFETCH(bool, english);
    PanelRig h(english);
    const QByteArray firstTitle = h.grid()->GetCell(0, 1);
    const QByteArray lastRowTitle = h.grid()->GetCell(100, 0);

    h.click(Button::Record);
    h.keyOnSlider(2, Qt::Key_Right); // shoulder 101
    h.click(Button::Record);
    h.click(Button::Clear);

    QVERIFY(dataCellsEmptyFrom(h, 1));
    QCOMPARE(h.grid()->FocusCell(), (platform::EGrid::Cell{-1, -1}));
    QCOMPARE(h.grid()->GetCell(0, 1), firstTitle);
    QCOMPARE(h.grid()->GetCell(100, 0), lastRowTitle);
    QVERIFY(h.grid()->GetCell(0, 0).isEmpty());
    QCOMPARE(h.program().recordCount, 0);
    QCOMPARE(h.program().actionText, kStartLine + "80,101,80,120\r\n");

    h.keyOnSlider(2, Qt::Key_Right); // shoulder 102
    h.click(Button::Record);
    QCOMPARE(rowOf(h, 1), (QList<QByteArray>{"80", "102", "80", "120"}));
    QVERIFY(dataCellsEmptyFrom(h, 2));
    QCOMPARE(h.program().actionText, kStartLine + "80,101,80,120\r\n" "80,102,80,120\r\n");
    QVERIFY(h.grid()->GetCell(0, 0).isEmpty());
}

void RecordingTest::hundredClearHundredKeepsAllLines()
{
    PanelRig h(Edition::Chinese());
    testing::ModalCloser closer;
    for (int i = 0; i < 100; ++i)
        h.click(Button::Record);
    h.click(Button::Clear);
    h.keyOnSlider(1, Qt::Key_Left); // gripper 79
    for (int i = 0; i < 100; ++i)
        h.click(Button::Record);

    QCOMPARE(closer.seen().size(), 0);
    QCOMPARE(rowOf(h, 1), (QList<QByteArray>{"79", "100", "80", "120"}));
    QCOMPARE(rowOf(h, 100), (QList<QByteArray>{"79", "100", "80", "120"}));
    QCOMPARE(h.program().actionText, kStartLine.repeated(100) + QByteArray("79,100,80,120\r\n").repeated(100));
}

void RecordingTest::clearWithNothingRecordedWritesTitlesAgain()
{
    PanelRig h(Edition::Chinese());
    const TableSnapshot atStart(h);
    // A title written over and a focus set: Clear puts the titles back and
    // takes the focus and the selection away.
    h.grid()->SetCell(0, 2, QByteArray("x"));
    h.grid()->SetCell(7, 0, QByteArray("y"));
    h.grid()->SetFocusCell(7, 3);
    h.click(Button::Clear);

    QVERIFY(TableSnapshot(h) == atStart);
    QCOMPARE(platform::FromGbk(h.grid()->GetCell(0, 2)), QStringLiteral("大臂舵机"));
    QCOMPARE(platform::FromGbk(h.grid()->GetCell(7, 0)), QStringLiteral("动作 7"));
    QVERIFY(!testing::ToolkitPart<QTableView>(h.grid())->selectionModel()->hasSelection());
    QCOMPARE(h.program().recordCount, 0);
    QVERIFY(h.program().actionText.isEmpty());
}

void RecordingTest::clearShowsTheTableAsAtStart_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("records");
    // The table shows about twenty rows at once: a few records leave it at
    // its top, more scroll it down.
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        QTest::addRow("%s, 3 records", edition) << english << 3;
        QTest::addRow("%s, 25 records", edition) << english << 25;
        QTest::addRow("%s, 100 records", edition) << english << 100;
    }
}

void RecordingTest::clearShowsTheTableAsAtStart()
{
    QFETCH(bool, english);
    QFETCH(int, records);
    PanelRig h(english, PanelRig::Show::Shown);
    platform::EGrid *grid = h.grid();
    const QImage atStart = grid->grab().toImage();

    for (int i = 0; i < records; ++i)
        h.click(Button::Record);
    QVERIFY(grid->grab().toImage() != atStart);
    h.click(Button::Clear);

    QCOMPARE(grid->grab().toImage(), atStart);
    // Row 1 is where the next Record writes, and it is in view.
    const QTableView *view = testing::ToolkitPart<QTableView>(grid);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->model()->index(0, 0))));
}

void RecordingTest::recordAfterImportOverwritesRowOne()
{
    PanelRig h(Edition::English());
    // What an import of a three-line file leaves: rows 1 to 3 filled, the
    // count and the action text untouched.
    h.fillRow(1, {"1", "2", "3", "4"});
    h.fillRow(2, {"5", "6", "7", "8"});
    h.fillRow(3, {"9", "x", "", "\xB6\xAF"});
    h.click(Button::Record);

    QCOMPARE(rowOf(h, 1), kStartRow);
    QCOMPARE(rowOf(h, 2), (QList<QByteArray>{"5", "6", "7", "8"}));
    QCOMPARE(rowOf(h, 3), (QList<QByteArray>{"9", "x", "", "\xB6\xAF"}));
    QCOMPARE(h.program().actionText, kStartLine);
    QCOMPARE(h.program().recordCount, 1);
    QVERIFY(h.grid()->GetCell(0, 0).isEmpty());
}

QTEST_MAIN(RecordingTest)
#include "test_recording.moc"
