#include "platform/editbox.h"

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
