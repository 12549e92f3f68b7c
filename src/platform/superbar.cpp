#include "platform/superbar.h"

#include "platform/style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <limits>

namespace platform {

namespace {
constexpr int kRepeatDelayMs = 500;   // before a held arrow starts paging
constexpr int kRepeatIntervalMs = 100; // one page per tick while held
} // namespace

// The scroll bar inside the slider: it draws the slider and turns the
// operator's gestures into positions (the slider reports them).
class SuperBar::Bar : public QScrollBar {
public:
    explicit Bar(QWidget *parent);

protected:
    void initStyleOption(QStyleOptionSlider *option) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Held { None, Thumb, LeftArrow, RightArrow, Track };
    QStyle::SubControl hitTest(const QPoint &pos) const;
    int valueAt(const QPoint &pos) const;
    void moveTo(qint64 target);
    void repeatPage();
    void stopRepeat();

    Held held_ = Held::None;
    QTimer repeatDelay_;
    QTimer repeatTimer_;
};

SuperBar::Bar::Bar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    setSingleStep(1);
    setPageStep(10);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);

    // The hold delay and the paging rhythm are promised in milliseconds; a
    // coarse timer may fire up to 5 % early.
    repeatDelay_.setTimerType(Qt::PreciseTimer);
    repeatTimer_.setTimerType(Qt::PreciseTimer);
    repeatDelay_.setSingleShot(true);
    repeatDelay_.setInterval(kRepeatDelayMs);
    repeatTimer_.setInterval(kRepeatIntervalMs);
    connect(&repeatDelay_, &QTimer::timeout, this, [this] {
        repeatPage();
        repeatTimer_.start();
    });
    connect(&repeatTimer_, &QTimer::timeout, this, [this] { repeatPage(); });
}

SuperBar::SuperBar(QWidget *parent) : CompositeControl(parent), bar_(new Bar(this))
{
    adopt(bar_);
    // QAbstractSlider can emit valueChanged without a real change (after a
    // non-tracking drag); report only positions that differ from the last one.
    connect(bar_, &QAbstractSlider::valueChanged, this, [this](int v) {
        if (v == lastReported_)
            return;
        lastReported_ = v;
        Q_EMIT positionChanged();
    });
}

SuperBar::~SuperBar() = default;

void SuperBar::SetPartImages(const QString &prefix) { SetSliderPartImages(bar_, prefix); }

int SuperBar::Position() const { return bar_->value(); }
int SuperBar::Minimum() const { return bar_->minimum(); }
int SuperBar::Maximum() const { return bar_->maximum(); }

void SuperBar::SetStored(int minimum, int maximum, int position)
{
    const QSignalBlocker quiet(bar_);
    bar_->setRange(minimum, maximum);
    bar_->setValue(position);
    lastReported_ = bar_->value();
}

bool SuperBar::SetMinimum(int v)
{
    if (v >= bar_->maximum())
        return false; // no range would be left: refused without a trace
    bar_->setMinimum(v); // re-bounds the position, which reports a real change
    return true;
}

bool SuperBar::SetMaximum(int v)
{
    if (v <= bar_->minimum())
        return false;
    bar_->setMaximum(v);
    return true;
}

void SuperBar::Bar::initStyleOption(QStyleOptionSlider *option) const
{
    QScrollBar::initStyleOption(option);
    // The styles size the thumb by page * length / (span + page) in unsigned
    // 32-bit arithmetic, which wraps to a division by zero for spans near
    // 2^32 (limits near both ends of the int range). For spans that large
    // they draw the smallest thumb whatever the page is, so leaving the page
    // out changes nothing on the screen.
    const qint64 span = qint64(maximum()) - qint64(minimum());
    if (span > std::numeric_limits<int>::max() / 2)
        option->pageStep = 0;
}

void SuperBar::Bar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    // An arrow that cannot move the position any further is drawn disabled:
    // the left one at the minimum, the right one at the maximum.
    const bool atMinimum = value() <= minimum();
    const bool atMaximum = value() >= maximum();
    if (!atMinimum && !atMaximum)
        return;
    QPainter painter(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.state &= ~QStyle::State_Enabled;
    opt.palette.setCurrentColorGroup(QPalette::Disabled);
    opt.activeSubControls = QStyle::SC_None;
    opt.subControls = QStyle::SC_None;
    if (atMinimum)
        opt.subControls |= QStyle::SC_ScrollBarSubLine;
    if (atMaximum)
        opt.subControls |= QStyle::SC_ScrollBarAddLine;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, this);
}

QStyle::SubControl SuperBar::Bar::hitTest(const QPoint &pos) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, this);
}

int SuperBar::Bar::valueAt(const QPoint &pos) const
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

void SuperBar::Bar::moveTo(qint64 target)
{
    const qint64 bounded = qBound(qint64(minimum()), target, qint64(maximum()));
    setValue(static_cast<int>(bounded));
}

void SuperBar::Bar::repeatPage()
{
    const qint64 dir = held_ == Held::LeftArrow ? -1 : 1;
    moveTo(qint64(value()) + dir * pageStep());
    if (value() == (dir < 0 ? minimum() : maximum()))
        repeatTimer_.stop(); // reached an end: nothing more to page
}

void SuperBar::Bar::stopRepeat()
{
    repeatDelay_.stop();
    repeatTimer_.stop();
}

void SuperBar::Bar::mousePressEvent(QMouseEvent *event)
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

void SuperBar::Bar::mouseMoveEvent(QMouseEvent *event)
{
    if (held_ == Held::Thumb)
        QScrollBar::mouseMoveEvent(event);
    else
        event->accept();
}

void SuperBar::Bar::mouseReleaseEvent(QMouseEvent *event)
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

void SuperBar::Bar::keyPressEvent(QKeyEvent *event)
{
    const qint64 v = value();
    // A key event may stand for several presses of a held key.
    const qint64 times = qMax(1, event->count());
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveTo(v - times * singleStep());
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveTo(v + times * singleStep());
        break;
    // Page Up pages toward the minimum, Page Down toward the maximum.
    case Qt::Key_PageUp:
        moveTo(v - times * pageStep());
        break;
    case Qt::Key_PageDown:
        moveTo(v + times * pageStep());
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

void SuperBar::Bar::wheelEvent(QWheelEvent *event)
{
    // The wheel is not one of the slider's gestures; the position must not
    // change because the pointer happened to pass over it.
    event->ignore();
}

void SuperBar::Bar::contextMenuEvent(QContextMenuEvent *event) { event->ignore(); }

void SuperBar::Bar::hideEvent(QHideEvent *event)
{
    // A hidden slider gets no release: whatever was held is over.
    stopRepeat();
    held_ = Held::None;
    QScrollBar::hideEvent(event);
}

void SuperBar::Bar::focusOutEvent(QFocusEvent *event)
{
    // A held arrow must not page on by itself once something else (a message
    // box, another control) has taken the keyboard from the slider, and its
    // release no longer counts as a click. A thumb drag goes on to its release.
    stopRepeat();
    if (held_ != Held::Thumb)
        held_ = Held::None;
    QScrollBar::focusOutEvent(event);
}

} // namespace platform
