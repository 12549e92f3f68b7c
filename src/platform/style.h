#pragma once
// The visual style of the standard controls, chosen by scheme number:
// 1 blue, 2 olive, 3 silver.
#include <QString>

class QWidget;

namespace platform {

// Paints the program's buttons, group boxes, edit boxes and drop-down lists
// in the scheme's colours, those that exist and those made later. Any other
// number gives the silver scheme.
void ApplyVisualStyle(int scheme);

// The scheme ApplyVisualStyle last set, 0 before the first call.
int CurrentVisualScheme();

// Gives a slider its own part images: `prefix` + "left.png", "right.png",
// "thumb.png" and "track.png" (the track is tiled along the bar). The images
// change only the look; the parts keep their places and behaviour.
void SetSliderPartImages(QWidget *slider, const QString &prefix);

} // namespace platform
