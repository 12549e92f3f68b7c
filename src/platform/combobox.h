#pragma once
// ComboBox: an editable drop-down list. itemSelected comes through a posted
// event after the operator accepts a pick, also a pick of the item already
// selected; typing into the text field raises nothing. Making one is a fatal
// error on a Qt version whose combo box would still pick an item from typed
// text (see the constructor).
#include <QComboBox>

namespace platform {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    // 0-based index of the selected item, -1 when none is.
    int CurrentSelection() const { return currentIndex(); }

Q_SIGNALS:
    void itemSelected();
};

} // namespace platform
