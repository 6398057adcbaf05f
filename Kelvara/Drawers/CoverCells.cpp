/*
 * Collects which 64-point cells of a view are touched by boxes and discs, then gives them back as
 * rectangles trimmed to the view. begin comes first, since it sets the view's size and the grid
 * that the other calls rely on. Both kinds of shape are cut into rows, and markRow marks one
 * horizontal span for each.
 */
#include "Kelvara/Drawers/CoverCells.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

void CoverCells::begin(double viewWidth, double viewHeight)
{
    viewWidth_ = std::max(viewWidth, 0.0);
    viewHeight_ = std::max(viewHeight, 0.0);
    // Rounded up so that a partial cell at the edge counts: a width of 100 gives 2 columns.
    marked_.resize(static_cast<int>(std::ceil(viewWidth_ / cellSize)),
        static_cast<int>(std::ceil(viewHeight_ / cellSize)));
}

namespace {

int cellOf(double v, int count)
{
    // count must be at least 1, or the clamp's bounds would be reversed; callers return early on
    // an empty grid.
    return static_cast<int>(
        std::clamp(std::floor(v / CoverCells::cellSize), 0.0, static_cast<double>(count - 1)));
}

} // namespace

void CoverCells::markRow(int row, double left, double right)
{
    // Without this test the clamp in cellOf would mark an edge column for a span lying wholly
    // outside the view.
    if (!(right > 0 && left < viewWidth_))
        return;
    marked_.mark(cellOf(left, marked_.columns()), row, cellOf(right, marked_.columns()), row);
}

void CoverCells::add(const Rect& box)
{
    if (box.isEmpty() || marked_.columns() == 0 || marked_.rows() == 0)
        return;
    if (!(box.maxY() > 0 && box.minY() < viewHeight_))
        return;
    for (int r = cellOf(box.minY(), marked_.rows()); r <= cellOf(box.maxY(), marked_.rows()); ++r)
        markRow(r, box.minX(), box.maxX());
}

void CoverCells::addDisc(double centerX, double centerY, double radius)
{
    if (!(radius > 0) || marked_.columns() == 0 || marked_.rows() == 0)
        return;
    if (!(centerY + radius > 0 && centerY - radius < viewHeight_))
        return;
    for (int r = cellOf(centerY - radius, marked_.rows()); r <= cellOf(centerY + radius, marked_.rows());
         ++r) {
        // The disc is widest in this row where it comes nearest its centre.
        const double dy = std::max({ r * cellSize - centerY, centerY - (r + 1) * cellSize, 0.0 });
        // The row is at most grazed by the disc, and going on could take the root of a negative
        // number.
        if (dy >= radius)
            continue;
        // For a centre at y 100 and radius 50, the row from 0 to 64 has dy 36 and a half width of
        // 34.7.
        const double half = std::sqrt(radius * radius - dy * dy);
        markRow(r, centerX - half, centerX + half);
    }
}

void CoverCells::boxes(std::vector<Rect>& out)
{
    out.clear();
    for (const CellBox& cells : marked_.boxes(0)) {
        const double left = cells.column * cellSize;
        const double top = cells.row * cellSize;
        // In a view 100 wide, a box over column 1 starts at 64 and is cut to a width of 36.
        out.push_back({ left, top, std::min((cells.column + cells.columns) * cellSize, viewWidth_) - left,
            std::min((cells.row + cells.rows) * cellSize, viewHeight_) - top });
    }
}

} // namespace kelvara::app
