#include "Kelvara/Drawers/CoverCells.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

void CoverCells::begin(double viewWidth, double viewHeight)
{
    viewWidth_ = std::max(viewWidth, 0.0);
    viewHeight_ = std::max(viewHeight, 0.0);
    columns_ = static_cast<int>(std::ceil(viewWidth_ / cellSize));
    rows_ = static_cast<int>(std::ceil(viewHeight_ / cellSize));
    marked_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
}

namespace {

int cellOf(double v, int count)
{
    return static_cast<int>(
        std::clamp(std::floor(v / CoverCells::cellSize), 0.0, static_cast<double>(count - 1)));
}

} // namespace

void CoverCells::markRow(int row, double left, double right)
{
    if (!(right > 0 && left < viewWidth_))
        return;
    const int c0 = cellOf(left, columns_);
    const int c1 = cellOf(right, columns_);
    std::fill_n(marked_.begin() + row * columns_ + c0, c1 - c0 + 1, std::uint8_t { 1 });
}

void CoverCells::add(const Rect& box)
{
    if (box.isEmpty() || columns_ == 0 || rows_ == 0)
        return;
    if (!(box.maxY() > 0 && box.minY() < viewHeight_))
        return;
    for (int r = cellOf(box.minY(), rows_); r <= cellOf(box.maxY(), rows_); ++r)
        markRow(r, box.minX(), box.maxX());
}

void CoverCells::addDisc(double centerX, double centerY, double radius)
{
    if (!(radius > 0) || columns_ == 0 || rows_ == 0)
        return;
    if (!(centerY + radius > 0 && centerY - radius < viewHeight_))
        return;
    for (int r = cellOf(centerY - radius, rows_); r <= cellOf(centerY + radius, rows_); ++r) {
        // The disc is widest in this row where it comes nearest its centre.
        const double dy = std::max({ r * cellSize - centerY, centerY - (r + 1) * cellSize, 0.0 });
        if (dy >= radius)
            continue;
        const double half = std::sqrt(radius * radius - dy * dy);
        markRow(r, centerX - half, centerX + half);
    }
}

void CoverCells::boxes(std::vector<Rect>& out) const
{
    out.clear();
    for (int r = 0; r < rows_; ++r) {
        // Boxes before this row's first one may end at its top.
        const auto rowStart = static_cast<std::ptrdiff_t>(out.size());
        const double top = r * cellSize;
        const double bottom = std::min(top + cellSize, viewHeight_);
        for (int c = 0; c < columns_;) {
            if (marked_[static_cast<std::size_t>(r * columns_ + c)] == 0) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns_ && marked_[static_cast<std::size_t>(r * columns_ + c)] != 0)
                ++c;
            const double left = start * cellSize;
            const double width = std::min(c * cellSize, viewWidth_) - left;
            const auto above = std::find_if(out.begin(), out.begin() + rowStart,
                [&](const Rect& b) { return b.x == left && b.width == width && b.maxY() == top; });
            if (above != out.begin() + rowStart)
                above->height = bottom - above->y;
            else
                out.push_back({ left, top, width, bottom - top });
        }
    }
}

} // namespace kelvara::app
