#pragma once
// Where an operator's pointer goes on a slider (a SuperBar, or any scroll
// bar): the centre of its thumb, its arrow buttons or its track, found
// through the slider's own style so that a drag grabs the thumb that is
// really drawn.
#include <QPoint>
#include <QRect>
#include <QStyle>

class QScrollBar;

namespace testing {

// The centre of a part of the slider, in the slider's own coordinates.
QPoint PartCentre(const QScrollBar *bar, QStyle::SubControl part);
inline QPoint ThumbCentre(const QScrollBar *bar)
{
    return PartCentre(bar, QStyle::SC_ScrollBarSlider);
}
// The groove, where the thumb can travel, in the slider's coordinates.
QRect Groove(const QScrollBar *bar);

} // namespace testing
