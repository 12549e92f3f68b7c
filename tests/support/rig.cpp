/*
 * Builds a running panel with a pseudo-terminal behind COM1 and drives it as an operator would.
 * The private constructor makes the arm, the resolver and the program; the public ones go on to
 * load the window and may click the port button. Lookups go from a role or number to a control
 * name and then through the window, so they need the window to be built first. Input goes to the
 * widgets as clicks, keys or edits, while the table helpers read and write the grid's cells
 * directly.
 */
#include "support/rig.h"

#include "core/commands.h"
#include "platform/combobox.h"
#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/toolkit_part.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace testing {

QString NameOf(Button role)
{
    switch (role) {
    case Button::Port: return QStringLiteral("按钮1");
    case Button::Record: return QStringLiteral("按钮2");
    case Button::Run: return QStringLiteral("按钮3");
    case Button::Clear: return QStringLiteral("按钮4");
    case Button::Stop: return QStringLiteral("按钮5");
    case Button::Save: return QStringLiteral("按钮6");
    case Button::Import: return QStringLiteral("按钮7");
    case Button::Help: return QStringLiteral("按钮8");
    case Button::HostMode: return QStringLiteral("按钮9");
    case Button::PotentiometerMode: return QStringLiteral("按钮10");
    case Button::ClosePort: return QStringLiteral("按钮11");
    }
    // Reached only by a value outside the enumeration, since each role returns above.
    return {};
}

QString SliderName(int k) { return QStringLiteral("多功能条%1").arg(k); }
QString LimitBoxName(int k) { return QStringLiteral("编辑框%1").arg(k); }

namespace {
QString labelName(int n) { return QStringLiteral("标签%1").arg(n); }
} // namespace

const panel::Edition &PanelRig::EditionOf(bool english)
{
    return english ? panel::Edition::English() : panel::Edition::Chinese();
}

PanelRig::PanelRig(bool english, Show show, Port port) : PanelRig(EditionOf(english), show, port) {}

// The delegated constructor leaves the window unbuilt, so it has to be loaded before the click,
// which finds its button through the window.
PanelRig::PanelRig(const panel::Edition &edition, Show show, Port port)
    : PanelRig(edition, LeftToProgramStart{})
{
    program_->LoadStartWindow(show == Show::Shown);
    // A hidden rig skips this wait. A window that is not exposed in time gives only a warning, and
    // the test goes on.
    if (show == Show::Shown && !QTest::qWaitForWindowExposed(window()))
        qWarning("the panel's window was not exposed");
    if (port == Port::Opened)
        click(Button::Port);
}

PanelRig::~PanelRig() = default;

platform::Window *PanelRig::window() const { return program_->window(); }

// Gives nullptr while the program has no window, as after the LeftToProgramStart constructor.
// Helpers that use the result directly, such as positionText(), must not be called that early.
template <class T> T *PanelRig::named(const QString &name) const
{
    return window() ? window()->Control<T>(name) : nullptr;
}

platform::SuperBar *PanelRig::slider(int k) const { return named<platform::SuperBar>(SliderName(k)); }
QLabel *PanelRig::positionLabel(int k) const { return named<QLabel>(labelName(k)); }
QString PanelRig::positionText(int k) const { return positionLabel(k)->text(); }
platform::EditBox *PanelRig::limitBox(int k) const { return named<platform::EditBox>(LimitBoxName(k)); }
// The speed and cycles boxes continue the numbering of the eight limit boxes, so the same name
// function serves them with 9 and 10.
platform::EditBox *PanelRig::speedBox() const { return named<platform::EditBox>(LimitBoxName(9)); }
platform::EditBox *PanelRig::cyclesBox() const { return named<platform::EditBox>(LimitBoxName(10)); }
platform::ComboBox *PanelRig::portList() const { return named<platform::ComboBox>(QStringLiteral("组合框1")); }
QPushButton *PanelRig::button(Button role) const { return named<QPushButton>(NameOf(role)); }
platform::EGrid *PanelRig::grid() const { return named<platform::EGrid>(QStringLiteral("高级表格1")); }
platform::StatusBar *PanelRig::statusBar() const { return named<platform::StatusBar>(QStringLiteral("状态条1")); }
QString PanelRig::statusText() const { return statusBar()->PaneText(0); }
platform::SerialPort *PanelRig::serialPort() const { return named<platform::SerialPort>(QStringLiteral("端口1")); }
platform::SaveDialog *PanelRig::saveDialog() const
{
    return named<platform::SaveDialog>(QStringLiteral("通用对话框1"));
}

bool PanelRig::serialPortIsOpen() const { return serialPort()->IsOpen(); }
std::int32_t PanelRig::portButtonFlag() const { return program_->portOpen; }

// A role the edition lacks, such as ClosePort in armpanel_en, ends in a warning with nothing
// clicked.
void PanelRig::click(Button role) const
{
    QPushButton *target = button(role);
    if (!target) {
        qWarning("this edition has no such button");
        return;
    }
    QTest::mouseClick(target, Qt::LeftButton);
}

void PanelRig::type(platform::EditBox *box, const QString &text)
{
    // The keys go to the line edit inside the box, as the operator's do.
    QLineEdit *field = ToolkitPart<QLineEdit>(box);
    field->selectAll();
    // Each key is an edit of its own: "12" typed over "5" passes through "1". An empty text sends
    // no key, so the old content stays.
    QTest::keyClicks(field, text);
}

void PanelRig::paste(platform::EditBox *box, const QString &text)
{
    // What a paste does to a line edit: the clipboard's text replaces the
    // selection, as one edit by the operator.
    QLineEdit *field = ToolkitPart<QLineEdit>(box);
    field->selectAll();
    // Unlike type(), an empty text clears the box here, because insert() deletes the selection
    // first.
    field->insert(text);
}

void PanelRig::keyOnSlider(int k, int key, int times) const
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(slider(k), Qt::Key(key));
}

// The result is the serial port's own state after the click, not portButtonFlag().
bool PanelRig::openPort() const
{
    click(Button::Port);
    return serialPortIsOpen();
}

void PanelRig::fillRow(int row, std::initializer_list<QByteArray> cells) const
{
    // Servo columns start at 1, beside the titles in column 0. Columns beyond the given cells keep
    // their content: {"90"} writes the gripper's cell alone.
    int column = 1;
    for (const QByteArray &cell : cells)
        grid()->SetCell(row, column++, cell);
}

void PanelRig::fillNumberedRow(int row) const
{
    // Row 3 gets 31, 32, 33 and 34.
    for (int k = 1; k <= 4; ++k)
        grid()->SetCell(row, k, QByteArray::number(row * 10 + k));
}

void PanelRig::fillNumberedRows(int last) const
{
    for (int r = 1; r <= last; ++r)
        fillNumberedRow(r);
}

RowCells PanelRig::row(int r) const
{
    RowCells cells;
    // The array counts from 0 and the grid from 1, so cells[0] is column 1, the gripper.
    for (int k = 0; k < 4; ++k)
        cells[size_t(k)] = grid()->GetCell(r, k + 1);
    return cells;
}

// Index 0 of the result holds grid row 1.
QList<RowCells> PanelRig::table() const
{
    QList<RowCells> rows;
    for (int r = 1; r <= panel::Panel::kActionRows; ++r)
        rows.append(row(r));
    return rows;
}

// Built from the cells as they are at the call, so later edits of the row are not in it.
QByteArray PanelRig::rowCommand(int r) const
{
    return panel::ActionCommand(row(r));
}

// The resolver takes the arm's path, so the arm must exist first. Members are initialised in the
// order the class declares them, whatever the order written here.
PanelRig::PanelRig(const panel::Edition &edition, LeftToProgramStart)
    : arm_(std::make_unique<PtyDevice>()),
      resolver_(std::make_unique<ScopedResolver>(std::map<int, QString>{{1, arm_->path()}})),
      program_(std::make_unique<panel::Panel>(edition))
{
    if (!arm_->ok())
        qWarning("no pseudo-terminal for the arm");
}

} // namespace testing
