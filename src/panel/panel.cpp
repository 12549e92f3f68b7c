/*
 * Takes the panel from start to end: it creates the window, looks up its controls, connects their
 * events, fills in the starting state and runs the message loop. The order is fixed, since events
 * need the control pointers and OnWindowCreated relies on the limit handlers answering its writes.
 * The control pointers are plain ones into the window that window_ owns, so they must not be used
 * once it is reset. The edition record supplies the texts and decides which buttons are connected.
 */
#include "panel/panel.h"

#include "core/number.h"
#include "panel/speed.h"
#include "platform/combobox.h"
#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/runtime.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/style.h"
#include "platform/superbar.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QLabel>
#include <QPushButton>

namespace panel {

using platform::EditBox;

namespace {

// The default limits, written at start-up in box order: min and max of the
// gripper, shoulder, elbow and base rotation.
const char *const kDefaultLimits[8] = {"40", "120", "40", "170", "40", "150", "120", "170"};

} // namespace

// Only the reference is stored, so the record must outlive the panel; the two static editions do.
Panel::Panel(const Edition &edition) : edition_(edition) {}

// Defined here because destroying window_ needs the full Window type, which the header only
// declares.
Panel::~Panel() = default;

int Panel::ProgramStart()
{
    ProgramStartHook();
    // The routine captures this, so the panel must still exist when the runtime calls it.
    platform::Runtime::SetExitRoutine([this] { ProgramExit(); });
    LoadStartWindow(true);
    platform::Runtime::RunMessageLoop();
    // The loop has ended, so no handler is left running: the window and its
    // controls (the serial port among them, which closes) can go.
    window_.reset();
    return 0;
}

void Panel::LoadStartWindow(bool show)
{
    window_ = std::make_unique<platform::Window>(WindowDescription(edition_));
    bindControls();
    bindEvents();
    OnWindowCreated();
    if (show)
        window_->ShowCentred();
}

void Panel::ProgramExit()
{
    actionText = QByteArray();
    runCommand = QByteArray();
}

void Panel::bindControls()
{
    platform::Window &w = *window_;
    auto button = [&](const char *name) { return w.Control<QPushButton>(QString::fromUtf8(name)); };
    for (int k = 0; k < 4; ++k) {
        // Control names count from 1 and the array from 0, so servo 0 gets 多功能条1 and 标签1.
        servos_[k].slider = w.Control<platform::SuperBar>(QStringLiteral("多功能条%1").arg(k + 1));
        servos_[k].label = w.Control<QLabel>(QStringLiteral("标签%1").arg(k + 1));
        servos_[k].letter = kServoLetters[k];
    }
    // The boxes come in pairs of minimum and maximum, which limitChanged relies on: index 5 is
    // 编辑框6, and 5 / 2 = 2 with remainder 1 makes it the elbow's maximum.
    for (int b = 0; b < 8; ++b)
        limitBoxes_[b] = w.Control<EditBox>(QStringLiteral("编辑框%1").arg(b + 1));
    speedBox_ = w.Control<EditBox>(QStringLiteral("编辑框9"));
    cyclesBox_ = w.Control<EditBox>(QStringLiteral("编辑框10"));
    portList_ = w.Control<platform::ComboBox>(QStringLiteral("组合框1"));
    statusBar_ = w.Control<platform::StatusBar>(QStringLiteral("状态条1"));
    grid_ = w.Control<platform::EGrid>(QStringLiteral("高级表格1"));
    port_ = w.Control<platform::SerialPort>(QStringLiteral("端口1"));
    saveDialog_ = w.Control<platform::SaveDialog>(QStringLiteral("通用对话框1"));
    portButton_ = button("按钮1");
    closeButton_ = button("按钮11");
    potModeButton_ = button("按钮10");
    hostModeButton_ = button("按钮9");
    helpButton_ = button("按钮8");
    recordButton_ = button("按钮2");
    runButton_ = button("按钮3");
    clearButton_ = button("按钮4");
    stopButton_ = button("按钮5");
    saveButton_ = button("按钮6");
    importButton_ = button("按钮7");
}

void Panel::bindEvents()
{
    using platform::SuperBar;
    // Every event goes through the window, so that a control the window
    // description hides raises none.
    platform::Window &w = *window_;
    w.Bind(servos_[0].slider, &SuperBar::positionChanged, this, &Panel::OnGripperSliderChanged);
    w.Bind(servos_[1].slider, &SuperBar::positionChanged, this, &Panel::OnShoulderSliderChanged);
    w.Bind(servos_[2].slider, &SuperBar::positionChanged, this, &Panel::OnElbowSliderChanged);
    w.Bind(servos_[3].slider, &SuperBar::positionChanged, this, &Panel::OnBaseSliderChanged);

    // Entry b must be the handler that passes b to limitChanged; another order would let a box set
    // the wrong slider's limit.
    static constexpr void (Panel::*limitHandlers[8])() = {
        &Panel::OnGripperMinChanged,  &Panel::OnGripperMaxChanged, &Panel::OnShoulderMinChanged,
        &Panel::OnShoulderMaxChanged, &Panel::OnElbowMinChanged,   &Panel::OnElbowMaxChanged,
        &Panel::OnBaseMinChanged,     &Panel::OnBaseMaxChanged,
    };
    for (int b = 0; b < 8; ++b)
        w.Bind(limitBoxes_[b], &EditBox::contentChanged, this, limitHandlers[b]);
    // The cycles box gets no handler, because runReplay reads it once when a replay starts.
    w.Bind(speedBox_, &EditBox::contentChanged, this, &Panel::OnSpeedChanged);

    w.Bind(portList_, &platform::ComboBox::itemSelected, this, &Panel::OnPortSelected);
    // With the toggle, one button does both jobs and closeButton_ is not connected.
    if (edition_.portToggle) {
        w.Bind(portButton_, &QPushButton::clicked, this, &Panel::OnPortToggleClick);
    } else {
        w.Bind(portButton_, &QPushButton::clicked, this, &Panel::OnOpenPortClick);
        w.Bind(closeButton_, &QPushButton::clicked, this, &Panel::OnClosePortClick);
    }
    if (edition_.modeButtons) {
        w.Bind(potModeButton_, &QPushButton::clicked, this, &Panel::OnPotentiometerModeClick);
        w.Bind(hostModeButton_, &QPushButton::clicked, this, &Panel::OnHostModeClick);
    }
    w.Bind(recordButton_, &QPushButton::clicked, this, &Panel::OnRecordClick);
    w.Bind(clearButton_, &QPushButton::clicked, this, &Panel::OnClearClick);
    w.Bind(runButton_, &QPushButton::clicked, this, &Panel::OnRunClick);
    w.Bind(stopButton_, &QPushButton::clicked, this, &Panel::OnStopClick);
    w.Bind(saveButton_, &QPushButton::clicked, this, &Panel::OnSaveActionsClick);
    w.Bind(importButton_, &QPushButton::clicked, this, &Panel::OnImportActionsClick);
    w.Bind(helpButton_, &QPushButton::clicked, this, &Panel::OnHelpClick);
}

void Panel::OnWindowCreated()
{
    platform::ApplyVisualStyle();

    // The toggle handler flips this flag before acting, so starting from 0 makes the first click
    // an opening one.
    if (edition_.portToggle)
        portOpen = 0;
    recordCount = 0;
    stopRequested = 0;

    // This is the pane that writeStatus later rewrites as index 0.
    statusBar_->AddPane(edition_.statusStart, 6200);

    // The start-up step delay follows the speed the box shows, as the speed
    // handler would compute it; the box itself is only read.
    stepDelayMs = SpeedDelayMs(SpeedInRange(ToNumber(speedBox_->Content())));

    // Each write runs that box's handler before the next: the base slider's
    // minimum lifts its position from 30 to 120, whose handler runs nested.
    for (int b = 0; b < 8; ++b)
        limitBoxes_[b]->SetContent(QString::fromLatin1(kDefaultLimits[b]));

    port_->SetBaudRate(9600);

    // The handlers above set a label only where a limit moved the slider, so all four are written
    // here to show the real positions.
    for (const Servo &servo : servos_)
        servo.label->setText(platform::ToText(servo.slider->Position()));

    WriteActionTitles();
}

// Titles take row 0 and column 0, which leaves rows 1 to 100 and columns 1 to 4 for the actions.
// OnClearClick calls this again after resetting the grid.
void Panel::WriteActionTitles()
{
    for (int k = 0; k < 4; ++k)
        grid_->SetCell(0, k + 1, platform::ToGbk(edition_.servoTitles.at(k)));
    // Cells are given GBK bytes. The number is plain ASCII digits, which are the same bytes in
    // Latin-1 and GBK, so the two parts can be joined.
    const QByteArray prefix = platform::ToGbk(edition_.rowTitlePrefix);
    for (int n = 1; n <= kActionRows; ++n)
        grid_->SetCell(n, 0, prefix + platform::ToText(n).toLatin1());
}

// Replaces the whole pane: a text with only a port half, such as statusPortOpened, drops the run
// half shown before.
void Panel::writeStatus(const QString &text) { statusBar_->SetPaneText(0, text); }

std::int32_t Panel::SpeedDelayMs(double speed) const
{
    // Counting down from 21 leaves one factor of delay at speed 20. A typed 12.5 gives 8.5
    // factors, 1700 ms in the Chinese edition and 425 ms in the English one. Callers bring the
    // speed into range first, as one above 21 would make the delay negative.
    const double delay = (21.0 - speed) * double(edition_.speedFactorMs);
    return ToWhole(delay);
}

} // namespace panel
