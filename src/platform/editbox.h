#pragma once
// EditBox: a single-line text box whose contentChanged comes once for every
// change the operator makes (each keystroke, paste, cut, undo) and exactly
// once, synchronously, for every write from code - also when the text written
// equals the old one, which QLineEdit alone would not report.
//
// No selection is drawn while the box has no focus. When the box loses the
// focus because its window is no longer active (another program, a message
// box) or a popup opened, the selection is kept out of sight and comes back
// with the focus; any other focus move drops it, as a line edit does.
#include <QLineEdit>

namespace platform {

class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget *parent = nullptr);

    QString Content() const { return text(); }
    // Writes the text; contentChanged's handlers have run when this returns.
    void SetContent(const QString &text);
    // Only used to build the window: sets the stored text, raising nothing.
    void SetStored(const QString &text);

Q_SIGNALS:
    void contentChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool writing_ = false;

    // A selection put out of sight at a focus-out; -1: none.
    struct Kept {
        int start = -1;
        int length = 0;
        bool caretAtStart = false;
    };
    Kept kept_;
    bool keeping_ = false; // the box itself is hiding or restoring it
};

} // namespace platform
