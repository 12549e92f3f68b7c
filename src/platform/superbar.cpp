#include "platform/superbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionSlider>

namespace platform {

namespace {
constexpr int kRepeatDelayMs = 500;   // before a held arrow starts paging
constexpr int kRepeatIntervalMs = 100; // one page per tick while held
} // namespace

SuperBar::SuperBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    setSingleStep(1);
    setPageStep(10);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);

    repeatDelay_.setSingleShot(true);
    repeatDelay_.setInterval(kRepeatDelayMs);
    repeatTimer_.setInterval(kRepeatIntervalMs);
    connect(&repeatDelay_, &QTimer::timeout, this, [this] {
        repeatPage();
        repeatTimer_.start();
    });
    connect(&repeatTimer_, &QTimer::timeout, this, &SuperBar::repeatPage);

    // QAbstractSlider can emit valueChanged without a real change (after a
    // non-tracking drag); report only positions that differ from the last one.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int v) {
        if (v == lastReported_)
            return;
        lastReported_ = v;
        Q_EMIT positionChanged();
    });
}

void SuperBar::SetStored(int minimum, int maximum, int position)
{
    const QSignalBlocker quiet(this);
    setRange(minimum, maximum);
    setValue(position);
    lastReported_ = value();
}

bool SuperBar::SetMinimum(int v)
{
    if (v >= maximum())
        return false; // no range would be left: refused without a trace
    setMinimum(v);     // re-bounds the position, which reports a real change
    return true;
}

bool SuperBar::SetMaximum(int v)
{
    if (v <= minimum())
        return false;
    setMaximum(v);
    return true;
}

QStyle::SubControl SuperBar::hitTest(const QPoint &pos) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, this);
}

int SuperBar::valueAt(const QPoint &pos) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, this);
    const QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    const int span = groove.width() - thumb.width();
    const int offset = pos.x() - groove.x() - thumb.width() / 2;
    if (span <= 0)
        return minimum();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), qBound(0, offset, span), span,
                                           opt.upsideDown);
}

void SuperBar::moveTo(qint64 target)
{
    const qint64 bounded = qBound(qint64(minimum()), target, qint64(maximum()));
    setValue(static_cast<int>(bounded));
}

void SuperBar::repeatPage()
{
    const qint64 dir = held_ == Held::LeftArrow ? -1 : 1;
    moveTo(qint64(value()) + dir * pageStep());
    if (value() == (dir < 0 ? minimum() : maximum()))
        repeatTimer_.stop(); // reached an end: nothing more to page
}

void SuperBar::stopRepeat()
{
    repeatDelay_.stop();
    repeatTimer_.stop();
}

void SuperBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || held_ != Held::None) {
        event->ignore();
        return;
    }
    switch (hitTest(event->position().toPoint())) {
    case QStyle::SC_ScrollBarSlider:
        held_ = Held::Thumb;
        QScrollBar::mousePressEvent(event); // the base class drags the thumb
        return;
    case QStyle::SC_ScrollBarSubLine:
        held_ = Held::LeftArrow;
        repeatDelay_.start();
        break;
    case QStyle::SC_ScrollBarAddLine:
        held_ = Held::RightArrow;
        repeatDelay_.start();
        break;
    case QStyle::SC_ScrollBarSubPage:
    case QStyle::SC_ScrollBarAddPage:
    case QStyle::SC_ScrollBarGroove:
        held_ = Held::Track;
        break;
    default:
        break;
    }
    event->accept();
}

void SuperBar::mouseMoveEvent(QMouseEvent *event)
{
    if (held_ == Held::Thumb)
        QScrollBar::mouseMoveEvent(event);
    else
        event->accept();
}

void SuperBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Held was = held_;
    held_ = Held::None;
    stopRepeat();
    switch (was) {
    case Held::Thumb:
        QScrollBar::mouseReleaseEvent(event);
        return;
    case Held::LeftArrow:
        moveTo(qint64(value()) - singleStep());
        break;
    case Held::RightArrow:
        moveTo(qint64(value()) + singleStep());
        break;
    case Held::Track:
        moveTo(valueAt(event->position().toPoint()));
        break;
    case Held::None:
        break;
    }
    event->accept();
}

void SuperBar::keyPressEvent(QKeyEvent *event)
{
    const qint64 v = value();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveTo(v - singleStep());
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveTo(v + singleStep());
        break;
    case Qt::Key_PageUp:
        moveTo(v - pageStep());
        break;
    case Qt::Key_PageDown:
        moveTo(v + pageStep());
        break;
    case Qt::Key_Home:
        moveTo(minimum());
        break;
    case Qt::Key_End:
        moveTo(maximum());
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void SuperBar::wheelEvent(QWheelEvent *event)
{
    // The wheel is not one of the slider's gestures; a servo must not move
    // because the pointer happened to pass over it.
    event->ignore();
}

void SuperBar::contextMenuEvent(QContextMenuEvent *event) { event->ignore(); }

void SuperBar::hideEvent(QHideEvent *event)
{
    stopRepeat();
    held_ = Held::None;
    QScrollBar::hideEvent(event);
}

} // namespace platform
