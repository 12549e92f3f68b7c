#pragma once
// The visual style of the standard controls: the silver scheme.
#include <QString>

class QWidget;

namespace platform {

// Paints the program's buttons, group boxes, edit boxes and drop-down lists
// in the silver scheme's colours, those that exist and those made later.
void ApplyVisualStyle();

// The number the silver scheme goes by (3) once ApplyVisualStyle has run,
// 0 before.
int CurrentVisualScheme();

// Gives a slider its own part images: `prefix` + "left.png", "right.png",
// "thumb.png" and "track.png" (the track is tiled along the bar). The images
// change only the look; the parts keep their places and behaviour.
void SetSliderPartImages(QWidget *slider, const QString &prefix);

} // namespace platform
