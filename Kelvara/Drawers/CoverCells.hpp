#pragma once
// What a set of soft shapes (smoke puffs) covers of a view, in square cells: the boxes a soft layer is
// laid over, so the target's pixels away from every shape are never touched. Cells are kept between
// frames of one view size; nothing is allocated per frame after the first.

#include "Engine/Core/Rect.hpp"
#include "Kelvara/Gpu/TileMarks.hpp"

#include <vector>

namespace kelvara::app {

class CoverCells {
public:
    static constexpr double cellSize = 64; // points

    // Clears the cells of a view of this size (points).
    void begin(double viewWidth, double viewHeight);
    // Marks every cell the box (points) touches within the view.
    void add(const Rect& box);
    // Marks every cell the disc touches within the view (a soft round shape leaves its box's corners clear).
    void addDisc(double centerX, double centerY, double radius);
    // The marked cells as boxes that do not overlap: runs along each row, a run with the same ends as
    // one in the row above joined to it. Replaces what `out` held.
    void boxes(std::vector<Rect>& out);

private:
    void markRow(int row, double left, double right);

    double viewWidth_ = 0;
    double viewHeight_ = 0;
    TileMarks marked_;
};

} // namespace kelvara::app
