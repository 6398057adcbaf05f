/*
 * Keeps one byte per grid cell and turns the marked cells into a short list of rectangles. Marking
 * also widens a band of rows, from firstMarkedRow_ up to but not including endMarkedRow_, and the
 * queries, the box search and clearing walk only that band. Until resize gives the grid a size,
 * marking has no cells to touch. Boxes are built afresh on each request, row by row, in storage
 * that resize reserves.
 */
#include "Kelvara/Gpu/TileMarks.hpp"

#include <algorithm>

namespace kelvara::app {

void TileMarks::resize(int columns, int rows)
{
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // The same size keeps every buffer and wipes only the rows in the band.
    if (columns == columns_ && rows == rows_) {
        clear();
        return;
    }
    columns_ = columns;
    rows_ = rows;
    marks_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
    // An empty band starts at rows_ and ends at 0, so the min and max in mark take over the first
    // marked rows unchanged.
    firstMarkedRow_ = rows_;
    endMarkedRow_ = 0;
    boxes_.clear();
    boxes_.reserve(mostBoxes());
    open_.clear();
    open_.reserve(static_cast<std::size_t>(columns_ / 2 + 1));
    stillOpen_.clear();
    stillOpen_.reserve(static_cast<std::size_t>(columns_ / 2 + 1));
}

std::size_t TileMarks::mostBoxes() const
{
    // At most one box per run, and a row has at most every other cell starting a run.
    return static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_ / 2 + 1);
}

void TileMarks::mark(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    firstColumn = std::max(firstColumn, 0);
    firstRow = std::max(firstRow, 0);
    lastColumn = std::min(lastColumn, columns_ - 1);
    lastRow = std::min(lastRow, rows_ - 1);
    if (firstColumn > lastColumn || firstRow > lastRow)
        return;
    for (int r = firstRow; r <= lastRow; ++r)
        std::fill(marks_.begin() + static_cast<std::ptrdiff_t>(r) * columns_ + firstColumn,
            marks_.begin() + static_cast<std::ptrdiff_t>(r) * columns_ + lastColumn + 1, std::uint8_t { 1 });
    firstMarkedRow_ = std::min(firstMarkedRow_, firstRow);
    endMarkedRow_ = std::max(endMarkedRow_, lastRow + 1);
}

bool TileMarks::anyMarked(int firstColumn, int firstRow, int lastColumn, int lastRow) const
{
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, columns_ - 1);
    if (firstColumn > lastColumn)
        return false;
    // The band already lies inside the grid, so the rows need no clamping of their own. With no
    // marks the loop would start at rows_ and end at -1, so it never runs.
    for (int r = std::max(firstRow, firstMarkedRow_); r <= std::min(lastRow, endMarkedRow_ - 1); ++r) {
        const std::uint8_t* marks = row(r);
        if (std::any_of(marks + firstColumn, marks + lastColumn + 1, [](std::uint8_t m) { return m != 0; }))
            return true;
    }
    return false;
}

// Here `to` is one past the run's last column. As open_ is ordered left to right, the first box
// starting at or after `from` is the only one that can match. Both ends must agree: under a box
// over columns 2 to 4, a run 2 to 4 adds a row, while 2 to 5 starts a new box.
void TileMarks::addRun(int row, int from, int to)
{
    // A run exactly under an open box extends it; any other run starts a box.
    auto at
        = std::find_if(open_.begin(), open_.end(), [&](std::size_t i) { return boxes_[i].column >= from; });
    if (at != open_.end() && boxes_[*at].column == from && boxes_[*at].columns == to - from) {
        ++boxes_[*at].rows;
        stillOpen_.push_back(*at);
        return;
    }
    boxes_.push_back({ from, row, to - from, 1 });
    stillOpen_.push_back(boxes_.size() - 1);
}

std::span<const CellBox> TileMarks::boxes(int bridge)
{
    boxes_.clear();
    open_.clear();
    for (int r = firstMarkedRow_; r < endMarkedRow_; ++r) {
        stillOpen_.clear();
        const std::uint8_t* marks = row(r);
        int runStart = -1;
        int lastMarked = -1;
        for (int c = 0; c < columns_; ++c) {
            if (marks[c] == 0)
                continue;
            // With bridge 1 and marks at columns 0, 1, 3 and 6, the gap before 3 is one cell and
            // is bridged; the gap before 6 is two, so the run 0 to 3 closes and 6 starts another.
            if (runStart >= 0 && c - lastMarked - 1 > bridge) {
                addRun(r, runStart, lastMarked + 1);
                runStart = -1;
            }
            if (runStart < 0)
                runStart = c;
            lastMarked = c;
        }
        if (runStart >= 0)
            addRun(r, runStart, lastMarked + 1);
        // Boxes this row did not extend drop out here, so a row without marks closes them all.
        open_.swap(stillOpen_);
    }
    return boxes_;
}

void TileMarks::clear()
{
    for (int r = firstMarkedRow_; r < endMarkedRow_; ++r)
        std::fill_n(marks_.begin() + static_cast<std::ptrdiff_t>(r) * columns_, columns_, std::uint8_t { 0 });
    firstMarkedRow_ = rows_;
    endMarkedRow_ = 0;
}

} // namespace kelvara::app
