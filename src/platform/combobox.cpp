#include "platform/combobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <limits>

namespace platform {

ComboBox::ComboBox(QWidget *parent) : CompositeControl(parent), list_(new QComboBox(this))
{
    list_->setEditable(true);
    // Typed text must neither become an item nor pick one: only a pick from
    // the list counts.
    list_->setInsertPolicy(QComboBox::NoInsert);
    list_->setCompleter(nullptr);
    list_->setMaxVisibleItems(10);
    QLineEdit *field = list_->lineEdit();
    // When editing ends (Enter, or the focus leaving the field) QComboBox
    // selects the item whose text matches what was typed and reports it as
    // activated, so typing an item's text would pick that item. Typed text is
    // only text here; the field keeps it and the selection stays as picked.
    // That handler is a private slot of the toolkit: should a Qt version no
    // longer have it, or connect it some other way, typing would pick items
    // again without a word, so the program refuses to start instead (a fatal
    // error, which the runtime reports before it ends the process).
    if (!field ||
        !QObject::disconnect(field, SIGNAL(editingFinished()), list_, SLOT(_q_editingFinished())))
        qFatal("ComboBox: this Qt version's combo box has no private slot _q_editingFinished() "
               "connected to its editing field, so typed text would pick an item");
    field->setMaxLength(std::numeric_limits<int>::max());
    connect(list_, &QComboBox::activated, this, [this](int) {
        // Posted, so the handler runs after the pick has been fully handled.
        QMetaObject::invokeMethod(this, &ComboBox::itemSelected, Qt::QueuedConnection);
    });
    adopt(list_);
}

ComboBox::~ComboBox() = default;

int ComboBox::CurrentSelection() const { return list_->currentIndex(); }

void ComboBox::SetStored(const QStringList &items)
{
    // Code changes no pick: activated is only the operator's.
    list_->addItems(items);
    list_->setCurrentIndex(-1);
    list_->setEditText(QString());
}

void ComboBox::SetListHeight(int height)
{
    // The list drops down below the field; its popup is the list's window.
    if (QWidget *popup = list_->view() ? list_->view()->window() : nullptr)
        popup->setFixedHeight(qMax(1, height));
}

} // namespace platform
