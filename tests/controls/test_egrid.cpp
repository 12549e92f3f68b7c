// The action table's grid: 101 x 5 cells holding exact bytes, the title row
// and column as headers, the focus cell, the reset, and in-place editing by
// the operator.
#include "platform/egrid.h"
#include "platform/text.h"
#include "support/toolkit_part.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <climits>
#include <functional>

using platform::EGrid;

// Cells are reached only in the grid's own addressing: no other model or
// cell editor can be put behind it, and the view's own model is not handed
// out.
ARMPANEL_CALL_DETECTOR(HasSetModel, setModel(nullptr));
ARMPANEL_CALL_DETECTOR(HasSetItemDelegate, setItemDelegate(nullptr));
ARMPANEL_CALL_DETECTOR(HasModel, model());
// Checked while compiling: a grid that lets callers reach one of these three calls stops the build
// instead of failing a test at run time.
static_assert(!HasSetModel<EGrid>::value && !HasSetItemDelegate<EGrid>::value &&
              !HasModel<EGrid>::value);
// A detector that came out false for every type would satisfy the asserts above without proving
// anything, so it must come out true for a plain table view.
static_assert(HasSetModel<QTableView>::value, "the detector sees the toolkit's calls");

namespace {

// A grid on screen plus the helpers that look behind it. The tests use two numberings: the grid's
// own, where row 0 and column 0 are titles, and the inner model's, which holds just the 100 x 4
// data cells and starts at 0. The helpers taking a row and column expect the grid's numbering and
// convert it in index().
struct ShownGrid {
    ShownGrid()
    {
        // Deliberately smaller than the content: the title column and four data columns at 100
        // each need 500 in width, and 101 rows at 24 need 2424 in height. The scrolling tests
        // depend on both being too large.
        grid.setGeometry(0, 0, 440, 300);
        grid.show();
        // A timeout only warns, so the test body still runs.
        if (!QTest::qWaitForWindowExposed(&grid))
            qWarning("grid not exposed");
    }
    // Every cell, titles included, row by row: 505 values, with cell (r, c) at position r * 5 + c.
    // Two such lists compare equal only if no cell differs.
    QList<QByteArray> allCells() const
    {
        QList<QByteArray> out;
        for (int r = 0; r <= 100; ++r)
            for (int c = 0; c <= 4; ++c)
                out.append(grid.GetCell(r, c));
        return out;
    }
    // The table view inside the grid, which draws it and takes the
    // operator's clicks and keys.
    QTableView *view() const { return testing::ToolkitPart<QTableView>(&grid); }
    // Grid cell (2, 3) is model index (1, 2). Row and column must be at least 1, because titles
    // are header data and have no index of their own.
    QModelIndex index(int row, int column) const { return view()->model()->index(row - 1, column - 1); }
    // The point is in viewport coordinates and follows the current scroll position, so send it to
    // the viewport and only for a cell that is in view.
    QPoint centreOf(int row, int column) const { return view()->visualRect(index(row, column)).center(); }
    // Item views create their cell editors as children of the viewport. The result is null while
    // none exists, and an editor that is closed but not yet destroyed can still be found, which is
    // why callers poll.
    QLineEdit *editor() const { return view()->viewport()->findChild<QLineEdit *>(); }
    bool rowVisible(int row) const
    {
        // The whole rectangle of the row's first data cell must lie inside the viewport, so a row
        // cut off at the edge counts as not visible, and so does one whose first column is
        // scrolled away sideways.
        return view()->viewport()->rect().contains(view()->visualRect(index(row, 1)));
    }

    EGrid grid{101, 5};
};

// Typing characters that have no key of their own (as an input method does).
void typeText(QWidget *target, const QString &text)
{
    // One press and release for each QChar. The key code is 0 and the character travels as the
    // event's text, which is what a line edit inserts.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// What a real double-click delivers: a click, then the double-click press
// and its release (QTest::mouseDClick alone sends only the middle event).
void doubleClick(QWidget *target, QPoint at)
{
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
}

} // namespace

// Lets a QtTest data column carry such a function. The macro has to stand outside any namespace,
// and GridAct further down is an alias of this same type, so it needs no declaration of its own.
Q_DECLARE_METATYPE(std::function<void(ShownGrid &)>)

class EGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest takes a test's rows from the slot of the same name with _data added, so the two must
    // be renamed together.
    void cellsHoldExactBytes_data();
    void cellsHoldExactBytes();
    void numbersAreWrittenAsDecimalText();
    void writesOutsideAreIgnored_data();
    void writesOutsideAreIgnored();
    void titlesShowAsHeadersAndCellsDecoded();
    void focusCell_data();
    void focusCell();
    void focusScrollsRowIntoViewAndClearsSelection();
    void resetEmptiesEverything();
    void resetShowsTheGridAsWhenMade_data();
    void resetShowsTheGridAsWhenMade();
    void typingEditsTheFocusCell();
    void doubleClickEditsTheCell();
    void editorKeepsOrTakesTheText_data();
    void editorKeepsOrTakesTheText();
};

void EGridTest::cellsHoldExactBytes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a number") << 1 << 1 << QByteArray("80");
    QTest::newRow("GBK text") << 7 << 0 << platform::ToGbk(QStringLiteral("动作 7"));
    // The length is given because the bytes include a zero, where a QByteArray built from the bare
    // literal would end.
    QTest::newRow("not GBK") << 50 << 2 << QByteArray("\xff\x80\x81\xfe\x00z", 6);
    QTest::newRow("half a GBK character") << 100 << 4 << QByteArray("9\xb6");
    QTest::newRow("the corner") << 0 << 0 << QByteArray("x");
    QTest::newRow("very long") << 3 << 3 << QByteArray(100000, '5');
    QTest::newRow("empty") << 2 << 2 << QByteArray();
}

void EGridTest::cellsHoldExactBytes()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QByteArray, bytes);
    ShownGrid g;
    // Without an earlier value the "empty" row would pass even if the second write did nothing.
    g.grid.SetCell(row, column, QByteArray("old"));
    g.grid.SetCell(row, column, bytes);
    QCOMPARE(g.grid.GetCell(row, column), bytes);
    QVERIFY(!g.grid.grab().isNull()); // drawing it is fine too
}

void EGridTest::numbersAreWrittenAsDecimalText()
{
    EGrid grid(101, 5);
    // INT_MIN has no positive counterpart in int, so a conversion that negates first would
    // overflow. All the numbers go to the same cell, so each must fully replace the one before:
    // "0" must leave nothing of "80".
    const QList<QPair<int, QByteArray>> cases = {
        {80, "80"}, {0, "0"}, {-20, "-20"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto &c : cases) {
        grid.SetCell(4, 1, c.first);
        QCOMPARE(grid.GetCell(4, 1), c.second);
    }
}

void EGridTest::writesOutsideAreIgnored_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Valid rows are 0 to 100 and valid columns 0 to 4, so the first four rows step just past each
    // edge. In the last one a sum such as row * 5 + column would overflow if it were worked out
    // before the range check.
    QTest::newRow("row 101") << 101 << 1;
    QTest::newRow("column 5") << 1 << 5;
    QTest::newRow("row -1") << -1 << 1;
    QTest::newRow("column -1") << 1 << -1;
    QTest::newRow("far away") << INT_MAX << INT_MIN;
}

void EGridTest::writesOutsideAreIgnored()
{
    QFETCH(int, row);
    QFETCH(int, column);
    ShownGrid g;
    g.grid.SetCell(1, 1, QByteArray("80"));
    const QList<QByteArray> before = g.allCells();
    // The spies start after the write to (1, 1), so its signals are not counted. An ignored write
    // must also be silent, for both the byte and the number overload.
    QSignalSpy data(g.view()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy headers(g.view()->model(), &QAbstractItemModel::headerDataChanged);
    g.grid.SetCell(row, column, QByteArray("99"));
    g.grid.SetCell(row, column, 99);
    QCOMPARE(g.allCells(), before);
    QCOMPARE(data.count() + headers.count(), 0);
    QVERIFY(g.grid.GetCell(row, column).isEmpty());
    QCOMPARE(g.view()->model()->rowCount(), 100);
    QCOMPARE(g.view()->model()->columnCount(), 4);
}

void EGridTest::titlesShowAsHeadersAndCellsDecoded()
{
    ShownGrid g;
    g.grid.SetCell(0, 1, platform::ToGbk(QStringLiteral("爪舵机")));
    g.grid.SetCell(100, 0, platform::ToGbk(QStringLiteral("动作 100")));
    g.grid.SetCell(2, 3, platform::ToGbk(QStringLiteral("小臂")));
    QAbstractItemModel *m = g.view()->model();
    // Header sections count from 0 without the title cells: section 0 is grid column 1, and
    // section 99 is grid row 100.
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("爪舵机"));
    QCOMPARE(m->headerData(99, Qt::Vertical).toString(), QStringLiteral("动作 100"));
    QCOMPARE(m->data(g.index(2, 3)).toString(), QStringLiteral("小臂"));
    // Rows 24 high, columns 100 wide, headers included.
    QCOMPARE(g.view()->rowHeight(0), 24);
    QCOMPARE(g.view()->columnWidth(0), 100);
    QCOMPARE(g.view()->horizontalHeader()->height(), 24);
    QCOMPARE(g.view()->verticalHeader()->width(), 100);
}

void EGridTest::focusCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("focusRow");
    QTest::addColumn<int>("focusColumn");
    // Column 0 of a data row is moved to column 1; the title row and anything out of range clear
    // the focus, reported as (-1, -1).
    QTest::newRow("title column lands in column 1") << 5 << 0 << 5 << 1;
    QTest::newRow("a data cell") << 1 << 1 << 1 << 1;
    QTest::newRow("last cell") << 100 << 4 << 100 << 4;
    QTest::newRow("row 101: cleared") << 101 << 1 << -1 << -1;
    QTest::newRow("column 5: cleared") << 5 << 5 << -1 << -1;
    QTest::newRow("negative column: cleared") << 5 << -1 << -1 << -1;
    QTest::newRow("title row: cleared") << 0 << 2 << -1 << -1;
}

void EGridTest::focusCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, focusRow);
    QFETCH(int, focusColumn);
    ShownGrid g;
    g.grid.SetFocusCell(30, 3); // some other focus first
    // No row expects (30, 3), so a call that was merely ignored cannot pass for one that cleared
    // the focus.
    g.grid.SetFocusCell(row, column);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(g.grid.FocusCell(), (EGrid::Cell{focusRow, focusColumn}));
}

void EGridTest::focusScrollsRowIntoViewAndClearsSelection()
{
    ShownGrid g;
    QVERIFY(g.rowVisible(1));
    // Row 100 has to start out of view, or finding it visible later would not show that setting
    // the focus scrolled.
    QVERIFY(!g.rowVisible(100));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.centreOf(2, 2)); // the operator's pick
    QCOMPARE(g.view()->selectionModel()->selectedIndexes(), QModelIndexList{g.index(2, 2)});

    g.grid.SetFocusCell(100, 0);
    QCOMPARE(g.grid.FocusCell(), (EGrid::Cell{100, 1}));
    QVERIFY(g.rowVisible(100));
    // Only the focus cell is marked; the operator's pick is gone.
    QCOMPARE(g.view()->selectionModel()->selectedIndexes(), QModelIndexList{g.index(100, 1)});

    // The same again upwards, from the bottom of the grid back to the first row.
    g.grid.SetFocusCell(1, 1);
    QVERIFY(g.rowVisible(1));
    QCOMPARE(g.view()->selectionModel()->selectedIndexes(), QModelIndexList{g.index(1, 1)});
}

void EGridTest::resetEmptiesEverything()
{
    ShownGrid g;
    for (int c = 1; c <= 4; ++c)
        g.grid.SetCell(0, c, QByteArray("title"));
    // Fills every cell, for example 402 at row 40, column 2, so that each empty cell found later
    // was emptied by the reset.
    for (int r = 0; r <= 100; ++r)
        for (int c = 0; c <= 4; ++c)
            g.grid.SetCell(r, c, QByteArray::number(r * 10 + c));
    g.grid.SetFocusCell(40, 2);
    g.grid.Reset();
    for (const QByteArray &cell : g.allCells())
        QVERIFY(cell.isEmpty());
    QCOMPARE(g.grid.FocusCell(), (EGrid::Cell{-1, -1}));
    QVERIFY(g.view()->selectionModel()->selectedIndexes().isEmpty());
    // The reset clears the contents but keeps the size.
    QCOMPARE(g.view()->model()->rowCount(), 100);
    QCOMPARE(g.view()->model()->columnCount(), 4);
    QVERIFY(g.view()->model()->headerData(0, Qt::Horizontal).toString().isEmpty());
    QVERIFY(g.view()->model()->headerData(99, Qt::Vertical).toString().isEmpty());
}

using GridAct = std::function<void(ShownGrid &)>;

void EGridTest::resetShowsTheGridAsWhenMade_data()
{
    // What was done to the grid before the reset. It is narrower and lower
    // than its cells, so it scrolls both ways.
    QTest::addColumn<GridAct>("before");
    QTest::newRow("focus on the last cell") << GridAct([](ShownGrid &g) { g.grid.SetFocusCell(100, 4); });
    QTest::newRow("focus far down") << GridAct([](ShownGrid &g) { g.grid.SetFocusCell(60, 1); });
    QTest::newRow("scrolled sideways only") << GridAct([](ShownGrid &g) {
        g.view()->horizontalScrollBar()->setValue(g.view()->horizontalScrollBar()->maximum());
    });
    QTest::newRow("an editor open far down") << GridAct([](ShownGrid &g) {
        g.grid.SetFocusCell(80, 3);
        g.view()->edit(g.index(80, 3));
        // A failed QVERIFY here returns from the lambda only; the failure is recorded, but the
        // calling test goes on.
        QVERIFY(g.editor());
    });
}

void EGridTest::resetShowsTheGridAsWhenMade()
{
    QFETCH(GridAct, before);
    ShownGrid g;
    // With no range to scroll, the rows that move the view would prove nothing.
    QVERIFY(g.view()->horizontalScrollBar()->maximum() > 0);
    QVERIFY(g.view()->verticalScrollBar()->maximum() > 0);
    // Shown alone, the grid took the keyboard focus, and with it a current
    // cell; in the window it is made with none.
    g.view()->selectionModel()->clearCurrentIndex();
    // The reference picture is taken while the cells are still empty. Comparing against it later
    // covers text, scroll position, selection and any leftover editor at once.
    const QImage made = g.grid.grab().toImage();
    for (int r = 1; r <= 100; ++r)
        for (int c = 1; c <= 4; ++c)
            g.grid.SetCell(r, c, r * 10 + c);
    before(g);
    g.grid.Reset();
    QCoreApplication::processEvents(); // what the reset left for later, too
    QCOMPARE(g.grid.grab().toImage(), made);
    QCOMPARE(g.grid.FocusCell(), (EGrid::Cell{-1, -1}));
}

void EGridTest::typingEditsTheFocusCell()
{
    ShownGrid g;
    g.grid.SetCell(2, 3, QByteArray("80"));
    g.grid.SetFocusCell(2, 3);
    g.grid.setFocus();
    // The key goes to the grid itself, not to the view inside. It replaces the cell's "80" rather
    // than adding to it, so with the 5 that follows the text is "95".
    QTest::keyClick(&g.grid, Qt::Key_9); // the first key opens the editor with it
    QVERIFY(g.editor());
    QTest::keyClicks(g.editor(), "5");
    typeText(g.editor(), QStringLiteral("动"));
    QTest::keyClick(g.editor(), Qt::Key_Return);
    QTRY_COMPARE(g.grid.GetCell(2, 3), QByteArray("95") + platform::ToGbk(QStringLiteral("动")));
    // The view destroys a closed editor through the event loop, so it may outlive the Return key
    // for a moment.
    QTRY_VERIFY(!g.editor());
}

void EGridTest::doubleClickEditsTheCell()
{
    ShownGrid g;
    g.grid.SetCell(4, 1, QByteArray("120"));
    doubleClick(g.view()->viewport(), g.centreOf(4, 1));
    QTRY_VERIFY(g.editor());
    QLineEdit *editor = g.editor();
    // Unlike opening by a key, a double-click offers the cell's present text for editing.
    QCOMPARE(editor->text(), QStringLiteral("120"));
    editor->selectAll();
    QTest::keyClicks(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(g.grid.GetCell(4, 1), QByteArray("abc"));
}

namespace {

enum class Open { DoubleClick, KeyFive };
enum class Close { Enter, Tab, ClickElsewhere };

// Bytes that are not GBK, more characters than a plain line edit holds.
QByteArray longNotGbk()
{
    QByteArray out;
    // Each pass adds three bytes, so the loop ends after 13334 passes with 40002 bytes. The
    // literal is split because "\xff7" would be read as a single hex escape.
    while (out.size() < 40000)
        out += QByteArray("\xff" "7" "\x81", 3);
    return out;
}

} // namespace

using EditorAct = std::function<void(QLineEdit *)>;
Q_DECLARE_METATYPE(EditorAct)
Q_DECLARE_METATYPE(Open)
Q_DECLARE_METATYPE(Close)

void EGridTest::editorKeepsOrTakesTheText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Open>("open");
    QTest::addColumn<EditorAct>("act");
    QTest::addColumn<Close>("close");
    QTest::addColumn<QByteArray>("expected");

    // With this the editor is opened and closed untouched, and the cell must keep its exact bytes.
    // Writing back the displayed text would not do for bytes that do not decode, since replacement
    // characters cannot be turned back into them.
    const EditorAct nothing = [](QLineEdit *) {};
    // Longer than 32767 characters, QLineEdit's default maximum length, so an editor left at that
    // limit would cut the text.
    const QByteArray longCell(40000, '7');
    const QByteArray oddShort("\xff\x80z", 3); // decodes with replacement characters
    QTest::newRow("short, Enter") << QByteArray("120") << Open::DoubleClick << nothing << Close::Enter
                                  << QByteArray("120");
    QTest::newRow("short not GBK, Enter") << oddShort << Open::DoubleClick << nothing << Close::Enter
                                          << oddShort;
    QTest::newRow("line breaks and tabs, Enter")
        << QByteArray("1\n2\t3\r") << Open::DoubleClick << nothing << Close::Enter << QByteArray("1\n2\t3\r");
    QTest::newRow("long, Enter") << longCell << Open::DoubleClick << nothing << Close::Enter << longCell;
    QTest::newRow("long, Tab") << longCell << Open::DoubleClick << nothing << Close::Tab << longCell;
    QTest::newRow("long, another cell clicked")
        << longCell << Open::DoubleClick << nothing << Close::ClickElsewhere << longCell;
    QTest::newRow("long not GBK, Enter") << longNotGbk() << Open::DoubleClick << nothing << Close::Enter
                                         << longNotGbk();
    QTest::newRow("long not GBK, another cell clicked")
        << longNotGbk() << Open::DoubleClick << nothing << Close::ClickElsewhere << longNotGbk();

    QTest::newRow("long, a digit typed at its end") << longCell << Open::DoubleClick << EditorAct([](QLineEdit *e) {
        // End drops any selection and puts the caret last, so the 9 is appended, giving 40001
        // bytes, instead of replacing the text.
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "9");
    }) << Close::Enter << longCell + "9";
    QTest::newRow("short, typed over") << QByteArray("120") << Open::DoubleClick << EditorAct([](QLineEdit *e) {
        e->selectAll();
        QTest::keyClicks(e, "abc");
    }) << Close::ClickElsewhere << QByteArray("abc");
    QTest::newRow("empty, a long text pasted") << QByteArray() << Open::DoubleClick << EditorAct([](QLineEdit *e) {
        QGuiApplication::clipboard()->setText(QString(50000, QLatin1Char('4')));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    }) << Close::Enter << QByteArray(50000, '4');
    // The opening key replaces the whole cell and counts as an edit, so "5" is committed even
    // though nothing more is typed.
    QTest::newRow("long, a key opens it") << longCell << Open::KeyFive << nothing << Close::Tab
                                          << QByteArray("5");
    QTest::newRow("long not GBK, a key opens it") << longNotGbk() << Open::KeyFive << EditorAct([](QLineEdit *e) {
        QTest::keyClicks(e, "6");
    }) << Close::Enter << QByteArray("56");
}

void EGridTest::editorKeepsOrTakesTheText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Open, open);
    QFETCH(EditorAct, act);
    QFETCH(Close, close);
    QFETCH(QByteArray, expected);
    ShownGrid g;
    g.grid.SetCell(6, 2, bytes);
    // The target for ClickElsewhere, in view without scrolling at roughly x 300 to 400 and y 216
    // to 240. Its text must come through unchanged however the editor is closed.
    g.grid.SetCell(9, 3, QByteArray("other"));
    if (open == Open::DoubleClick) {
        doubleClick(g.view()->viewport(), g.centreOf(6, 2));
    } else {
        g.grid.SetFocusCell(6, 2);
        g.grid.setFocus();
        QTest::keyClick(&g.grid, Qt::Key_5);
    }
    QTRY_VERIFY(g.editor());
    // Follows this one editor and turns null when it is destroyed. Asking g.editor() again would
    // not do after Tab, which opens another editor in the next cell.
    const QPointer<QLineEdit> editor = g.editor();
    act(editor);
    switch (close) {
    case Close::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case Close::Tab:
        QTest::keyClick(editor, Qt::Key_Tab);
        break;
    case Close::ClickElsewhere:
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.centreOf(9, 3));
        break;
    }
    // Closed and committed (Tab goes on to edit the next cell).
    QTRY_VERIFY(!editor || !editor->isVisible());
    // Comparing sizes first makes a cut-off text fail with its length rather than with tens of
    // thousands of characters.
    QCOMPARE(g.grid.GetCell(6, 2).size(), expected.size());
    QCOMPARE(g.grid.GetCell(6, 2), expected);
    QCOMPARE(g.grid.GetCell(9, 3), QByteArray("other"));
}

// The moc output is included after this because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(EGridTest)
#include "test_egrid.moc"
