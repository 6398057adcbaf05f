#pragma once
// A grid of square cells, some marked: the tiles a frame changed, the cells soft shapes cover. Sized
// once; marking, asking, the boxes of the marks and clearing allocate nothing after that.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvara::app {

// Cells of a grid: the first column and row, and how many of each.
struct CellBox {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    bool operator==(const CellBox&) const = default;
};

class TileMarks {
public:
    // Every cell clear, in a grid of this size; arrays are made anew only when the size changes.
    void resize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // At most this many boxes come from the grid.
    std::size_t mostBoxes() const;

    // Marks the cells of columns firstColumn…lastColumn in rows firstRow…lastRow; cells off the grid
    // are left out.
    void mark(int firstColumn, int firstRow, int lastColumn, int lastRow);
    // Whether any cell of the box (as for mark) is marked.
    bool anyMarked(int firstColumn, int firstRow, int lastColumn, int lastRow) const;
    // Rows before firstMarkedRow() and from endMarkedRow() on hold no mark.
    int firstMarkedRow() const { return firstMarkedRow_; }
    int endMarkedRow() const { return endMarkedRow_; }
    // The marks, one byte a cell, row after row; a row's marks start at row * columns().
    const std::uint8_t* data() const { return marks_.data(); }
    const std::uint8_t* row(int r) const { return marks_.data() + static_cast<std::ptrdiff_t>(r) * columns_; }

    // The marked cells as boxes: the runs of each row, merged across gaps of up to `bridge` clear
    // cells, a run with the same ends as a box reaching the row above joining that box. In the order
    // the boxes start, row by row, left to right; valid until the next call.
    std::span<const CellBox> boxes(int bridge);
    // Clears the rows that hold marks.
    void clear();

private:
    void addRun(int row, int from, int to);

    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::uint8_t> marks_;
    int firstMarkedRow_ = 0;
    int endMarkedRow_ = 0;
    std::vector<CellBox> boxes_;
    std::vector<std::size_t> open_; // boxes that reach the previous row, left to right
    std::vector<std::size_t> stillOpen_;
};

} // namespace kelvara::app
