#pragma once
// The arm control panel: the program-wide state and every event handler of
// the main window. One Panel is one running program.
#include "core/commands.h"
#include "panel/edition.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <array>
#include <cstdint>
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

namespace panel {

// What Import puts into the table from the file at path: the fields of its
// lines, at most 100 lines of at most 4 fields, cut by the action file's
// rules. False, with rows untouched, when the file cannot be read.
bool ReadActionCells(const QString &path, QList<QList<QByteArray>> &rows);

class Panel : public QObject {
    Q_OBJECT
public:
    explicit Panel(const Edition &edition);
    ~Panel() override;

    // The program's entry once the runtime exists: registers the exit
    // routine, loads the window, runs the message loop; 0 when it has ended.
    int ProgramStart();
    // Builds the window, binds its events and runs OnWindowCreated; shows the
    // window unless told not to (tests drive a hidden one as well).
    void LoadStartWindow(bool show = true);
    // Releases the program-wide texts; the runtime calls it once at the end.
    void ProgramExit();

    // The action table holds this many actions, rows 1 to 100.
    static constexpr int kActionRows = 100;

    const Edition &edition() const { return edition_; }
    platform::Window *window() const { return window_.get(); }

    // Program-wide state.
    std::int32_t recordCount = 0;
    std::int32_t stopRequested = 0;
    std::int32_t stepDelayMs = 0;
    QByteArray actionText;
    std::int32_t runRow = 0;
    QByteArray runCommand;
    std::int32_t portOpen = 0; // the English edition's port-button flag

    // Called before any window exists; neither edition needs anything here.
    void ProgramStartHook() {}

    // Handlers (public so that tests can see what the window binds).
    void OnWindowCreated();
    void OnGripperSliderChanged();
    void OnShoulderSliderChanged();
    void OnElbowSliderChanged();
    void OnBaseSliderChanged();
    void OnGripperMinChanged();
    void OnGripperMaxChanged();
    void OnShoulderMinChanged();
    void OnShoulderMaxChanged();
    void OnElbowMinChanged();
    void OnElbowMaxChanged();
    void OnBaseMinChanged();
    void OnBaseMaxChanged();
    void OnPortSelected();
    void OnOpenPortClick();
    void OnClosePortClick();
    void OnPortToggleClick();
    void OnPotentiometerModeClick();
    void OnHostModeClick();
    void OnRecordClick();
    void OnClearClick();
    void OnRunClick();
    void OnStopClick();
    void OnSpeedChanged();
    void OnSaveActionsClick();
    void OnImportActionsClick();
    void OnHelpClick();

    void WriteActionTitles();

    // The step delay a speed gives in this edition.
    std::int32_t SpeedDelayMs(double speed) const;

    // Whether a replay is running (a Run click meanwhile is ignored).
    bool replaying() const { return replaying_; }

private:
    struct Servo {
        platform::SuperBar *slider;
        QLabel *label;
        char letter;
    };
    void bindControls();
    void bindEvents();
    void servoChanged(int k);
    void limitChanged(int box);
    void writeStatus(const QString &text);
    void runReplay();

    const Edition &edition_;
    std::unique_ptr<platform::Window> window_;
    bool replaying_ = false;

    // Controls, by role.
    std::array<Servo, 4> servos_{};
    std::array<platform::EditBox *, 8> limitBoxes_{};
    platform::EditBox *speedBox_ = nullptr;
    platform::EditBox *cyclesBox_ = nullptr;
    platform::ComboBox *portList_ = nullptr;
    platform::StatusBar *statusBar_ = nullptr;
    platform::EGrid *grid_ = nullptr;
    platform::SerialPort *port_ = nullptr;
    platform::SaveDialog *saveDialog_ = nullptr;
    QPushButton *portButton_ = nullptr;     // 按钮1
    QPushButton *closeButton_ = nullptr;    // 按钮11
    QPushButton *potModeButton_ = nullptr;  // 按钮10
    QPushButton *hostModeButton_ = nullptr; // 按钮9
    QPushButton *helpButton_ = nullptr;     // 按钮8
    QPushButton *recordButton_ = nullptr;   // 按钮2
    QPushButton *runButton_ = nullptr;      // 按钮3
    QPushButton *clearButton_ = nullptr;    // 按钮4
    QPushButton *stopButton_ = nullptr;     // 按钮5
    QPushButton *saveButton_ = nullptr;     // 按钮6
    QPushButton *importButton_ = nullptr;   // 按钮7
};

} // namespace panel
