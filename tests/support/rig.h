#pragma once
// The one test rig: a running panel of either edition, with a pseudo-terminal
// arm behind COM1, and its controls handed out by role. The controls' names
// in the window description are spelt here and nowhere else in the tests
// (the window test keeps its own independent table of what the window must
// hold).
//
// Two things are easily confused and are named apart on purpose:
//   serialPortIsOpen()  whether the serial port component really has a device
//                       open (both editions);
//   portButtonFlag()    the English edition's port-button flag, which says
//                       what the last click of the port button asked for,
//                       whether or not the open worked.
#include "core/commands.h"
#include "panel/panel.h"
#include "support/pty_device.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

class QLabel;
class QPushButton;

namespace platform {
class ComboBox;
class EditBox;
class EGrid;
class SaveDialog;
class SerialPort;
class StatusBar;
class SuperBar;
class Window;
} // namespace platform

namespace testing {

// The buttons of the window by what they do.
enum class Button {
    Port,              // Open Port (armpanel); the port toggle (armpanel_en)
    ClosePort,         // armpanel only
    PotentiometerMode, // armpanel only
    HostMode,          // armpanel only
    Help,              // shown in armpanel only
    Record,
    Run,
    Clear,
    Stop,
    Save,
    Import,
};

// The four servos, in the order of the commands, the table and the file.
enum class Servo { Gripper = 1, Shoulder = 2, Elbow = 3, Base = 4 };

// One table row's four cells.
using RowCells = panel::RowCells;

class PanelRig {
public:
    enum class Show { Hidden, Shown };
    enum class Port { LeftClosed, Opened };

    // Builds the panel's window (shown and exposed, or hidden) and runs its
    // start-up; with Port::Opened it then clicks the port button once, as
    // the operator opens the port in either edition.
    explicit PanelRig(const panel::Edition &edition, Show show = Show::Hidden,
                      Port port = Port::LeftClosed);
    explicit PanelRig(bool english, Show show = Show::Hidden, Port port = Port::LeftClosed);
    ~PanelRig();
    PanelRig(const PanelRig &) = delete;
    PanelRig &operator=(const PanelRig &) = delete;

    static const panel::Edition &EditionOf(bool english);

    // The arm: the pseudo-terminal behind COM1.
    PtyDevice &arm() { return *arm_; }
    // Which device each COM number names, for tests that use more than COM1
    // or none; COM1 is the arm until changed here.
    ScopedResolver &resolver() { return *resolver_; }

    panel::Panel &program() { return *program_; }
    const panel::Panel &program() const { return *program_; }
    platform::Window *window() const;

    // Controls by role.
    platform::SuperBar *slider(int k) const; // servo k, 1 to 4
    platform::SuperBar *slider(Servo servo) const { return slider(int(servo)); }
    platform::SuperBar *gripperSlider() const { return slider(Servo::Gripper); }
    platform::SuperBar *shoulderSlider() const { return slider(Servo::Shoulder); }
    platform::SuperBar *elbowSlider() const { return slider(Servo::Elbow); }
    platform::SuperBar *baseSlider() const { return slider(Servo::Base); }
    QLabel *positionLabel(int k) const; // the readout beside slider k
    QString positionText(int k) const;
    // Limit box k, 1 to 8: 2s - 1 is servo s's minimum, 2s its maximum.
    platform::EditBox *limitBox(int k) const;
    platform::EditBox *minimumBox(Servo servo) const { return limitBox(2 * int(servo) - 1); }
    platform::EditBox *speedBox() const;
    platform::EditBox *cyclesBox() const;
    platform::ComboBox *portList() const;
    QPushButton *button(Button role) const; // nullptr where the edition has none
    platform::EGrid *grid() const;
    platform::StatusBar *statusBar() const;
    QString statusText() const; // the one pane's text
    platform::SerialPort *serialPort() const;
    platform::SaveDialog *saveDialog() const;

    bool serialPortIsOpen() const;
    std::int32_t portButtonFlag() const;

    // The operator's moves.
    void click(Button role) const;
    // Selects the whole text and types over it, key by key.
    static void type(platform::EditBox *box, const QString &text);
    // Selects the whole text and pastes over it: one change.
    static void paste(platform::EditBox *box, const QString &text);
    void setSpeed(const QString &text) const { type(speedBox(), text); }
    void setCycles(const QString &text) const { type(cyclesBox(), text); }
    // A key on a slider with the keyboard focus, as often as asked.
    void keyOnSlider(int k, int key, int times = 1) const;
    // Opens the port with the port button; whether the device really opened.
    bool openPort() const;

    // The action table.
    void fillRow(int row, std::initializer_list<QByteArray> cells) const;
    // A row whose cells are row * 10 + k, so every row's command differs.
    void fillNumberedRow(int row) const;
    void fillNumberedRows(int last) const;
    RowCells row(int r) const;
    QList<RowCells> table() const; // rows 1 to 100
    QByteArray rowCommand(int r) const;

    // For a program that lives the whole life main() gives it: its own
    // ProgramStart() builds the window and runs the message loop. The arm
    // and COM1 are there as above, the window not yet; the controls by role
    // are there while ProgramStart runs the loop.
    struct LeftToProgramStart {};
    PanelRig(const panel::Edition &edition, LeftToProgramStart);

private:
    template <class T> T *named(const QString &name) const;

    // Made in this order and so taken down the other way round: the
    // program first, so its port lets go of the device before the device
    // itself goes.
    std::unique_ptr<PtyDevice> arm_;
    std::unique_ptr<ScopedResolver> resolver_;
    std::unique_ptr<panel::Panel> program_;
};

// Which control name a role has; for tests that look a control up in a
// window other than a rig's (a program run in a child process, say).
QString NameOf(Button role);
QString SliderName(int k);
QString LimitBoxName(int k);

} // namespace testing
