// Slider movements drive the servos: one command per real change, at once,
// on a real serial port (a pseudo-terminal).
#include "panel/panel.h"
#include "platform/serialport.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/open_panel.h"
#include "support/pty_device.h"
#include "support/slider_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <termios.h>

using panel::Edition;
using panel::Panel;

class ServosTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrowKeyStepSendsOneCommand();
    void lineSettingsOnOpen();
    void arrowClicksSendOneCommandEach();
    void thumbDragSendsEveryReportedPositionInOrder();
};

using testing::OpenPanel;

void ServosTest::arrowKeyStepSendsOneCommand()
{
    testing::PtyDevice arm;
    QVERIFY(arm.ok());
    testing::ScopedResolver resolver({{1, arm.path()}});
    Panel program(Edition::Chinese());
    program.LoadStartWindow(false);
    platform::Window *w = program.window();
    QTest::mouseClick(w->Control<QPushButton>(QStringLiteral("按钮1")), Qt::LeftButton);
    QVERIFY(w->Control<platform::SerialPort>(QStringLiteral("端口1"))->IsOpen());

    auto *elbow = w->Control<platform::SuperBar>(QStringLiteral("多功能条3"));
    QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(arm.takeAtLeast(3), QByteArray("81c"));
    QCOMPARE(w->Control<QLabel>(QStringLiteral("标签3"))->text(), QStringLiteral("81"));
    QTest::keyClick(elbow, Qt::Key_End);
    QCOMPARE(arm.takeAtLeast(4), QByteArray("150c"));
    QTest::keyClick(elbow, Qt::Key_Right); // already at the end: nothing
    QCOMPARE(arm.takeSent(), QByteArray());
}

void ServosTest::lineSettingsOnOpen()
{
    testing::PtyDevice arm;
    testing::ScopedResolver resolver({{1, arm.path()}});
    Panel program(Edition::English());
    program.LoadStartWindow(false);
    QTest::mouseClick(program.window()->Control<QPushButton>(QStringLiteral("按钮1")), Qt::LeftButton);
    struct termios t {};
    QCOMPARE(tcgetattr(arm.masterFd(), &t), 0);
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QCOMPARE(int(t.c_cflag & CSIZE), int(CS8));
    QVERIFY(!(t.c_cflag & PARENB));
    QVERIFY(!(t.c_cflag & CSTOPB));
    QVERIFY(!(t.c_cflag & CRTSCTS));
    QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
}

void ServosTest::arrowClicksSendOneCommandEach()
{
    OpenPanel p;
    platform::SuperBar *elbow = p.slider(3);
    elbow->setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(elbow, Qt::Key_Right);
    QCOMPARE(p.arm.takeAtLeast(30), QByteArray("81c82c83c84c85c86c87c88c89c90c"));

    // One click on the right arrow at 90: 91c once, and the label follows.
    QTest::mouseClick(elbow, Qt::LeftButton, {}, testing::RightArrow(elbow));
    QCOMPARE(p.arm.takeAtLeast(3), QByteArray("91c"));
    QCOMPARE(p.label(3)->text(), QStringLiteral("91"));
    QCOMPARE(p.arm.takeSent(), QByteArray());

    // At the end of the range an arrow click writes nothing.
    platform::SuperBar *base = p.slider(4); // stands at its minimum 120
    QTest::mouseClick(base, Qt::LeftButton, {}, testing::LeftArrow(base));
    QCOMPARE(p.arm.takeSent(), QByteArray());
    QCOMPARE(p.label(4)->text(), QStringLiteral("120"));
    QTest::mouseClick(base, Qt::LeftButton, {}, testing::RightArrow(base));
    QCOMPARE(p.arm.takeAtLeast(4), QByteArray("121d"));
}

void ServosTest::thumbDragSendsEveryReportedPositionInOrder()
{
    OpenPanel p;
    platform::SuperBar *gripper = p.slider(1);
    // Each report with the label as the panel's handler (connected first)
    // has left it.
    QList<QPair<int, QString>> reports;
    connect(gripper, &platform::SuperBar::positionChanged, this,
            [&] { reports.append({gripper->Position(), p.label(1)->text()}); });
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
    QCOMPARE(p.arm.takeAtLeast(expected.size(), 5000), expected);
    QCOMPARE(p.arm.takeSent(), QByteArray());
}

QTEST_MAIN(ServosTest)
#include "test_servos.moc"
