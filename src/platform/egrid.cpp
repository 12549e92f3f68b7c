#include "platform/egrid.h"

#include "platform/text.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>

#include <limits>

namespace platform {

namespace {
// A cell may hold a very long text (an imported file need not be an action
// file); only its start is drawn so that painting stays cheap.
constexpr int kShownBytes = 512;

QString shown(const QByteArray &bytes)
{
    if (bytes.size() <= kShownBytes)
        return FromGbk(bytes);
    return FromGbk(bytes.left(kShownBytes)) + QChar(0x2026);
}

// The cell editor takes a cell's whole text: a line edit's default cap of
// 32767 characters would cut a longer cell the moment the editor opens, and
// closing it would then write the shortened text back.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }
};
} // namespace

// The cells behind the grid's view: data row r and column c of the grid are
// the model's row r - 1 and column c - 1; the title row and column are its
// header data.
class EGridModel : public QAbstractTableModel {
public:
    EGridModel(int rows, int columns, QObject *parent = nullptr);

    // Grid addressing: row 0 and column 0 are the titles.
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    bool Contains(int row, int column) const;
    void SetCell(int row, int column, const QByteArray &bytes);
    QByteArray GetCell(int row, int column) const;
    void Reset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QByteArray &cell(int row, int column) { return cells_[row * columns_ + column]; }
    const QByteArray &cell(int row, int column) const { return cells_[row * columns_ + column]; }
    void changed(int row, int column);

    int rows_;
    int columns_;
    QVector<QByteArray> cells_;
};

EGridModel::EGridModel(int rows, int columns, QObject *parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(columns), cells_(rows * columns)
{
}

bool EGridModel::Contains(int row, int column) const
{
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

void EGridModel::changed(int row, int column)
{
    if (row == 0 && column == 0)
        return; // the corner has no place on the screen
    if (row == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    else if (column == 0)
        Q_EMIT headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else {
        const QModelIndex at = index(row - 1, column - 1);
        Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }
}

void EGridModel::SetCell(int row, int column, const QByteArray &bytes)
{
    if (!Contains(row, column))
        return;
    QByteArray &target = cell(row, column);
    if (target == bytes)
        return;
    target = bytes;
    changed(row, column);
}

QByteArray EGridModel::GetCell(int row, int column) const
{
    return Contains(row, column) ? cell(row, column) : QByteArray();
}

void EGridModel::Reset()
{
    beginResetModel();
    cells_.fill(QByteArray());
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns_ - 2);
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rows_ - 2);
}

int EGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_ - 1;
}

int EGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns_ - 1;
}

QVariant EGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QByteArray &bytes = cell(index.row() + 1, index.column() + 1);
    switch (role) {
    case Qt::DisplayRole:
        return shown(bytes);
    case Qt::EditRole:
        return FromGbk(bytes);
    default:
        return {};
    }
}

bool EGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    const QString text = value.toString();
    // An editor closed without a change must not re-encode the old bytes:
    // a cell may hold bytes that are not GBK and they have to survive.
    if (text == FromGbk(cell(row, column)))
        return true;
    SetCell(row, column, ToGbk(text));
    return true;
}

QVariant EGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return shown(GetCell(0, section + 1));
    return shown(GetCell(section + 1, 0));
}

Qt::ItemFlags EGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

EGrid::EGrid(int rows, int columns, QWidget *parent)
    : CompositeControl(parent), model_(new EGridModel(rows, columns, this)),
      view_(new QTableView(this))
{
    view_->setModel(model_);
    view_->setItemDelegate(new CellDelegate(view_));
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setWordWrap(false);
    view_->setCornerButtonEnabled(false);
    view_->setFocusPolicy(Qt::StrongFocus);
    // A sunken frame around silver grid lines.
    view_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    view_->setShowGrid(true);
    view_->setGridStyle(Qt::SolidLine);
    QHeaderView *const headers[] = {view_->horizontalHeader(), view_->verticalHeader()};
    for (QHeaderView *header : headers) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignCenter);
    }
    // The component's own cell size: columns 100 wide and rows 24 high, the
    // title row and column as well.
    view_->horizontalHeader()->setDefaultSectionSize(100);
    view_->horizontalHeader()->setFixedHeight(24);
    view_->verticalHeader()->setDefaultSectionSize(24);
    view_->verticalHeader()->setFixedWidth(100);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->horizontalHeader()->setMinimumSectionSize(1);
    adopt(view_);
}

EGrid::~EGrid() = default;

void EGrid::SetTabMovesBetweenCells(bool moves) { view_->setTabKeyNavigation(moves); }

void EGrid::SetCell(int row, int column, const QByteArray &text)
{
    model_->SetCell(row, column, text);
}

void EGrid::SetCell(int row, int column, int number)
{
    model_->SetCell(row, column, ToText(number).toLatin1());
}

QByteArray EGrid::GetCell(int row, int column) const { return model_->GetCell(row, column); }

void EGrid::SetFocusCell(int row, int column)
{
    view_->clearSelection();
    view_->selectionModel()->clearCurrentIndex();
    // Only a data row can hold the focus; a cell outside the grid (a
    // negative column included) leaves it cleared.
    if (row < 1 || row >= model_->Rows() || column < 0 || column >= model_->Columns())
        return;
    const QModelIndex at = model_->index(row - 1, qMax(column, 1) - 1);
    view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(at);
}

void EGrid::Reset()
{
    model_->Reset();
    view_->clearSelection();
    view_->selectionModel()->clearCurrentIndex();
    // An emptied table shows itself as it did when it was made: from its
    // first row and column, not wherever the last focus scrolled it.
    QScrollBar *const bars[] = {view_->verticalScrollBar(), view_->horizontalScrollBar()};
    for (QScrollBar *bar : bars)
        bar->setValue(bar->minimum());
}

EGrid::Cell EGrid::FocusCell() const
{
    const QModelIndex at = view_->currentIndex();
    if (!at.isValid())
        return {-1, -1};
    return {at.row() + 1, at.column() + 1};
}

} // namespace platform
