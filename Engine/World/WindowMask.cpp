/*
 * Answers how far a point is from the nearest window and turns that into a particle's opacity and
 * size. An update filters the rectangles and sorts them into grid cells; exposure then reads the
 * point's cell and measures distances only where the cell cannot settle the answer. Visibility
 * combines that exposure with the mode, depth and key. The grid stores indices into the rectangle
 * list, so the two must change together, through update.
 */
#include "Engine/World/WindowMask.hpp"

#include "Engine/Core/NumericGuards.hpp"
#include "Engine/World/WindowRect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvara {

namespace {

// A screen larger than any window the model takes is cut to it: the grid stays a sane size, and points
// beyond it are still answered exactly, only slower.
int cellsFor(double length)
{
    // Rounding up gives a partial last cell its own slot, and the minimum of one keeps the grid
    // from ever being empty.
    const double cells = std::ceil(clampFinite(length, 0, maxWindowWidth) / WindowMask::cellSize);
    return std::max(1, static_cast<int>(cells));
}

struct CellRange {
    int first = 0;
    int last = -1;
};

// The cells from trunc(lo / 32) to trunc(hi / 32), cut to [0, cells); empty when none lies inside.
CellRange cellRange(double lo, double hi, int cells)
{
    const double first = std::trunc(lo / WindowMask::cellSize);
    const double last = std::trunc(hi / WindowMask::cellSize);
    const double top = cells - 1;
    if (!(last >= 0) || !(first <= top))
        return {};
    return { first > 0 ? static_cast<int>(first) : 0, last < top ? static_cast<int>(last) : cells - 1 };
}

// An axis contributes 0 while the point lies within the rectangle's extent on it; 3 points right
// of and 4 below a corner gives 5.
double distanceTo(const WindowMask::Rect& r, double x, double y)
{
    const double dx = std::max({ r.minX - x, x - r.maxX, 0.0 });
    const double dy = std::max({ r.minY - y, y - r.maxY, 0.0 });
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void WindowMask::update(std::span<const Rect> windows, double width, double height)
{
    rects.clear();
    for (const Rect& r : windows) {
        // Only accepted rectangles count towards the limit, which also keeps their indices within
        // the 16-bit list entries.
        if (rects.size() >= maxRects)
            break;
        // Written to drop NaN edges too.
        if (r.minX < r.maxX && r.minY < r.maxY)
            rects.push_back(r);
    }
    rebuildGrid(width, height);
}

void WindowMask::rebuildGrid(double width, double height)
{
    const int newCols = cellsFor(width);
    const int newRows = cellsFor(height);
    const auto cells = static_cast<std::size_t>(newCols) * static_cast<std::size_t>(newRows);
    // The old list entries may stay, because count tells how many of them are valid.
    if (newCols == cols && newRows == rows) {
        std::fill(state.begin(), state.end(), cellClear);
        std::fill(count.begin(), count.end(), 0);
    } else {
        cols = newCols;
        rows = newRows;
        state.assign(cells, cellClear);
        count.assign(cells, 0);
        list.assign(cells * listSlots, 0);
    }

    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        // Widening by the soft edge lists a window in each cell where it could still dim a point,
        // not just in those it overlaps.
        const CellRange columns = cellRange(r.minX - falloffDistance, r.maxX + falloffDistance, cols);
        const CellRange lines = cellRange(r.minY - falloffDistance, r.maxY + falloffDistance, rows);
        for (int row = lines.first; row <= lines.last; ++row) {
            for (int col = columns.first; col <= columns.last; ++col) {
                const auto cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols)
                    + static_cast<std::size_t>(col);
                std::uint8_t& s = state[cell];
                if (s == cellCovered)
                    continue;
                const double cellX = cellSize * col;
                const double cellY = cellSize * row;
                // Coverage is tested with the unwidened rectangle, and before the crowded check,
                // so a crowded cell can still become covered and answer with one lookup.
                if (r.minX <= cellX && r.maxX >= cellX + cellSize && r.minY <= cellY
                    && r.maxY >= cellY + cellSize) {
                    s = cellCovered;
                    continue;
                }
                if (s == cellCrowded)
                    continue;
                // The seventh rectangle does not fit; the cell then gives up its list and exposure
                // measures all rectangles.
                if (count[cell] >= listSlots) {
                    s = cellCrowded;
                    continue;
                }
                list[cell * listSlots + count[cell]] = static_cast<std::int16_t>(i);
                ++count[cell];
                s = cellEdge;
            }
        }
    }

    const auto clearCells = std::count(state.begin(), state.end(), cellClear);
    clearShare = static_cast<double>(clearCells) / static_cast<double>(cells);
}

double WindowMask::exposure(double x, double y) const
{
    // A point that is not finite counts as fully exposed, which also keeps it away from the index
    // casts below.
    if (rects.empty() || !std::isfinite(x) || !std::isfinite(y))
        return 1;
    if (x >= 0 && x < cellSize * cols && y >= 0 && y < cellSize * rows) {
        const int col = std::min(cols - 1, static_cast<int>(x / cellSize));
        const int row = std::min(rows - 1, static_cast<int>(y / cellSize));
        const auto cell
            = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
        switch (state[cell]) {
        case cellClear:
            return 1;
        case cellCovered:
            return 0;
        case cellEdge: {
            double nearest = std::numeric_limits<double>::infinity();
            for (int k = 0; k < count[cell]; ++k) {
                const auto index
                    = static_cast<std::size_t>(list[cell * listSlots + static_cast<std::size_t>(k)]);
                const double d = distanceTo(rects[index], x, y);
                if (d <= 0)
                    return 0;
                nearest = std::min(nearest, d);
            }
            // Listed rectangles are enough here: one missing from the list is at least 12 points
            // away and could not lower the result.
            return falloff(nearest);
        }
        default:
            break;
        }
    }
    // Reached by points outside the grid and by those in crowded cells.
    const double d = nearestDistance(x, y);
    return d <= 0 ? 0 : falloff(d);
}

double WindowMask::nearestDistance(double x, double y) const
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const Rect& r : rects) {
        const double d = distanceTo(r, x, y);
        if (d <= 0)
            return 0;
        nearest = std::min(nearest, d);
    }
    return nearest;
}

double WindowMask::falloff(double distance)
{
    if (distance <= 0)
        return 0;
    if (distance >= falloffDistance)
        return 1;
    const double t = distance / falloffDistance;
    // A cubic with zero slope at both ends, so the edge has no visible kink: 3 points away gives
    // about 0.16, 6 gives 0.5.
    return (3 - 2 * t) * (t * t);
}

// Picks by the fractional part of the scaled key, so a particle keeps its answer for life and does
// not flicker. The sign is ignored, and key 0 is picked.
bool WindowMask::sprinkles(double key)
{
    const double v = std::fabs(key) * 10007.3;
    return v - std::floor(v) < sprinkleShare;
}

WindowMask::Visibility WindowMask::visibility(
    double x, double y, Depth depth, double key, bool alwaysVisible) const
{
    if (rects.empty())
        return {};
    return appearance(depth, alwaysVisible, mode, behindWindows, exposure(x, y), key);
}

WindowMask::Visibility WindowMask::appearance(
    Depth depth, bool alwaysVisible, SnowOverWindows mode, bool behindWindows, double exposure, double key)
{
    // Falling behind windows overrides both full mode and alwaysVisible.
    if (!behindWindows && (mode == SnowOverWindows::full || alwaysVisible))
        return {};
    const double e = exposure;
    if (e >= 1 || behindWindows)
        return { std::min(e, 1.0), 1 };
    // Blends towards half opacity and 0.8 size under a window: exposure 0 gives 0.5 and 0.8,
    // exposure 0.5 gives 0.75 and 0.9.
    if (depth == Depth::middle && mode == SnowOverWindows::light && sprinkles(key))
        return { sprinkleAlpha * e + (1 - sprinkleAlpha), (1 - sprinkleScale) * e + sprinkleScale };
    return { e, 1 };
}

bool WindowMask::isVisible(double x, double y) const
{
    if (rects.empty() || (mode == SnowOverWindows::full && !behindWindows))
        return true;
    // A point in the soft edge counts as hidden, even though particles there are still partly
    // drawn.
    return exposure(x, y) >= 1;
}

bool WindowMask::countsWindow(int layer, std::span<const Rect> displays, const Rect& frame)
{
    if (layer < 0)
        return false;
    // Sizes of the standardised rectangle; NaN sizes are too small.
    const double width = std::fabs(frame.maxX - frame.minX);
    const double height = std::fabs(frame.maxY - frame.minY);
    if (!(width >= minWindowWidth) || !(height >= minWindowHeight))
        return false;
    if (std::find(skippedLayers.begin(), skippedLayers.end(), layer) != skippedLayers.end())
        return false;
    // Returning before the display test lets a normal window as large as the display hide snow,
    // while one of the same size on another layer does not.
    if (layer == 0)
        return true;
    return !coversDisplay(displays, frame);
}

bool WindowMask::coversDisplay(std::span<const Rect> displays, const Rect& frame)
{
    const double width = std::fabs(frame.maxX - frame.minX);
    const double height = std::fabs(frame.maxY - frame.minY);
    // Width and height must both match the same display: 1439 by 899 covers one of 1440 by 900.
    // Without displays the answer is false.
    return std::any_of(displays.begin(), displays.end(), [&](const Rect& display) {
        return width >= std::fabs(display.maxX - display.minX) - 1
            && height >= std::fabs(display.maxY - display.minY) - 1;
    });
}

} // namespace kelvara
