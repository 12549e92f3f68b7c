// The eight limit boxes, typed into the way an operator types: every change
// of a box's text is applied to its slider at once, the slider refuses a
// limit that leaves no range, and a limit that moves the position sends that
// servo's command from inside the change. The bytes are read on a
// pseudo-terminal standing in for the arm.
#include "platform/editbox.h"
#include "platform/superbar.h"
#include "support/modal.h"
#include "support/pty_device.h"
#include "support/rig.h"
#include "support/slider_parts.h"

#include <QClipboard>
#include <QtTest>

using platform::EditBox;
using platform::SuperBar;
using testing::Button;
using testing::PanelRig;
using Show = PanelRig::Show;
using Port = PanelRig::Port;

namespace {

// One thing the operator does. Boxes are numbered 1 to 8, sliders 1 to 4.
struct Step {
    // The op decides how the other fields are read: target is a slider for SliderKey and a box for
    // the rest, text counts for Type and Paste, and count for Backspace and SliderKey.
    enum Op { Clear, SelectAll, Type, Backspace, Paste, SliderKey } op;
    int target;
    QString text;
    int count = 0; // Backspace: how many; SliderKey: the key
};

Step clear(int box) { return {Step::Clear, box, {}}; }
Step selectAll(int box) { return {Step::SelectAll, box, {}}; }
Step type(int box, const QString &keys) { return {Step::Type, box, keys}; }
Step backspace(int box, int times) { return {Step::Backspace, box, {}, times}; }
Step paste(int box, const QString &text) { return {Step::Paste, box, text}; }
// The key travels in count as a plain int, and run() casts it back to Qt::Key.
Step sliderKey(int slider, Qt::Key key) { return {Step::SliderKey, slider, {}, int(key)}; }

// The operator's step on the panel.
void run(const PanelRig &rig, const Step &s)
{
    // Handled before the box lookup because target is a slider number here; passing it to
    // limitBox() would pick an unrelated box.
    if (s.op == Step::SliderKey) {
        rig.slider(s.target)->setFocus();
        QTest::keyClick(rig.slider(s.target), Qt::Key(s.count));
        return;
    }
    EditBox *b = rig.limitBox(s.target);
    b->setFocus();
    switch (s.op) {
    case Step::Clear:
        // Selecting everything and deleting it empties the box in a single text change, so 40 goes
        // straight to empty without the 4 that backspacing would leave on the way.
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(b, Qt::Key_Delete);
        break;
    case Step::SelectAll:
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        break;
    case Step::Type:
        // Keys go in one at a time, so each character is a text change of its own: 150 is applied
        // as 1, then 15, then 150.
        QTest::keyClicks(b, s.text);
        break;
    case Step::Backspace:
        // End drops any selection and puts the caret behind the last character, so each Backspace
        // removes exactly one character from the right.
        QTest::keyClick(b, Qt::Key_End);
        for (int i = 0; i < s.count; ++i)
            QTest::keyClick(b, Qt::Key_Backspace);
        break;
    case Step::Paste:
        // The selection is replaced by the pasted text, so the box jumps to its new value with
        // none of the partial numbers that typing would apply. This is also how rows enter text
        // that has no simple key, such as control characters.
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(s.text);
        QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
        break;
    // Already dealt with before the switch; it is listed so that the switch names every Op.
    case Step::SliderKey:
        break;
    }
}

// The format must stay the same as the one built in the rangeChanged handler below and in the
// expected columns, since ranges are compared as text.
QString range(const SuperBar *s) { return QStringLiteral("%1..%2").arg(s->Minimum()).arg(s->Maximum()); }

} // namespace

// addColumn and QFETCH pass the steps through Qt's meta-type system. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<Step>)

class LimitsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the two slots by the _data suffix: it calls this one first, then runs the test
    // once for each row added here.
    void gripperLimitSequences_data();
    void gripperLimitSequences();
    void eachBoxBoundsItsOwnSlider_data();
    void eachBoxBoundsItsOwnSlider();
    void movedPositionIsSentBeforeTheHandlerReturns();
    void writingTheCurrentLimitAgainSendsNothing();
    void closedPortStillMovesSliderAndLabel();
};

// Each row starts with the gripper at 40..120 and position 80, box 1 holding the minimum and box 2
// the maximum. A command is the new position followed by the servo's letter, so the gripper at 60
// sends 60a; rows that leave the position at 80 expect no bytes.
void LimitsTest::gripperLimitSequences_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("accepted"); // each range the slider took on, in order
    QTest::addColumn<QString>("finalRange");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("sent");
    // The text columns hold what the operator left in the box, which may differ from the limit in
    // force when that text was refused, truncated or wrapped.
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");

    // Empty reads as 0, and 0, 1 and 15 all lie below the minimum of 40, so three changes are
    // refused and only 150 gives a new range.
    QTest::newRow("emptying the maximum and typing 1, 5, 0")
        << QList<Step>{clear(2), type(2, "150")} << QStringList{"40..150"} << "40..150" << 80
        << QByteArray() << "40" << "150";
    // With the minimum already at 0, the emptied maximum is 0 too and is refused, but 1 is
    // accepted and pulls the position from 80 down to 1. The wider ranges after it leave the
    // position at 1, so a single command goes out.
    QTest::newRow("minimum emptied, then maximum emptied and 1, 5, 0 typed")
        << QList<Step>{clear(1), clear(2), type(2, "150")}
        << QStringList{"0..120", "0..1", "0..15", "0..150"} << "0..150" << 1 << QByteArray("1a") << ""
        << "150";
    // 2 and 20 are below the maximum and are taken; 200 is above 120 and is refused, so the slider
    // stays at 20 while the box shows 200.
    QTest::newRow("emptying the minimum and typing 2, 0, 0")
        << QList<Step>{clear(1), type(1, "200")} << QStringList{"0..120", "2..120", "20..120"}
        << "20..120" << 80 << QByteArray() << "200" << "120";
    // A lone minus reads as 0, the minimum already set by emptying the box, so it adds no range.
    // Home then moves to the negative minimum, and the command carries the sign.
    QTest::newRow("emptying the minimum and typing -, 2, 0; then Home")
        << QList<Step>{clear(1), type(1, "-20"), sliderKey(1, Qt::Key_Home)}
        << QStringList{"0..120", "-2..120", "-20..120"} << "-20..120" << -20 << QByteArray("-20a")
        << "-20" << "120";
    // The first key replaces the selected text, so there is no empty stage. 2 and 25 are below the
    // minimum and refused, and End can then reach 250.
    QTest::newRow("a maximum of 250 typed over the old one; then End")
        << QList<Step>{selectAll(2), type(2, "250"), sliderKey(1, Qt::Key_End)}
        << QStringList{"40..250"} << "40..250" << 250 << QByteArray("250a") << "40" << "250";
    // The last digit makes the minimum 120, equal to the maximum, which leaves no range. The limit
    // from the previous key, 12, therefore stays in force.
    QTest::newRow("120 typed over the selected minimum stops at 12")
        << QList<Step>{selectAll(1), type(1, "120")} << QStringList{"1..120", "12..120"} << "12..120"
        << 80 << QByteArray() << "120" << "120";
    // The box goes through 12, 1 and empty, each of which is below the minimum of 40.
    QTest::newRow("backspacing the maximum away is refused at each step")
        << QList<Step>{backspace(2, 3)} << QStringList{} << "40..120" << 80 << QByteArray() << "40" << "";
    QTest::newRow("backspacing the minimum away") << QList<Step>{backspace(1, 2)}
                                                  << QStringList{"4..120", "0..120"} << "0..120" << 80
                                                  << QByteArray() << "" << "120";
    QTest::newRow("maximum 100 in one step") << QList<Step>{paste(2, "100")} << QStringList{"40..100"}
                                             << "40..100" << 80 << QByteArray() << "40" << "100";
    // The position of 80 lies above the new maximum, so it is pulled to 60 and sent. The maximum
    // of 100 in the row before still contains 80 and sends nothing.
    QTest::newRow("maximum 60 in one step") << QList<Step>{paste(2, "60")} << QStringList{"40..60"}
                                            << "40..60" << 60 << QByteArray("60a") << "40" << "60";
    QTest::newRow("maximum 40 (the minimum) refused, text kept")
        << QList<Step>{paste(2, "40")} << QStringList{} << "40..120" << 80 << QByteArray() << "40" << "40";
    QTest::newRow("minimum 120 (the maximum) refused, text kept")
        << QList<Step>{paste(1, "120")} << QStringList{} << "40..120" << 80 << QByteArray() << "120"
        << "120";
    QTest::newRow("a moved position stays when the range widens again")
        << QList<Step>{paste(2, "60"), paste(2, "120")} << QStringList{"40..60", "40..120"} << "40..120"
        << 60 << QByteArray("60a") << "40" << "120";
    QTest::newRow("1e2 as a maximum") << QList<Step>{paste(2, "1e2")} << QStringList{"40..100"}
                                      << "40..100" << 80 << QByteArray() << "40" << "1e2";
    QTest::newRow("full-width 60 as a maximum")
        << QList<Step>{paste(2, QStringLiteral("６０"))} << QStringList{"40..60"} << "40..60" << 60
        << QByteArray("60a") << "40" << QStringLiteral("６０");
    // The whole number keeps the low 32 bits: 4294967366 - 4294967296 = 70.
    QTest::newRow("2^32 + 70 as a maximum is 70")
        << QList<Step>{paste(2, "4294967366")} << QStringList{"40..70"} << "40..70" << 70
        << QByteArray("70a") << "40" << "4294967366";
    // The fraction is cut off, not rounded, so the minimum is 99. The position of 80 is now too
    // low and is raised to 99.
    QTest::newRow("99.9 as a minimum is 99") << QList<Step>{paste(1, "99.9")} << QStringList{"99..120"}
                                             << "99..120" << 99 << QByteArray("99a") << "99.9" << "120";
    QTest::newRow("tab and newline before 60") << QList<Step>{paste(2, "\t\n60")} << QStringList{"40..60"}
                                               << "40..60" << 60 << QByteArray("60a") << "40" << "\t\n60";
    // The literal is split because a hex escape takes in every hex digit that follows; written as
    // one, the 6 and 0 would become part of the escape.
    QTest::newRow("a control character first reads 0: refused")
        << QList<Step>{paste(2, "\x01" "60")} << QStringList{} << "40..120" << 80 << QByteArray() << "40"
        << "\x01" "60";
    QTest::newRow("a lone surrogate first reads 0: refused")
        << QList<Step>{paste(2, QString(QChar(0xD800)) + "60")} << QStringList{} << "40..120" << 80
        << QByteArray() << "40" << QString(QChar(0xD800)) + "60";
    // An out-of-range number counts as 0, which is acceptable as a minimum because it lies below
    // 120. The same 0 is refused as a maximum in the next row.
    QTest::newRow("a huge exponent reads 0")
        << QList<Step>{paste(1, "1e999999999999")} << QStringList{"0..120"} << "0..120" << 80
        << QByteArray() << "1e999999999999" << "120";
    const QString hundredThousandDigits = "1" + QString(99999, QLatin1Char('0'));
    QTest::newRow("100,000 digits as a maximum read 0: refused")
        << QList<Step>{paste(2, hundredThousandDigits)} << QStringList{} << "40..120" << 80
        << QByteArray() << "40" << hundredThousandDigits;
    const QString longBlanks = QString(100000, QLatin1Char(' ')) + "100";
    QTest::newRow("100,000 blanks then 100 as a maximum")
        << QList<Step>{paste(2, longBlanks)} << QStringList{"40..100"} << "40..100" << 80 << QByteArray()
        << "40" << longBlanks;
}

void LimitsTest::gripperLimitSequences()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, accepted);
    QFETCH(QString, finalRange);
    QFETCH(int, position);
    QFETCH(QByteArray, sent);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);

    PanelRig rig(false, Show::Shown, Port::Opened);
    QVERIFY(rig.serialPortIsOpen());
    // Read after the port has been opened, so the later comparison covers only what the steps do
    // to the status text.
    const QString startStatus = rig.statusText();
    testing::ModalCloser closer;
    SuperBar *gripper = rig.slider(1);
    QStringList ranges;
    // Qt emits rangeChanged only when the range really differs, so refused and repeated limits
    // leave no entry. The inner scroll bar is watched to catch the ranges in between, which the
    // final state would not show.
    connect(testing::ScrollBarOf(gripper), &QAbstractSlider::rangeChanged, this,
            [&](int mn, int mx) { ranges.append(QStringLiteral("%1..%2").arg(mn).arg(mx)); });

    for (const Step &s : steps)
        run(rig, s);

    QCOMPARE(ranges, accepted);
    QCOMPARE(range(gripper), finalRange);
    QCOMPARE(gripper->Position(), position);
    QCOMPARE(rig.positionText(1), QString::number(position));
    // The whole output is compared at once, so an extra command or one for another servo fails the
    // row as well.
    QCOMPARE(rig.arm().takeSent(), sent);
    QCOMPARE(rig.limitBox(1)->Content(), minText); // never written back
    QCOMPARE(rig.limitBox(2)->Content(), maxText);
    // Nothing else: no message, no status text, the other servos untouched.
    QVERIFY(closer.seen().isEmpty());
    QCOMPARE(rig.statusText(), startStatus);
    QCOMPARE(range(rig.slider(2)), QStringLiteral("40..170"));
    QCOMPARE(range(rig.slider(3)), QStringLiteral("40..150"));
    QCOMPARE(range(rig.slider(4)), QStringLiteral("120..170"));
}

// Each limit is chosen just past its slider's starting position, so it moves that servo and puts
// its letter, a to d, on the line. A box wired to another slider would show in both the range and
// the letter.
void LimitsTest::eachBoxBoundsItsOwnSlider_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("finalRange");
    QTest::addColumn<QByteArray>("sent");
    for (bool english : {false, true}) {
        const char *ed = english ? "armpanel_en" : "armpanel";
        // Returns the row by reference so that the caller can stream the column values into it.
        auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", ed, what); };
        row("box 1, gripper minimum") << english << QList<Step>{paste(1, "85")} << 1 << "85..120"
                                      << QByteArray("85a");
        row("box 2, gripper maximum") << english << QList<Step>{paste(2, "75")} << 1 << "40..75"
                                      << QByteArray("75a");
        row("box 3, shoulder minimum") << english << QList<Step>{paste(3, "105")} << 2 << "105..170"
                                       << QByteArray("105b");
        row("box 4, shoulder maximum") << english << QList<Step>{paste(4, "95")} << 2 << "40..95"
                                       << QByteArray("95b");
        row("box 5, elbow minimum") << english << QList<Step>{paste(5, "85")} << 3 << "85..150"
                                    << QByteArray("85c");
        row("box 6, elbow maximum") << english << QList<Step>{paste(6, "75")} << 3 << "40..75"
                                    << QByteArray("75c");
        row("box 7, base minimum") << english << QList<Step>{paste(7, "125")} << 4 << "125..170"
                                   << QByteArray("125d");
        // The base starts at 120..170, where a maximum of 110 would be refused. Lowering the
        // minimum to 100 first makes room without moving the position, so only the second paste
        // sends a command.
        row("box 8, base maximum") << english << QList<Step>{paste(7, "100"), paste(8, "110")} << 4
                                   << "100..110" << QByteArray("110d");
    }
}

void LimitsTest::eachBoxBoundsItsOwnSlider()
{
    QFETCH(bool, english);
    QFETCH(QList<Step>, steps);
    QFETCH(int, slider);
    QFETCH(QString, finalRange);
    QFETCH(QByteArray, sent);
    PanelRig rig(english, Show::Shown, Port::Opened);
    const QStringList start = {"40..120", "40..170", "40..150", "120..170"};
    for (const Step &s : steps)
        run(rig, s);
    QCOMPARE(rig.arm().takeSent(), sent);
    for (int k = 1; k <= 4; ++k) {
        // Only the slider named by the row may have changed; the other three must still have their
        // starting ranges.
        QCOMPARE(range(rig.slider(k)), k == slider ? finalRange : start.at(k - 1));
        QCOMPARE(rig.positionText(k), QString::number(rig.slider(k)->Position()));
    }
}

void LimitsTest::movedPositionIsSentBeforeTheHandlerReturns()
{
    // Checks made from handlers connected after the panel's own, so they run
    // once the panel's handler has returned but while the change is still
    // being delivered: the command must already be on the line by then.
    PanelRig rig(false, Show::Shown, Port::Opened);
    // The handlers only record what they see. A QCOMPARE that fails inside a lambda returns from
    // the lambda and not from the test, so the checks wait until the step is over.
    QByteArray onLineInsideSlider, onLineAfterLimitHandler;
    QString labelInsideSlider, labelAfterLimitHandler;
    int positionAfterLimitHandler = 0;
    const auto a = connect(rig.slider(1), &SuperBar::positionChanged, this, [&] {
        onLineInsideSlider = rig.arm().takeSent();
        labelInsideSlider = rig.positionText(1);
    });
    const auto b = connect(rig.limitBox(2), &EditBox::contentChanged, this, [&] {
        // takeSent() removes what it returns, so the bytes already taken by the inner handler are
        // put in front; a command sent only later in the change would still show up here.
        onLineAfterLimitHandler = onLineInsideSlider + rig.arm().takeSent();
        labelAfterLimitHandler = rig.positionText(1);
        positionAfterLimitHandler = rig.slider(1)->Position();
    });
    run(rig, paste(2, "60"));
    // The handlers write to locals that are destroyed before rig, so they are cut off while those
    // locals still exist.
    disconnect(a);
    disconnect(b);
    QCOMPARE(onLineInsideSlider, QByteArray("60a"));
    QCOMPARE(labelInsideSlider, QStringLiteral("60"));
    QCOMPARE(onLineAfterLimitHandler, QByteArray("60a"));
    QCOMPARE(labelAfterLimitHandler, QStringLiteral("60"));
    QCOMPARE(positionAfterLimitHandler, 60);
    QCOMPARE(rig.arm().takeSent(), QByteArray()); // and only once
}

void LimitsTest::writingTheCurrentLimitAgainSendsNothing()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    QStringList ranges;
    // The slider number is captured by value because the loop variable is gone by the time a
    // signal could arrive.
    for (int k = 1; k <= 4; ++k)
        connect(testing::ScrollBarOf(rig.slider(k)), &QAbstractSlider::rangeChanged, this,
                [&, k] { ranges.append(QString::number(k)); });
    // In box order, a minimum and a maximum for each slider in turn, equal to the limits the panel
    // starts with.
    const QStringList texts = {"40", "120", "40", "170", "40", "150", "120", "170"};
    for (int b = 1; b <= 8; ++b) {
        rig.limitBox(b)->SetContent(texts.at(b - 1)); // from code, same text
        run(rig, paste(b, texts.at(b - 1)));          // and by the operator
    }
    QVERIFY(ranges.isEmpty());
    QCOMPARE(rig.arm().takeSent(), QByteArray());
}

void LimitsTest::closedPortStillMovesSliderAndLabel()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    rig.click(Button::ClosePort);
    QVERIFY(!rig.serialPortIsOpen());
    // Created after the port is closed, so that only messages raised by the limit change count.
    testing::ModalCloser closer;
    // The same step sends 60a when the port is open; here the slider and label must follow without
    // any bytes or a message.
    run(rig, paste(2, "60"));
    QCOMPARE(rig.slider(1)->Position(), 60);
    QCOMPARE(rig.positionText(1), QStringLiteral("60"));
    QCOMPARE(rig.arm().takeSent(), QByteArray());
    QVERIFY(closer.seen().isEmpty());
}

// The moc include after this is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(LimitsTest)
#include "test_limits.moc"
