// Replaying the table: row by row, each non-empty row after one step delay,
// for the number of cycles the cycles box holds. The wait keeps the window
// alive, so Stop, the speed box and every other control work meanwhile.
#include "core/number.h"
#include "panel/panel.h"
#include "panel/speed.h"

#include "platform/delay.h"
#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/serialport.h"

namespace panel {

void Panel::OnRunClick()
{
    // A second Run from inside a running replay's wait would share runRow and
    // runCommand with it; it is ignored instead.
    if (replaying_)
        return;
    replaying_ = true;
    runReplay();
    replaying_ = false;
}

void Panel::runReplay()
{
    const std::int32_t cycles = WholeNumberOf(cyclesBox_->Content());
    runRow = 1;
    stopRequested = 0;
    writeStatus(port_->IsOpen() ? edition_.statusRunOpen : edition_.statusRunClosed);

    for (std::int32_t cycle = 1; cycle <= cycles; ++cycle) {
        int handled = 0;
        for (int row = 1; row <= Panel::kActionRows; ++row) {
            runRow = row;
            RowCells cells;
            for (int k = 0; k < 4; ++k)
                cells[k] = grid_->GetCell(runRow, k + 1);
            runCommand = ActionCommand(cells);
            const bool emptyRow = IsEmptyRowCommand(runCommand);
            if (!emptyRow) {
                platform::DelayWithEvents(stepDelayMs);
                // The window was closed during the wait: leave at once and
                // touch none of its controls.
                if (platform::QuitRequested())
                    return;
                if (edition_.replaySends)
                    port_->SendText(runCommand);
                grid_->SetFocusCell(runRow, 1);
                ++handled;
            }
            if (stopRequested == 1) {
                platform::ShowMessage(edition_.runEnded);
                return;
            }
            if (emptyRow)
                break;
        }
        // A cycle that found row 1 empty handled nothing, and nothing can
        // fill the table before the next one would start: every later cycle
        // would do the same, so they are not counted through.
        if (handled == 0)
            break;
    }
    platform::ShowMessage(edition_.runEnded);
}

void Panel::OnStopClick()
{
    stopRequested = 1;
    writeStatus(port_->IsOpen() ? edition_.statusStopOpen : edition_.statusStopClosed);
}

void Panel::OnSpeedChanged()
{
    // Three reads: a rewrite to "20" or "1" runs this handler once more,
    // nested, before the write returns.
    double speed = ToNumber(speedBox_->Content());
    if (SpeedAboveRange(speed))
        speedBox_->SetContent(QStringLiteral("20"));
    speed = ToNumber(speedBox_->Content());
    if (SpeedBelowRange(speed))
        speedBox_->SetContent(QStringLiteral("1"));
    speed = ToNumber(speedBox_->Content());
    stepDelayMs = SpeedDelayMs(speed);
}

} // namespace panel
