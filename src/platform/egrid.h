#pragma once
// EGrid: a grid of text cells addressed by row and column, with a fixed title
// row 0 and title column 0 (shown as the headers), a focus cell that never
// sits in the title column, in-place editing of the data cells, and a reset
// that empties every cell. Each cell holds the exact bytes written to it
// (GBK text), so whatever comes in goes out unchanged.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QTableView>
#include <QVector>

namespace platform {

class EGridModel : public QAbstractTableModel {
    Q_OBJECT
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

class EGrid : public QTableView {
    Q_OBJECT
public:
    // rows and columns count the title row and column too.
    EGrid(int rows, int columns, QWidget *parent = nullptr);

    // Writes outside the grid are ignored; no event is raised.
    void SetCell(int row, int column, const QByteArray &text);
    void SetCell(int row, int column, int number);
    // The empty text for an empty cell or one outside the grid.
    QByteArray GetCell(int row, int column) const;
    // Clears selection and focus, then focuses (row, max(column, 1)) and
    // scrolls that row into view.
    void SetFocusCell(int row, int column);
    // Empties every cell, titles included; no focus, no selection; the view
    // goes back to its first row and column.
    void Reset();

    struct Cell {
        int row;
        int column;
        bool operator==(const Cell &o) const { return row == o.row && column == o.column; }
    };
    // The grid cell that has the focus, or {-1, -1}.
    Cell FocusCell() const;
    EGridModel *Model() const { return model_; }

private:
    EGridModel *model_;
};

} // namespace platform
