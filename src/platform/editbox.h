#pragma once
// EditBox: a single-line text box whose contentChanged comes once for every
// change the operator makes (each keystroke, paste, cut, undo) and exactly
// once, synchronously, for every write from code - also when the text written
// equals the old one, which QLineEdit alone would not report.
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

private:
    bool writing_ = false;
};

} // namespace platform
