#pragma once
// Many recorded actions, or a table full of text, as the operator's clicks
// and typing would leave them on a rig's panel.
#include "support/rig.h"

#include "platform/egrid.h"

#include <QByteArray>

namespace actionfile {

using testing::Button;
using testing::PanelRig;
using Row = testing::RowCells;

// Record, `times` times.
inline void Record(const PanelRig &rig, int times = 1)
{
    for (int i = 0; i < times; ++i)
        rig.click(Button::Record);
}

// Fills the table and clears it, `rounds` times: Clear empties the table but
// not the recorded text, which grows by 100 lines a round.
inline void RecordRounds(const PanelRig &rig, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        Record(rig, 100);
        rig.click(Button::Clear);
    }
}

// Writes the same text into every data cell, as if typed there.
inline void FillTable(const PanelRig &rig, const QByteArray &text)
{
    for (int r = 1; r <= panel::Panel::kActionRows; ++r) {
        for (int k = 1; k <= 4; ++k)
            rig.grid()->SetCell(r, k, text);
    }
}

} // namespace actionfile
