/*
 * Copies a scroll bar's public state into style options and asks the bar's style where its parts
 * lie. The options are built anew on each call, so the results follow the bar's current range,
 * position and size.
 */
#include "support/gestures.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

namespace testing {

namespace {
// What QScrollBar::initStyleOption fills in, built from public state.
QStyleOptionSlider optionOf(const QScrollBar *bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    // Differs from value() while the thumb is dragged with tracking off.
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    // initFrom() fills in only general widget state, so the flag that styles may read for
    // direction is added here.
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return opt;
}
} // namespace

QPoint PartCentre(const QScrollBar *bar, QStyle::SubControl part)
{
    const QStyleOptionSlider opt = optionOf(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

QRect Groove(const QScrollBar *bar)
{
    const QStyleOptionSlider opt = optionOf(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
}

} // namespace testing
