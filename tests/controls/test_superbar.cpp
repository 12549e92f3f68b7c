// The servo slider: every gesture an operator has, through real mouse and key
// events on a shown widget, and the limit writes the limit boxes make. What
// is checked each time is the sequence of positions the slider reported: one
// report per real change, in order, and none when the position stays.
#include "platform/superbar.h"
#include "support/slider_parts.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

using platform::SuperBar;

// Limits and position are reached only through the slider's own operations:
// the scroll bar's setters, which would go around its rules (a setMinimum
// that moves the maximum, a position no handler hears of), do not compile.
ARMPANEL_CALL_DETECTOR(HasSetMinimum, setMinimum(1));
ARMPANEL_CALL_DETECTOR(HasSetMaximum, setMaximum(1));
ARMPANEL_CALL_DETECTOR(HasSetRange, setRange(0, 1));
ARMPANEL_CALL_DETECTOR(HasSetValue, setValue(1));
static_assert(!HasSetMinimum<SuperBar>::value && !HasSetMaximum<SuperBar>::value &&
              !HasSetRange<SuperBar>::value && !HasSetValue<SuperBar>::value);
// A detector that answered false for every type would pass the assertion above without proving
// anything. This line shows that it does answer true for a class that has the call.
static_assert(HasSetValue<QScrollBar>::value, "the detector sees the toolkit's setters");

namespace {

// Which arrow button a case works; it travels through the test data tables as a column of its own
// type.
enum class Side { Left, Right };

// A shown slider of the panel's size that remembers every report, with the
// limits the report saw.
struct WatchedBar {
    // One emission of positionChanged. Position and limits are read from the bar inside the
    // handler, so they show what a listener would find at that moment, not what holds after the
    // whole operation.
    struct Report {
        int position, minimum, maximum;
        // Milliseconds on the owner's clock, which heldArrowPagesThenReleaseAddsStep restarts at
        // its press to check the paging rhythm.
        qint64 atMs;
    };

    // Builds the state first, then listens, then shows. The handler below keeps a pointer to this
    // object, so a WatchedBar has to stay where it was built; its widget member already rules out
    // copying.
    WatchedBar(int minimum, int maximum, int position)
    {
        bar.resize(200, 48);
        // Done before the connection, so setting the starting values can never appear among the
        // reports a case compares.
        bar.SetStored(minimum, maximum, position);
        QObject::connect(&bar, &SuperBar::positionChanged, &bar, [this] {
            reports.append({bar.Position(), bar.Minimum(), bar.Maximum(), clock.elapsed()});
        });
        bar.show();
        // A failed wait only prints a warning here; the case carries on and its own checks decide.
        if (!QTest::qWaitForWindowExposed(&bar))
            qWarning("slider not exposed");
        bar.setFocus();
        // Started last, so the time taken to show the window is not counted.
        clock.start();
    }

    // Strips limits and times so that a case can compare the whole history in one step: a missing,
    // repeated or misordered report each makes the lists differ.
    QList<int> positions() const
    {
        QList<int> out;
        for (const Report &r : reports)
            out.append(r.position);
        return out;
    }

    QPoint arrow(Side side) const
    {
        return side == Side::Left ? testing::LeftArrow(&bar) : testing::RightArrow(&bar);
    }

    SuperBar bar;
    QList<Report> reports;
    QElapsedTimer clock;
};

} // namespace

// The macro specialises a template in the global namespace, so it stands outside the unnamed one,
// and it comes before the first column of this type is added.
Q_DECLARE_METATYPE(Side)

class SuperBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs a slot once per row of the slot with the same name plus _data, and once if there
    // is none. Each run builds its own WatchedBar, so no case depends on what another left behind.
    void arrowClickStepsOnRelease_data();
    void arrowClickStepsOnRelease();
    void heldArrowPagesThenReleaseAddsStep_data();
    void heldArrowPagesThenReleaseAddsStep();
    void heldArrowStopsWhenFocusGoes();
    void gestureCutOffByHidingDoesNotBlockTheNext();
    void trackClickGoesUnderPointerOnRelease_data();
    void trackClickGoesUnderPointerOnRelease();
    void thumbPressWithoutMoveChangesNothing();
    void thumbDragReportsEachPositionOnce();
    void keys_data();
    void keys();
    void limitWrites_data();
    void limitWrites();
    void refusedLimitLeavesNoTrace_data();
    void refusedLimitLeavesNoTrace();
    void arrowsLookDisabledOnlyAtTheirEnd();
    void hugeRangesWork_data();
    void hugeRangesWork();
};

void SuperBarTest::arrowClickStepsOnRelease_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<Side>("side");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("right from 90") << 90 << Side::Right << QList<int>{91};
    QTest::newRow("left from 90") << 90 << Side::Left << QList<int>{89};
    QTest::newRow("right just below the end") << 178 << Side::Right << QList<int>{179};
    // An empty list means that the click must report nothing and leave the position where it
    // started.
    QTest::newRow("right at the maximum") << 179 << Side::Right << QList<int>{};
    QTest::newRow("left at the minimum") << 0 << Side::Left << QList<int>{};
}

void SuperBarTest::arrowClickStepsOnRelease()
{
    QFETCH(int, start);
    QFETCH(Side, side);
    QFETCH(QList<int>, expected);
    WatchedBar w(0, 179, start);
    const QPoint at = w.arrow(side);
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, at);
    QVERIFY(w.reports.isEmpty()); // a click counts when the button comes up
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, at);
    QCOMPARE(w.positions(), expected);
    // The last report and the position read afterwards must agree; without a report the position
    // must still be the start.
    QCOMPARE(w.bar.Position(), expected.isEmpty() ? start : expected.last());
}

void SuperBarTest::heldArrowPagesThenReleaseAddsStep_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<Side>("side");
    QTest::addColumn<bool>("toTheEnd");
    // From 20 it takes sixteen pages of 10 to reach 179, so waiting for three leaves ample room to
    // release before the end.
    QTest::newRow("right, released midway") << 20 << Side::Right << false;
    QTest::newRow("left, released midway") << 150 << Side::Left << false;
    QTest::newRow("right, held to the maximum") << 150 << Side::Right << true;
    QTest::newRow("left, held to the minimum") << 25 << Side::Left << true;
}

// How many pages arrive before the release depends on timing, so the expected list is built
// afterwards from the number of reports seen. Starting at 20 to the right with three pages, it is
// 30, 40, 50 and then 51 for the release. Starting at 150 and held to the end, it is 160, 170, 179
// and no further step.
void SuperBarTest::heldArrowPagesThenReleaseAddsStep()
{
    QFETCH(int, start);
    QFETCH(Side, side);
    QFETCH(bool, toTheEnd);
    WatchedBar w(0, 179, start);
    const int dir = side == Side::Right ? 1 : -1;
    const int end = side == Side::Right ? 179 : 0;
    const QPoint at = w.arrow(side);

    // Restarted right before the press, so every report time below counts from the moment the
    // button went down.
    w.clock.restart();
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, at);
    if (toTheEnd) {
        QTRY_COMPARE_WITH_TIMEOUT(w.bar.Position(), end, 10000);
        // The operator holds on at the end for more than three paging
        // intervals: nothing more comes.
        QTest::qWait(350);
    } else {
        // Three reports while the button is held prove repeated paging, not just a first page.
        QTRY_VERIFY_WITH_TIMEOUT(w.reports.size() >= 3, 10000);
    }
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, at);

    // One page per report while held, clamped at the end, then the click's
    // own step on release unless the end is reached.
    QList<int> expected;
    int p = start;
    // Midway, the last report is the release's single step and is not counted as a page. For the
    // held cases 1000 is just a bound that is never reached: the loop stops at the end, after
    // three pages from 150 or from 25.
    const int pages = toTheEnd ? 1000 : int(w.reports.size()) - 1;
    for (int i = 0; i < pages && p != end; ++i) {
        // A page that would overshoot is cut to the limit: 170 + 10 becomes 179, and 5 - 10
        // becomes 0.
        p = dir > 0 ? qMin(p + 10, end) : qMax(p - 10, end);
        expected.append(p);
    }
    if (p != end)
        expected.append(p + dir);
    QCOMPARE(w.positions(), expected);

    // The first page comes no sooner than the hold delay, the i-th one no
    // sooner than i paging intervals after it (a late page may be followed
    // by one on time, so the rhythm is checked, not each gap).
    const qint64 first = w.reports.first().atMs;
    // The 500 ms hold delay less 5 ms of tolerance. Only a lower bound is checked, since a busy
    // machine may deliver the page late.
    QVERIFY2(first >= 495, qPrintable(QString::number(first)));
    // The step on release comes whenever the button goes up, possibly right after a page, so it is
    // kept out of the rhythm check.
    const int paged = toTheEnd ? int(w.reports.size()) : int(w.reports.size()) - 1;
    for (int i = 1; i < paged; ++i)
        QVERIFY(w.reports.at(i).atMs >= first + i * 100 - 5);
}

// Takes the focus away between press and release by activating a second window. The focus has to
// be gone before the hold delay runs out, or a first page could be reported quite properly.
void SuperBarTest::heldArrowStopsWhenFocusGoes()
{
    WatchedBar w(0, 179, 90);
    QLineEdit other;
    other.show();
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, w.arrow(Side::Right));
    QVERIFY(w.bar.hasFocus() || QApplication::focusWidget() == &w.bar);
    other.activateWindow();
    other.setFocus();
    // Activation goes through the window system and may take effect later, so the loss of focus is
    // polled for instead of checked at once.
    QTRY_VERIFY(!w.bar.hasFocus());
    // The operator holds on well past the 500 ms hold delay: no paging starts.
    QTest::qWait(800);
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, w.arrow(Side::Right));
    // Empty also means that the release added no step: losing the focus ends the whole gesture,
    // not just its paging.
    QCOMPARE(w.positions(), QList<int>{});
}

// Leaves a thumb drag without its release, then makes an ordinary arrow click. The single report
// of 91 shows both that hiding reported nothing and that the old drag did not swallow the new
// press.
void SuperBarTest::gestureCutOffByHidingDoesNotBlockTheNext()
{
    WatchedBar w(0, 179, 90);
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, testing::Thumb(&w.bar).center());
    w.bar.hide(); // the release goes nowhere
    w.bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.bar));
    QTest::mouseClick(&w.bar, Qt::LeftButton, {}, w.arrow(Side::Right));
    QCOMPARE(w.positions(), QList<int>{91});
}

void SuperBarTest::trackClickGoesUnderPointerOnRelease_data()
{
    // Places along the track as fractions of its width.
    QTest::addColumn<double>("pressAt");
    QTest::addColumn<double>("releaseAt");
    QTest::newRow("right of the thumb") << 0.8 << 0.8;
    QTest::newRow("left of the thumb") << 0.15 << 0.15;
    // Pressing at 0.8 and releasing at 0.3 tells the two points apart; in the other rows they are
    // the same.
    QTest::newRow("released elsewhere: the release counts") << 0.8 << 0.3;
    QTest::newRow("far left end") << 0.0 << 0.0;
    // Truncation in place() puts 0.999 on the last pixel but one of a track this narrow, and the
    // check then expects the exact maximum.
    QTest::newRow("far right end") << 0.999 << 0.999;
}

void SuperBarTest::trackClickGoesUnderPointerOnRelease()
{
    QFETCH(double, pressAt);
    QFETCH(double, releaseAt);
    WatchedBar w(0, 179, 90);
    const QRect track = testing::Track(&w.bar);
    // Scales by the width less one, so that a fraction of 1 would be the last pixel of the track
    // and not the one after it.
    auto place = [&](double f) {
        return QPoint(track.left() + int(f * (track.width() - 1)), track.center().y());
    };
    // Guards the case itself: a press on the thumb would start a drag, and the row would no longer
    // test a click on the track.
    QVERIFY(!testing::Thumb(&w.bar).contains(place(pressAt)));

    QTest::mousePress(&w.bar, Qt::LeftButton, {}, place(pressAt));
    QVERIFY(w.reports.isEmpty());
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, place(releaseAt));
    // One report in all, even where press and release are far apart, so the place of the press
    // never shows up as a position of its own.
    QCOMPARE(w.reports.size(), 1);
    QCOMPARE(w.reports.first().position, w.bar.Position());
    // At the two ends the exact position is known. In between it depends on the thumb length the
    // style chooses, so only the thumb's place under the pointer is checked.
    if (releaseAt == 0.0)
        QCOMPARE(w.bar.Position(), 0);
    else if (releaseAt > 0.99)
        QCOMPARE(w.bar.Position(), 179);
    else
        QVERIFY(testing::Thumb(&w.bar).contains(place(releaseAt))); // under the pointer

    // A second click where the thumb now is moves nothing.
    QTest::mouseClick(&w.bar, Qt::LeftButton, {}, testing::Thumb(&w.bar).center());
    // The count is for the whole case, so it stays at one if the second click reported nothing.
    QCOMPARE(w.reports.size(), 1);
}

void SuperBarTest::thumbPressWithoutMoveChangesNothing()
{
    WatchedBar w(0, 179, 90);
    const QPoint at = testing::Thumb(&w.bar).center();
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, at);
    QCOMPARE(w.positions(), QList<int>{});
    QCOMPARE(w.bar.Position(), 90);
}

// A single press covers both directions; the button comes up only at the far left. Several pixels
// can fall on the same position, and past the track the position stays clamped, so strictly rising
// and then strictly falling reports prove that unchanged positions are not repeated.
void SuperBarTest::thumbDragReportsEachPositionOnce()
{
    WatchedBar w(0, 179, 0);
    QPoint at = testing::Thumb(&w.bar).center();
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, at);
    // Right, one pixel at a time, well past the end of the track.
    for (int x = at.x(); x <= w.bar.width() + 30; ++x)
        QTest::mouseMove(&w.bar, QPoint(x, at.y()));
    const QList<int> right = w.positions();
    // A drag that jumped straight to 179 would also pass the order check below, so a fair number
    // of intermediate positions is required first.
    QVERIFY(right.size() > 20);
    for (qsizetype i = 1; i < right.size(); ++i)
        QVERIFY2(right.at(i) > right.at(i - 1), "each report is a new, larger position");
    QCOMPARE(right.last(), 179);
    for (const WatchedBar::Report &r : w.reports)
        QVERIFY(r.position >= 0 && r.position <= 179);

    // And back left past the start, then let go there.
    w.reports.clear();
    for (int x = w.bar.width() + 30; x >= -30; --x)
        QTest::mouseMove(&w.bar, QPoint(x, at.y()));
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, QPoint(-30, at.y()));
    // Read after the release, so a second 0 reported by the release itself would break the
    // strictly falling order.
    const QList<int> left = w.positions();
    QVERIFY(left.size() > 20);
    for (qsizetype i = 1; i < left.size(); ++i)
        QVERIFY(left.at(i) < left.at(i - 1));
    QCOMPARE(left.last(), 0);
    QCOMPARE(w.bar.Position(), 0);
}

void SuperBarTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("Right") << int(Qt::Key_Right) << 1 << 90 << QList<int>{91};
    QTest::newRow("Up") << int(Qt::Key_Up) << 1 << 90 << QList<int>{91};
    QTest::newRow("Left") << int(Qt::Key_Left) << 1 << 90 << QList<int>{89};
    QTest::newRow("Down") << int(Qt::Key_Down) << 1 << 90 << QList<int>{89};
    // The page keys follow the scroll bar's sense, where up is towards the minimum, while the Up
    // arrow key raises the value.
    QTest::newRow("Page Up pages down") << int(Qt::Key_PageUp) << 1 << 90 << QList<int>{80};
    QTest::newRow("Page Down pages up") << int(Qt::Key_PageDown) << 1 << 90 << QList<int>{100};
    QTest::newRow("Home") << int(Qt::Key_Home) << 1 << 90 << QList<int>{0};
    QTest::newRow("End") << int(Qt::Key_End) << 1 << 90 << QList<int>{179};
    // One event that carries a count of 3 makes one move and one report, 93, not 91, 92 and 93.
    QTest::newRow("Right repeated 3") << int(Qt::Key_Right) << 3 << 90 << QList<int>{93};
    QTest::newRow("Page Up repeated 2") << int(Qt::Key_PageUp) << 2 << 90 << QList<int>{70};
    // 175 + 10 would be 185, so the page is cut to 179 and still reported.
    QTest::newRow("Page Down near the end") << int(Qt::Key_PageDown) << 1 << 175 << QList<int>{179};
    QTest::newRow("Page Up near the start") << int(Qt::Key_PageUp) << 1 << 5 << QList<int>{0};
    QTest::newRow("Right at the maximum") << int(Qt::Key_Right) << 1 << 179 << QList<int>{};
    QTest::newRow("Left at the minimum") << int(Qt::Key_Left) << 1 << 0 << QList<int>{};
    QTest::newRow("Home at the minimum") << int(Qt::Key_Home) << 1 << 0 << QList<int>{};
    QTest::newRow("End at the maximum") << int(Qt::Key_End) << 1 << 179 << QList<int>{};
    QTest::newRow("a letter") << int(Qt::Key_A) << 1 << 90 << QList<int>{};
}

void SuperBarTest::keys()
{
    QFETCH(int, key);
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(QList<int>, expected);
    WatchedBar w(0, 179, start);
    if (count == 1) {
        QTest::keyClick(&w.bar, Qt::Key(key));
    } else {
        // keyClick cannot carry a repeat count, so the event is built by hand as an auto-repeat.
        // sendEvent delivers it before returning, which is why it can live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true, ushort(count));
        QApplication::sendEvent(&w.bar, &press);
    }
    QCOMPARE(w.positions(), expected);
}

// Each row writes value to one limit, chosen by writeMinimum, and expects the other limit to stay.
// The position is reported only when the new limit pushes it: a minimum of 120 over position 30
// gives one report of 120.
void SuperBarTest::limitWrites_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("writeMinimum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("newMinimum");
    QTest::addColumn<int>("newMaximum");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("minimum below the position") << 0 << 179 << 80 << true << 40 << 40 << 179 << QList<int>{};
    QTest::newRow("minimum above the position") << 0 << 179 << 30 << true << 120 << 120 << 179 << QList<int>{120};
    QTest::newRow("minimum equal to the position") << 0 << 179 << 30 << true << 30 << 30 << 179 << QList<int>{};
    QTest::newRow("maximum below the position") << 40 << 120 << 80 << false << 60 << 40 << 60 << QList<int>{60};
    QTest::newRow("maximum above the position") << 40 << 120 << 80 << false << 100 << 40 << 100 << QList<int>{};
    QTest::newRow("maximum 250") << 40 << 120 << 80 << false << 250 << 40 << 250 << QList<int>{};
    QTest::newRow("negative minimum") << 0 << 179 << 80 << true << -20 << -20 << 179 << QList<int>{};
    // Limits one apart are the narrowest range accepted; 80 is pulled down to 41.
    QTest::newRow("maximum just above the minimum") << 40 << 120 << 80 << false << 41 << 40 << 41 << QList<int>{41};
    QTest::newRow("minimum just below the maximum") << 40 << 120 << 80 << true << 119 << 119 << 120 << QList<int>{119};
    // Writing the limit already in force counts as accepted: the call returns true, and nothing is
    // reported.
    QTest::newRow("the current minimum again") << 40 << 120 << 80 << true << 40 << 40 << 120 << QList<int>{};
    QTest::newRow("the current maximum again") << 40 << 120 << 80 << false << 120 << 40 << 120 << QList<int>{};
    // From INT_MIN to 179 the span is larger than an int can hold, so this row fails if the range
    // is worked out in plain int.
    QTest::newRow("lowest int minimum") << 0 << 179 << 80 << true << INT_MIN << INT_MIN << 179 << QList<int>{};
    QTest::newRow("highest int maximum") << 0 << 179 << 80 << false << INT_MAX << 0 << INT_MAX << QList<int>{};
    QTest::newRow("minimum at the top of a full range") << INT_MIN << INT_MAX << 0 << true << INT_MAX - 1
                                                       << INT_MAX - 1 << INT_MAX << QList<int>{INT_MAX - 1};
}

void SuperBarTest::limitWrites()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(bool, writeMinimum);
    QFETCH(int, value);
    QFETCH(int, newMinimum);
    QFETCH(int, newMaximum);
    QFETCH(QList<int>, expected);
    WatchedBar w(minimum, maximum, position);
    QVERIFY(writeMinimum ? w.bar.SetMinimum(value) : w.bar.SetMaximum(value));
    QCOMPARE(w.bar.Minimum(), newMinimum);
    QCOMPARE(w.bar.Maximum(), newMaximum);
    QCOMPARE(w.positions(), expected);
    QCOMPARE(w.bar.Position(), expected.isEmpty() ? position : expected.last());
    // A report raised by the write already sees the new limit.
    for (const WatchedBar::Report &r : w.reports) {
        // Holds only if the limit is stored before the position is moved and announced; in the
        // other order a listener would read the old range.
        QCOMPARE(r.minimum, newMinimum);
        QCOMPARE(r.maximum, newMaximum);
    }
}

// The minimum must stay strictly below the maximum, so equal values are refused just like crossed
// ones.
void SuperBarTest::refusedLimitLeavesNoTrace_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("writeMinimum");
    QTest::addColumn<int>("value");
    QTest::newRow("minimum equal to the maximum") << 40 << 120 << true << 120;
    QTest::newRow("minimum above the maximum") << 40 << 120 << true << 200;
    QTest::newRow("maximum equal to the minimum") << 40 << 120 << false << 40;
    QTest::newRow("maximum below the minimum") << 40 << 120 << false << 0;
    QTest::newRow("maximum 0 with minimum 0") << 0 << 179 << false << 0;
    QTest::newRow("negative maximum") << 0 << 179 << false << -5;
    QTest::newRow("highest int minimum") << 0 << 179 << true << INT_MAX;
    QTest::newRow("lowest int maximum") << 0 << 179 << false << INT_MIN;
    // With the full range only INT_MAX itself is refused as a minimum; limitWrites has the
    // neighbouring INT_MAX - 1 accepted.
    QTest::newRow("minimum at a full range's top") << INT_MIN << INT_MAX << true << INT_MAX;
}

void SuperBarTest::refusedLimitLeavesNoTrace()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, writeMinimum);
    QFETCH(int, value);
    // Lies inside the range in every row, and every refused value lies beyond it on the side that
    // would push it. A write that clamped the position before refusing would therefore be noticed.
    // INT_MIN + 1 does not overflow.
    const int position = minimum + 1;
    WatchedBar w(minimum, maximum, position);
    const QImage before = w.bar.grab().toImage();
    // Spies on the inner scroll bar catch a limit that was changed and then put back, which the
    // values read afterwards would not show.
    QSignalSpy ranges(testing::ScrollBarOf(&w.bar), &QAbstractSlider::rangeChanged);
    QSignalSpy values(testing::ScrollBarOf(&w.bar), &QAbstractSlider::valueChanged);

    QVERIFY(!(writeMinimum ? w.bar.SetMinimum(value) : w.bar.SetMaximum(value)));
    QCOMPARE(w.bar.Minimum(), minimum);
    QCOMPARE(w.bar.Maximum(), maximum);
    QCOMPARE(w.bar.Position(), position);
    QVERIFY(w.reports.isEmpty());
    QCOMPARE(ranges.count(), 0);
    QCOMPARE(values.count(), 0);
    // Compares the picture as well, so a refusal that left the slider drawn differently fails too.
    QCOMPARE(w.bar.grab().toImage(), before);
}

void SuperBarTest::arrowsLookDisabledOnlyAtTheirEnd()
{
    WatchedBar w(0, 179, 90);
    // Both rectangles are taken once, at position 90, and used on all three pictures, as the
    // arrows do not move with the thumb. They are in widget coordinates, which match image pixels
    // at a device pixel ratio of 1.
    const QRect left = testing::ScrollBarPart(&w.bar, QStyle::SC_ScrollBarSubLine);
    const QRect right = testing::ScrollBarPart(&w.bar, QStyle::SC_ScrollBarAddLine);
    const QImage middle = w.bar.grab().toImage();
    QTest::keyClick(&w.bar, Qt::Key_Home);
    const QImage atMinimum = w.bar.grab().toImage();
    QTest::keyClick(&w.bar, Qt::Key_End);
    const QImage atMaximum = w.bar.grab().toImage();

    QVERIFY(atMinimum.copy(left) != middle.copy(left));
    // The opposite arrow must look just as it does at 90, so a slider that greyed both arrows at
    // an end would fail here.
    QCOMPARE(atMinimum.copy(right), middle.copy(right));
    QVERIFY(atMaximum.copy(right) != middle.copy(right));
    QCOMPARE(atMaximum.copy(left), middle.copy(left));
}

void SuperBarTest::hugeRangesWork_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("the whole int range") << INT_MIN << INT_MAX;
    // Adding the page of 10 to this span gives exactly 2^32, which is 0 in 32-bit arithmetic and
    // would be a zero divisor in a thumb length formula. The next row stops one short of that.
    QTest::newRow("span 2^32 - 10 (page-sized wrap)") << INT_MIN << INT_MAX - 9;
    QTest::newRow("span 2^32 - 11") << INT_MIN << INT_MAX - 10;
    // The span is one more than INT_MAX, the first that no longer fits a signed int.
    QTest::newRow("span 2^31") << INT_MIN << 0;
    QTest::newRow("top two values") << INT_MAX - 1 << INT_MAX;
    QTest::newRow("bottom two values") << INT_MIN << INT_MIN + 1;
}

// Moves the limits to the extremes, then tries both ends with keys and the arrow, and finally the
// track and thumb. It grabs the widget between stages because painting makes the style work out
// the thumb for the current span.
void SuperBarTest::hugeRangesWork()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    WatchedBar w(0, 179, 90);
    // Written the way the limit boxes would, in an order each one accepts.
    if (minimum >= w.bar.Maximum()) {
        // For the top two values the maximum has to go first: a minimum of INT_MAX - 1 would be
        // refused against the starting 179.
        QVERIFY(w.bar.SetMaximum(maximum));
        QVERIFY(w.bar.SetMinimum(minimum));
    } else {
        // For the bottom two values the minimum has to go first: a maximum of INT_MIN + 1 would be
        // refused against the starting 0.
        QVERIFY(w.bar.SetMinimum(minimum));
        QVERIFY(w.bar.SetMaximum(maximum));
    }
    QCOMPARE(w.bar.Minimum(), minimum);
    QCOMPARE(w.bar.Maximum(), maximum);
    QVERIFY(!w.bar.grab().isNull());
    // Moving the limits may already have pushed the position from 90, and those reports are not
    // part of what follows.
    w.reports.clear();

    const int before = w.bar.Position();
    QTest::keyClick(&w.bar, Qt::Key_Home);
    QTest::keyClick(&w.bar, Qt::Key_PageUp);
    QTest::keyClick(&w.bar, Qt::Key_Left);
    // Only Home may report. Page Up and Left then start at the minimum, where subtracting from
    // INT_MIN in plain int would overflow. With the top two values the limit writes already left
    // the position at the minimum, so not even Home reports.
    QCOMPARE(w.positions(), before == minimum ? QList<int>{} : QList<int>{minimum});
    QCOMPARE(w.bar.Position(), minimum);
    QVERIFY(!w.bar.grab().isNull());

    w.reports.clear();
    QTest::mouseClick(&w.bar, Qt::LeftButton, {}, testing::RightArrow(&w.bar));
    QCOMPARE(w.positions(), QList<int>{minimum + 1});
    QTest::keyClick(&w.bar, Qt::Key_End);
    QTest::keyClick(&w.bar, Qt::Key_PageDown);
    QTest::keyClick(&w.bar, Qt::Key_Right);
    QTest::mouseClick(&w.bar, Qt::LeftButton, {}, testing::RightArrow(&w.bar));
    QList<int> expected{minimum + 1};
    // In a range of two values the arrow click has already reached the maximum, so End has nothing
    // to report. The keys and the click after End must stay silent everywhere.
    if (minimum + 1 != maximum)
        expected.append(maximum);
    QCOMPARE(w.positions(), expected);
    QVERIFY(!w.bar.grab().isNull());

    // Track and thumb gestures stay inside the range.
    const QRect track = testing::Track(&w.bar);
    QTest::mouseClick(&w.bar, Qt::LeftButton, {}, QPoint(track.left() + 1, track.center().y()));
    QTest::mouseClick(&w.bar, Qt::LeftButton, {}, QPoint(track.center().x(), track.center().y()));
    // Read only after the two track clicks, since they have moved the thumb.
    QPoint at = testing::Thumb(&w.bar).center();
    QTest::mousePress(&w.bar, Qt::LeftButton, {}, at);
    for (int x = at.x(); x < w.bar.width(); x += 3)
        QTest::mouseMove(&w.bar, QPoint(x, at.y()));
    QTest::mouseRelease(&w.bar, Qt::LeftButton, {}, QPoint(w.bar.width() - 1, at.y()));
    // The list still holds everything since the arrow click. These gestures go both ways and one
    // pixel can span millions of positions, so no exact values are expected: just that each report
    // is in range and differs from the one before.
    for (qsizetype i = 0; i < w.reports.size(); ++i) {
        const int p = w.reports.at(i).position;
        QVERIFY(p >= minimum && p <= maximum);
        if (i > 0)
            QVERIFY(p != w.reports.at(i - 1).position);
    }
    QVERIFY(!w.bar.grab().isNull());
}

// Creates the QApplication that widgets need and then runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SuperBarTest)
#include "test_superbar.moc"
