#pragma once
// EditBox: a single-line text box whose contentChanged comes once for every
// change the operator makes (each keystroke, paste, cut, undo) and exactly
// once, synchronously, for every write from code - also when the text written
// equals the old one, which a line edit alone would not report.
//
// No selection is drawn while the box has no focus. When the box loses the
// focus because its window is no longer active (another program, a message
// box) or a popup opened, the selection is kept out of sight and comes back
// with the focus; any other focus move drops it, as a line edit does.
//
// The line edit that draws the box and takes the operator's typing is the
// box's own part (see CompositeControl): code writes the text only through
// the operations below, so no write goes unreported.
#include "platform/composite.h"

namespace platform {

class EditBox : public CompositeControl {
    Q_OBJECT
public:
    explicit EditBox(QWidget *parent = nullptr);
    ~EditBox() override;

    QString Content() const;
    // Writes the text; contentChanged's handlers have run when this returns.
    void SetContent(const QString &text);
    // Only used to build the window: sets the stored text, raising nothing.
    void SetStored(const QString &text);

Q_SIGNALS:
    void contentChanged();

private:
    class Field;
    Field *field_;
    bool writing_ = false;
};

} // namespace platform
