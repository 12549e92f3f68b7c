#pragma once
// Where an operator's pointer goes on a slider: the centre of its thumb, its
// arrow buttons or its track, found through the slider's own style so that a
// drag grabs the thumb that is really drawn.
#include <QPoint>
#include <QStyle>

namespace platform {
class SuperBar;
}

namespace testing {

// The centre of a part of the slider, in the slider's own coordinates.
QPoint PartCentre(const platform::SuperBar *bar, QStyle::SubControl part);
inline QPoint ThumbCentre(const platform::SuperBar *bar)
{
    return PartCentre(bar, QStyle::SC_ScrollBarSlider);
}
// The groove, where the thumb can travel, in the slider's coordinates.
QRect Groove(const platform::SuperBar *bar);

} // namespace testing
