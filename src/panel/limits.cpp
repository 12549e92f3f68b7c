// The eight limit boxes: whatever a box holds becomes at once its slider's
// minimum or maximum. The slider refuses a limit that leaves no range and
// moves a position that falls outside, which sends that servo's command from
// inside the write.
#include "core/number.h"
#include "panel/panel.h"

#include "platform/editbox.h"
#include "platform/superbar.h"

namespace panel {

void Panel::limitChanged(int box)
{
    platform::SuperBar *slider = servos_[box / 2].slider;
    const std::int32_t limit = WholeNumberOf(limitBoxes_[box]->Content());
    if (box % 2 == 0)
        slider->SetMinimum(limit);
    else
        slider->SetMaximum(limit);
}

void Panel::OnGripperMinChanged() { limitChanged(0); }
void Panel::OnGripperMaxChanged() { limitChanged(1); }
void Panel::OnShoulderMinChanged() { limitChanged(2); }
void Panel::OnShoulderMaxChanged() { limitChanged(3); }
void Panel::OnElbowMinChanged() { limitChanged(4); }
void Panel::OnElbowMaxChanged() { limitChanged(5); }
void Panel::OnBaseMinChanged() { limitChanged(6); }
void Panel::OnBaseMaxChanged() { limitChanged(7); }

} // namespace panel
