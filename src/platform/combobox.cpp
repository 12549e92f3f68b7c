#include "platform/combobox.h"

#include <QLineEdit>

#include <limits>

namespace platform {

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text must neither become an item nor pick one: only a pick from
    // the list counts.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(10);
    if (QLineEdit *field = lineEdit()) {
        field->setMaxLength(std::numeric_limits<int>::max());
        // When editing ends (Enter, or the focus leaving the field) QComboBox
        // selects the item whose text matches what was typed and reports it
        // as activated, so typing "COM5" would pick COM5. Typed text is only
        // text here; the field keeps it and the selection stays as picked.
        disconnect(field, SIGNAL(editingFinished()), this, SLOT(_q_editingFinished()));
    }
    connect(this, &QComboBox::activated, this, [this](int) {
        // Posted, so the handler runs after the pick has been fully handled.
        QMetaObject::invokeMethod(this, &ComboBox::itemSelected, Qt::QueuedConnection);
    });
}

} // namespace platform
