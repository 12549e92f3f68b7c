#include "platform/composite.h"

#include <QEvent>

namespace platform {

CompositeControl::CompositeControl(QWidget *parent) : QWidget(parent) {}

void CompositeControl::adopt(QWidget *inner)
{
    Q_ASSERT(inner && inner->parentWidget() == this && !inner_);
    inner_ = inner;
    setFocusProxy(inner);
    // Set after the proxy, so both hold it from here on; the window's
    // later policy reaches the toolkit widget the same way.
    setFocusPolicy(inner->focusPolicy());
    setSizePolicy(inner->sizePolicy());
    fitInner();
}

QSize CompositeControl::sizeHint() const
{
    return inner_ ? inner_->sizeHint() : QWidget::sizeHint();
}

QSize CompositeControl::minimumSizeHint() const
{
    return inner_ ? inner_->minimumSizeHint() : QWidget::minimumSizeHint();
}

void CompositeControl::fitInner()
{
    if (inner_ && inner_->geometry() != rect())
        inner_->setGeometry(rect());
}

void CompositeControl::resizeEvent(QResizeEvent *event)
{
    fitInner();
    QWidget::resizeEvent(event);
}

bool CompositeControl::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        if (inner_) {
            // Delivered to the toolkit widget directly: its handlers see the
            // event as if it had been aimed at it (the control's origin is
            // its origin). An event it leaves unaccepted stays so, and the
            // application passes it on from the control to the parent.
            fitInner();
            return static_cast<QObject *>(inner_)->event(event);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace platform
