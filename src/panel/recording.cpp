// Recording the four current positions as the next action, and clearing the
// table. Every recorded action is also kept in actionText for Save.
#include "panel/panel.h"

#include "platform/dialogs.h"
#include "platform/egrid.h"
#include "platform/superbar.h"

namespace panel {

void Panel::OnRecordClick()
{
    if (recordCount >= Panel::kActionRows) {
        platform::ShowMessage(edition_.memoryFull);
        return;
    }
    const int r = ++recordCount;
    for (int k = 0; k < 4; ++k)
        grid_->SetCell(r, k + 1, servos_[k].slider->Position());
    grid_->SetFocusCell(r, 0);

    // The line is built from what the table now holds.
    RowCells cells;
    for (int k = 0; k < 4; ++k)
        cells[k] = grid_->GetCell(r, k + 1);
    actionText += ActionLine(cells);
}

void Panel::OnClearClick()
{
    grid_->Reset();
    recordCount = 0;
    WriteActionTitles();
}

} // namespace panel
