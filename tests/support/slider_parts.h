#pragma once
// Where the parts of a horizontal scroll bar are on the screen, as its style
// lays them out, so a test can press exactly on an arrow, the track or the
// thumb the way an operator would. The slider's scroll bar covers the whole
// slider, so a point on the one is the same point on the other.
#include "platform/superbar.h"
#include "support/toolkit_part.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <limits>

namespace testing {

// The style option QScrollBar builds for itself (its own is protected).
inline QStyleOptionSlider ScrollBarOption(const QScrollBar *bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance() != (bar->layoutDirection() == Qt::RightToLeft);
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    // Spans near 2^32 make the styles divide by zero; the thumb is the
    // smallest one then whatever the page (the slider does the same).
    if (qint64(bar->maximum()) - bar->minimum() > std::numeric_limits<int>::max() / 2)
        opt.pageStep = 0;
    return opt;
}

inline QRect ScrollBarPart(const QScrollBar *bar, QStyle::SubControl part)
{
    const QStyleOptionSlider opt = ScrollBarOption(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

inline QPoint LeftArrow(const QScrollBar *bar)
{
    return ScrollBarPart(bar, QStyle::SC_ScrollBarSubLine).center();
}
inline QPoint RightArrow(const QScrollBar *bar)
{
    return ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center();
}
inline QRect Thumb(const QScrollBar *bar) { return ScrollBarPart(bar, QStyle::SC_ScrollBarSlider); }
inline QRect Track(const QScrollBar *bar) { return ScrollBarPart(bar, QStyle::SC_ScrollBarGroove); }

// The same parts of one of our sliders: those of the scroll bar inside it.
inline const QScrollBar *ScrollBarOf(const platform::SuperBar *slider)
{
    return ToolkitPart<const QScrollBar>(slider);
}
inline QRect ScrollBarPart(const platform::SuperBar *slider, QStyle::SubControl part)
{
    return ScrollBarPart(ScrollBarOf(slider), part);
}
inline QPoint LeftArrow(const platform::SuperBar *slider) { return LeftArrow(ScrollBarOf(slider)); }
inline QPoint RightArrow(const platform::SuperBar *slider) { return RightArrow(ScrollBarOf(slider)); }
inline QRect Thumb(const platform::SuperBar *slider) { return Thumb(ScrollBarOf(slider)); }
inline QRect Track(const platform::SuperBar *slider) { return Track(ScrollBarOf(slider)); }

} // namespace testing
