#pragma once
// One running program with its window built (hidden, as the tests drive it)
// and a pseudo-terminal arm behind COM1, with the few moves an operator makes
// on it: clicks, typing, pasting, filling table rows.
#include "panel/panel.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/pty_device.h"

#include <QPushButton>
#include <QtTest>

#include <initializer_list>

namespace testing {

class PanelHarness {
public:
    explicit PanelHarness(const panel::Edition &edition)
        : resolver({{1, arm.path()}}), program(edition)
    {
        program.LoadStartWindow(false);
    }

    PtyDevice arm;
    ScopedResolver resolver;
    panel::Panel program;

    platform::Window *window() const { return program.window(); }
    template <class T> T *control(const QString &name) const { return window()->Control<T>(name); }

    QPushButton *button(int n) const { return control<QPushButton>(QStringLiteral("按钮%1").arg(n)); }
    platform::EditBox *box(int n) const { return control<platform::EditBox>(QStringLiteral("编辑框%1").arg(n)); }
    platform::SuperBar *slider(int k) const
    {
        return control<platform::SuperBar>(QStringLiteral("多功能条%1").arg(k));
    }
    platform::EGrid *grid() const { return control<platform::EGrid>(QStringLiteral("高级表格1")); }
    platform::SerialPort *port() const { return control<platform::SerialPort>(QStringLiteral("端口1")); }
    QString status() const { return control<platform::StatusBar>(QStringLiteral("状态条1"))->PaneText(0); }

    void click(int n) const { QTest::mouseClick(button(n), Qt::LeftButton); }
    void clickRecord() const { click(2); }
    void clickRun() const { click(3); }
    void clickClear() const { click(4); }
    void clickStop() const { click(5); }
    // 按钮1 opens the port in both editions (the English one toggles).
    bool openPort() const
    {
        click(1);
        return port()->IsOpen();
    }

    // The operator selects the whole text and types over it, key by key.
    static void type(platform::EditBox *box, const QString &text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The operator selects the whole text and pastes over it: one change.
    static void paste(platform::EditBox *box, const QString &text)
    {
        box->selectAll();
        box->insert(text);
    }
    void setSpeed(const QString &text) const { type(box(9), text); }
    void setCycles(const QString &text) const { type(box(10), text); }

    void fillRow(int row, std::initializer_list<QByteArray> cells) const
    {
        int column = 1;
        for (const QByteArray &cell : cells)
            grid()->SetCell(row, column++, cell);
    }
    // A row whose four cells are the row number followed by the servo letter
    // position (1, 2, 3, 4), so every row's command is told apart.
    void fillNumberedRow(int row) const
    {
        for (int k = 1; k <= 4; ++k)
            grid()->SetCell(row, k, QByteArray::number(row * 10 + k));
    }
    void fillNumberedRows(int last) const
    {
        for (int r = 1; r <= last; ++r)
            fillNumberedRow(r);
    }
    QByteArray rowCommand(int row) const
    {
        panel::RowCells cells;
        for (int k = 0; k < 4; ++k)
            cells[k] = grid()->GetCell(row, k + 1);
        return panel::ActionCommand(cells);
    }
};

} // namespace testing
