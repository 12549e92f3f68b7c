#pragma once
// EGrid: a grid of text cells addressed by row and column, with a fixed title
// row 0 and title column 0 (shown as the headers), a focus cell that never
// sits in the title column, in-place editing of the data cells, and a reset
// that empties every cell. Each cell holds the exact bytes written to it
// (GBK text), so whatever comes in goes out unchanged.
//
// The table view that draws the grid and takes the operator's input is the
// grid's own part (see CompositeControl), and so is the model behind it:
// cells are reached only through the operations below, in the grid's own
// addressing, and nothing can put another model or cell editor behind the
// grid.
#include "platform/composite.h"

#include <QByteArray>

class QTableView;

namespace platform {

class EGridModel;

class EGrid : public CompositeControl {
    Q_OBJECT
public:
    // rows and columns count the title row and column too.
    EGrid(int rows, int columns, QWidget *parent = nullptr);
    ~EGrid() override;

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

    // Only used to build the window: whether a plain Tab moves from cell to
    // cell (otherwise it leaves the grid).
    void SetTabMovesBetweenCells(bool moves);

private:
    EGridModel *model_;
    QTableView *view_;
};

} // namespace platform
