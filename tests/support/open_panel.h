#pragma once
// A panel after start-up, shown as the operator sees it, with its port opened
// through the port button on a pseudo-terminal that stands in for the arm.
#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/serialport.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/pty_device.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace testing {

struct OpenPanel {
    explicit OpenPanel(bool english = false)
        : resolver({{1, arm.path()}}),
          program(english ? panel::Edition::English() : panel::Edition::Chinese())
    {
        program.LoadStartWindow(true);
        w = program.window();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        QTest::mouseClick(w->Control<QPushButton>(QStringLiteral("按钮1")), Qt::LeftButton);
    }

    platform::EditBox *box(int b) const
    {
        return w->Control<platform::EditBox>(QStringLiteral("编辑框%1").arg(b));
    }
    platform::SuperBar *slider(int k) const
    {
        return w->Control<platform::SuperBar>(QStringLiteral("多功能条%1").arg(k));
    }
    QLabel *label(int k) const { return w->Control<QLabel>(QStringLiteral("标签%1").arg(k)); }
    bool portOpen() const
    {
        return w->Control<platform::SerialPort>(QStringLiteral("端口1"))->IsOpen();
    }

    PtyDevice arm;
    ScopedResolver resolver;
    panel::Panel program;
    platform::Window *w = nullptr;
};

} // namespace testing
