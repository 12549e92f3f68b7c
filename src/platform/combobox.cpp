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
    if (QLineEdit *field = lineEdit())
        field->setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QComboBox::activated, this, [this](int) {
        // Posted, so the handler runs after the pick has been fully handled.
        QMetaObject::invokeMethod(this, &ComboBox::itemSelected, Qt::QueuedConnection);
    });
}

} // namespace platform
