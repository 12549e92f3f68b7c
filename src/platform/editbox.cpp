#include "platform/editbox.h"

#include <QFocusEvent>

#include <limits>

namespace platform {

EditBox::EditBox(QWidget *parent) : QLineEdit(parent)
{
    // The boxes take any text of any length; QLineEdit's default cap of
    // 32767 characters would silently cut a long paste.
    setMaxLength(std::numeric_limits<int>::max());
    setFrame(true);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!writing_)
            Q_EMIT contentChanged();
    });
    // Whatever changes the text, the caret or the selection while the
    // selection is out of sight makes it stale: it is not brought back.
    auto forget = [this] {
        if (!keeping_)
            kept_ = Kept();
    };
    connect(this, &QLineEdit::textChanged, this, forget);
    connect(this, &QLineEdit::cursorPositionChanged, this, forget);
    connect(this, &QLineEdit::selectionChanged, this, forget);
}

void EditBox::focusOutEvent(QFocusEvent *event)
{
    // QLineEdit drops the selection here, except when the window is
    // deactivated or a popup opens; then it would go on drawing it.
    QLineEdit::focusOutEvent(event);
    // A popup that leaves the box the focus widget (its own context menu)
    // still acts on the selection, which stays in view.
    if (hasFocus() || !hasSelectedText())
        return;
    Kept kept;
    kept.start = selectionStart();
    kept.length = selectionLength();
    kept.caretAtStart = cursorPosition() == kept.start;
    keeping_ = true;
    deselect();
    keeping_ = false;
    kept_ = kept;
}

void EditBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    const Kept kept = kept_;
    kept_ = Kept();
    // Only the focus coming back (the window active again, the popup gone)
    // brings the selection back; the operator's own Tab or click sets its
    // own selection or caret.
    const Qt::FocusReason reason = event->reason();
    if (kept.start < 0 || hasSelectedText() ||
        (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason))
        return;
    keeping_ = true;
    if (kept.caretAtStart)
        setSelection(kept.start + kept.length, -kept.length);
    else
        setSelection(kept.start, kept.length);
    keeping_ = false;
}

void EditBox::SetContent(const QString &text)
{
    // A handler may write its own box again from inside contentChanged (the
    // speed box does), so the flag is saved and restored rather than cleared.
    const bool outer = writing_;
    writing_ = true;
    setText(text);
    writing_ = outer;
    Q_EMIT contentChanged();
}

void EditBox::SetStored(const QString &text)
{
    const bool outer = writing_;
    writing_ = true;
    setText(text);
    setCursorPosition(0);
    writing_ = outer;
}

} // namespace platform
