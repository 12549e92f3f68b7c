#pragma once
// ComboBox: an editable drop-down list. itemSelected comes through a posted
// event after the operator accepts a pick, also a pick of the item already
// selected; typing into the text field raises nothing. Making one is a fatal
// error on a Qt version whose combo box would still pick an item from typed
// text (see the constructor).
//
// The toolkit combo box that draws the list and takes the operator's input
// is the list's own part (see CompositeControl): no toolkit call can let
// typed text become or pick an item (another field, a completer, an insert
// policy) or report a pick before it has been handled.
#include "platform/composite.h"

#include <QStringList>

class QComboBox;

namespace platform {

class ComboBox : public CompositeControl {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);
    ~ComboBox() override;

    // 0-based index of the selected item, -1 when none is.
    int CurrentSelection() const;

    // Only used to build the window from its description: the items, none
    // of them selected and the field empty, raising nothing.
    void SetStored(const QStringList &items);
    // Only used to build the window: how high the dropped-down list is.
    void SetListHeight(int height);

Q_SIGNALS:
    void itemSelected();

private:
    QComboBox *list_;
};

} // namespace platform
