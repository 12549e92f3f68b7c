// The speed box and the replay's waits: how a typed speed becomes the step
// delay, and that every wait lasts at least that long (only the lower bound
// is checked here; how closely the waits keep time is for the benchmarks).
#include "replay_watch.h"
#include "support/modal.h"
#include "support/rig.h"

#include "platform/editbox.h"

#include <QtTest>

using panel::Edition;
using testing::Button;
using testing::FocusLog;
using testing::OnceWhen;
using testing::PanelRig;

namespace {

constexpr qint64 kMs = 1000 * 1000; // nanoseconds

} // namespace

class SpeedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void speedBoxBringsTheSpeedIntoRange_data();
    void speedBoxBringsTheSpeedIntoRange();
    void eachWaitLastsAtLeastTheStepDelay_data();
    void eachWaitLastsAtLeastTheStepDelay();
    void speedChangeDuringWaitAppliesFromTheNextRow();
    void messageBoxDuringWaitLengthensIt();
};

void SpeedTest::speedBoxBringsTheSpeedIntoRange_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted"); // typed key by key otherwise
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("delay");

    struct Case {
        const char *name;
        const char *input;
        bool pasted;
        const char *shown;
        int delayChinese;
        int delayEnglish;
    };
    // "-3" and "abc" typed key by key would be rewritten to "1" at their
    // first key and then grow ("13", "1bc"), so they come in as a paste.
    const Case cases[] = {
        {"25", "25", false, "20", 200, 50},
        {"20", "20", false, "20", 200, 50},
        {"1", "1", false, "1", 4000, 1000},
        {"0", "0", false, "1", 4000, 1000},
        {"-3", "-3", true, "1", 4000, 1000},
        {"abc", "abc", true, "1", 4000, 1000},
        {"emptied", "", true, "1", 4000, 1000},
        {"2.5", "2.5", false, "2.5", 3700, 925},
        {"1.5", "1.5", false, "1.5", 3900, 975},
        {"19.9", "19.9", false, "19.9", 220, 55},
        {"19.99", "19.99", false, "19.99", 202, 50},
        {"within 1e-7 above 20", "20.00000005", false, "20.00000005", 199, 49},
        {"more than 1e-7 above 20", "20.0000002", false, "20", 200, 50},
        {"within 1e-7 below 1", "0.99999995", true, "0.99999995", 4000, 1000},
        {"more than 1e-7 below 1", "0.9999998", true, "1", 4000, 1000},
        {"full-width digits", "１２", true, "１２", 1800, 450},
        {"number then text", "7 steps", true, "7 steps", 2800, 700},
    };
    for (const Case &c : cases) {
        for (bool english : {false, true}) {
            QTest::addRow("%s, %s", english ? "armpanel_en" : "armpanel", c.name)
                << english << QString::fromUtf8(c.input) << c.pasted << QString::fromUtf8(c.shown)
                << (english ? c.delayEnglish : c.delayChinese);
        }
    }
}

void SpeedTest::speedBoxBringsTheSpeedIntoRange()
{
    QFETCH(bool, english);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(int, delay);

    PanelRig h(english);
    if (pasted)
        PanelRig::paste(h.speedBox(), input);
    else
        h.setSpeed(input);
    QCOMPARE(h.speedBox()->Content(), shown);
    QCOMPARE(h.program().stepDelayMs, delay);
}

void SpeedTest::eachWaitLastsAtLeastTheStepDelay_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("speed"); // empty: the box as it starts
    QTest::addColumn<int>("delay");
    QTest::newRow("armpanel, speed 20") << false << "20" << 200;
    QTest::newRow("armpanel_en, speed 17") << true << "17" << 200;
    // Before the box is ever changed the waits follow the speed it shows.
    QTest::newRow("armpanel_en, start-up") << true << "" << 550;
}

void SpeedTest::eachWaitLastsAtLeastTheStepDelay()
{
    QFETCH(bool, english);
    QFETCH(QString, speed);
    QFETCH(int, delay);

    PanelRig h(english, PanelRig::Show::Hidden, PanelRig::Port::Opened);
    QVERIFY(h.serialPortIsOpen());
    if (!speed.isEmpty())
        h.setSpeed(speed);
    QCOMPARE(h.program().stepDelayMs, delay);
    const int rows = speed.isEmpty() ? 1 : 2;
    h.fillNumberedRows(rows);
    h.setCycles(QStringLiteral("2"));
    FocusLog focus(h.grid());
    testing::ModalCloser closer;

    h.click(Button::Run);

    QCOMPARE(focus.count(), 2 * rows);
    // Each wait begins after the click or after the previous row's focus
    // move, so the gaps between those are bounds for the waits.
    qint64 previous = 0;
    for (int i = 0; i < focus.count(); ++i) {
        QVERIFY2(focus.at(i) - previous >= delay * kMs, qPrintable(QStringLiteral("wait %1").arg(i + 1)));
        previous = focus.at(i);
    }
}

void SpeedTest::speedChangeDuringWaitAppliesFromTheNextRow()
{
    PanelRig h(Edition::English());
    h.setSpeed(QStringLiteral("12")); // 450 ms
    h.fillNumberedRows(3);
    FocusLog focus(h.grid());
    testing::ModalCloser closer;
    // In the wait before row 1 the speed goes up to 20 (50 ms): that wait
    // keeps its 450 ms. In the one before row 2 it goes back to 12: row 3
    // then waits 450 ms again.
    OnceWhen faster(testing::WaitingBefore(h.program(), focus, 1),
                    [&] { h.setSpeed(QStringLiteral("20")); });
    OnceWhen slower(testing::WaitingBefore(h.program(), focus, 2),
                    [&] { h.setSpeed(QStringLiteral("12")); });

    h.click(Button::Run);

    QVERIFY(faster.fired());
    QVERIFY(slower.fired());
    QCOMPARE(focus.count(), 3);
    QVERIFY(focus.at(0) >= 450 * kMs);
    QVERIFY(focus.at(2) - focus.at(1) >= 450 * kMs);
    QCOMPARE(h.program().stepDelayMs, 450);
}

void SpeedTest::messageBoxDuringWaitLengthensIt()
{
    PanelRig h(Edition::Chinese());
    h.setSpeed(QStringLiteral("20")); // 200 ms
    h.fillNumberedRow(1);
    FocusLog focus(h.grid());
    constexpr int kHeldMs = 500;
    testing::ModalCloser closer(kHeldMs);
    // The help box comes up inside the wait and stays until it is closed.
    OnceWhen help(testing::WaitingBefore(h.program(), focus, 1), [&] { h.click(Button::Help); });

    h.click(Button::Run);

    QVERIFY(help.fired());
    QCOMPARE(closer.texts().size(), 2);
    QCOMPARE(closer.texts().last(), QStringLiteral("运行结束"));
    QCOMPARE(focus.count(), 1);
    QVERIFY(focus.at(0) >= kHeldMs * kMs);
}

QTEST_MAIN(SpeedTest)
#include "test_speed.moc"
