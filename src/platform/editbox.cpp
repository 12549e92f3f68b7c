#include "platform/editbox.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <limits>

namespace platform {

// The line edit inside the box, which also keeps its selection out of sight
// while the box has no focus.
class EditBox::Field : public QLineEdit {
public:
    explicit Field(QWidget *parent);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // A selection put out of sight at a focus-out; -1: none.
    struct Kept {
        int start = -1;
        int length = 0;
        bool caretAtStart = false;
    };
    Kept kept_;
    bool keeping_ = false; // the field itself is hiding or restoring it
};

EditBox::Field::Field(QWidget *parent) : QLineEdit(parent)
{
    // The boxes take any text of any length; QLineEdit's default cap of
    // 32767 characters would silently cut a long paste.
    setMaxLength(std::numeric_limits<int>::max());
    setFrame(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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

void EditBox::Field::focusOutEvent(QFocusEvent *event)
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

void EditBox::Field::focusInEvent(QFocusEvent *event)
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

EditBox::EditBox(QWidget *parent) : CompositeControl(parent), field_(new Field(this))
{
    adopt(field_);
    connect(field_, &QLineEdit::textChanged, this, [this] {
        if (!writing_)
            Q_EMIT contentChanged();
    });
}

EditBox::~EditBox() = default;

QString EditBox::Content() const { return field_->text(); }

void EditBox::SetContent(const QString &text)
{
    // A handler may write its own box again from inside contentChanged (the
    // speed box does), so the flag is saved and restored rather than cleared.
    const bool outer = writing_;
    writing_ = true;
    field_->setText(text);
    writing_ = outer;
    Q_EMIT contentChanged();
}

void EditBox::SetStored(const QString &text)
{
    const bool outer = writing_;
    writing_ = true;
    field_->setText(text);
    field_->setCursorPosition(0);
    writing_ = outer;
}

} // namespace platform
