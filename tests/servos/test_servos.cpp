// Slider movements drive the servos: one command per real change, at once,
// on a real serial port (a pseudo-terminal).
#include "platform/superbar.h"
#include "support/pty_device.h"
#include "support/rig.h"
#include "support/slider_parts.h"

#include <QtTest>

using testing::PanelRig;
using Show = PanelRig::Show;
using Port = PanelRig::Port;

class ServosTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrowKeyStepSendsOneCommand();
    void arrowClicksSendOneCommandEach();
    void thumbDragSendsEveryReportedPositionInOrder();
};

void ServosTest::arrowKeyStepSendsOneCommand()
{
    PanelRig rig(false, Show::Hidden, Port::Opened);
    QVERIFY(rig.arm().ok());
    QVERIFY(rig.serialPortIsOpen());

    platform::SuperBar *elbow = rig.elbowSlider();
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(rig.arm().takeSent(), QByteArray("81c"));
    QCOMPARE(rig.positionText(3), QStringLiteral("81"));
    QTest::keyClick(elbow, Qt::Key_End);
    QCOMPARE(rig.arm().takeSent(), QByteArray("150c"));
    QTest::keyClick(elbow, Qt::Key_Right); // already at the end: nothing
    QCOMPARE(rig.arm().takeSent(), QByteArray());
}

void ServosTest::arrowClicksSendOneCommandEach()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    testing::PtyDevice &arm = rig.arm();
    platform::SuperBar *elbow = rig.elbowSlider();
    elbow->setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(arm.takeSent(), QByteArray("81c82c83c84c85c86c87c88c89c90c"));

    // One click on the right arrow at 90: 91c once, and the label follows.
    QTest::mouseClick(elbow, Qt::LeftButton, {}, testing::RightArrow(elbow));
    QCOMPARE(arm.takeSent(), QByteArray("91c"));
    QCOMPARE(rig.positionText(3), QStringLiteral("91"));

    // At the end of the range an arrow click writes nothing.
    platform::SuperBar *base = rig.baseSlider(); // stands at its minimum 120
    QTest::mouseClick(base, Qt::LeftButton, {}, testing::LeftArrow(base));
    QCOMPARE(arm.takeSent(), QByteArray());
    QCOMPARE(rig.positionText(4), QStringLiteral("120"));
    QTest::mouseClick(base, Qt::LeftButton, {}, testing::RightArrow(base));
    QCOMPARE(arm.takeSent(), QByteArray("121d"));
}

void ServosTest::thumbDragSendsEveryReportedPositionInOrder()
{
    PanelRig rig(false, Show::Shown, Port::Opened);
    platform::SuperBar *gripper = rig.gripperSlider();
    // Each report with the label as the panel's handler (connected first)
    // has left it.
    QList<QPair<int, QString>> reports;
    connect(gripper, &platform::SuperBar::positionChanged, this,
            [&] { reports.append({gripper->Position(), rig.positionText(1)}); });
    const QPoint at = testing::Thumb(gripper).center();
    QTest::mousePress(gripper, Qt::LeftButton, {}, at);
    for (int x = at.x(); x <= gripper->width() + 20; x += 2)
        QTest::mouseMove(gripper, QPoint(x, at.y()));
    for (int x = gripper->width() + 20; x >= -20; x -= 3)
        QTest::mouseMove(gripper, QPoint(x, at.y()));
    QTest::mouseRelease(gripper, Qt::LeftButton, {}, QPoint(-20, at.y()));

    QVERIFY(reports.size() > 20);
    QByteArray expected;
    for (const auto &r : reports) {
        expected += QByteArray::number(r.first) + 'a';
        QCOMPARE(r.second, QString::number(r.first));
    }
    QVERIFY(expected.contains("120a"));
    QCOMPARE(reports.last().first, 40);
    QCOMPARE(rig.arm().takeSent(), expected);
}

QTEST_MAIN(ServosTest)
#include "test_servos.moc"
