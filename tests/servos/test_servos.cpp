// Slider movements drive the servos: one command per real change, at once,
// on a real serial port (a pseudo-terminal).
#include "panel/panel.h"
#include "platform/serialport.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/pty_device.h"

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
};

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
    QCOMPARE(arm.takeQuiet(), QByteArray());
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

QTEST_MAIN(ServosTest)
#include "test_servos.moc"
