// The cells soft shapes cover, and the boxes a soft layer is laid over.
#include "Kelvara/Drawers/CoverCells.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::app {
namespace {

// Feeds rectangles and discs to CoverCells and checks the boxes it returns. Each round calls begin
// with the view's size, adds shapes, then has boxes fill a vector. Covered cells join into runs
// along a row, and equal runs in neighbouring rows join downwards.
struct Case {
    const char* what;
    std::vector<Rect> shapes;
    std::vector<Rect> boxes;
};

TEST(CoverCells, RunsAlongRowsJoinedDownwards)
{
    // Cells are 64 units wide and high. In the case cut at the edges, the shape starts in the cell
    // at (256, 128), and the 300 × 200 view leaves 300 - 256 = 44 by 200 - 128 = 72.
    const std::vector<Case> cases {
        { "nothing", {}, {} },
        { "one cell", { { 10, 10, 20, 20 } }, { { 0, 0, 64, 64 } } },
        { "across a cell edge", { { 50, 10, 30, 20 } }, { { 0, 0, 128, 64 } } },
        { "a square of cells", { { 70, 70, 100, 100 } }, { { 64, 64, 128, 128 } } },
        { "two apart in a row", { { 0, 0, 10, 10 }, { 200, 0, 10, 10 } },
            { { 0, 0, 64, 64 }, { 192, 0, 64, 64 } } },
        { "rows of different runs", { { 0, 0, 100, 10 }, { 0, 70, 10, 10 } },
            { { 0, 0, 128, 64 }, { 0, 64, 64, 64 } } },
        { "cut at the view's edges", { { 280, 180, 100, 100 } }, { { 256, 128, 44, 72 } } },
        { "off the view", { { -100, -100, 50, 50 }, { 400, 10, 10, 10 } }, {} },
        { "empty", { { 10, 10, 0, 5 } }, {} },
    };
    CoverCells cells;
    std::vector<Rect> boxes;
    for (const Case& c : cases) {
        cells.begin(300, 200);
        for (const Rect& shape : c.shapes)
            cells.add(shape);
        cells.boxes(boxes);
        EXPECT_EQ(boxes, c.boxes) << c.what;
    }
}

TEST(CoverCells, ADiscLeavesItsBoxsCornersClear)
{
    CoverCells cells;
    std::vector<Rect> boxes;
    cells.begin(300, 200);
    // The corner cell's nearest point, (64, 64), is about 90.5 from the centre, just outside the
    // radius of 90.
    cells.addDisc(128, 128, 90);
    cells.boxes(boxes);
    EXPECT_EQ(boxes, (std::vector<Rect> { { 64, 0, 128, 64 }, { 0, 64, 256, 128 }, { 64, 192, 128, 8 } }));
    cells.begin(300, 200);
    cells.addDisc(-100, 100, 90); // wholly left of the view
    cells.addDisc(100, 100, 0);
    cells.boxes(boxes);
    EXPECT_TRUE(boxes.empty());
}

TEST(CoverCells, ANewFrameForgetsTheLast)
{
    CoverCells cells;
    std::vector<Rect> boxes;
    cells.begin(300, 200);
    cells.add({ 0, 0, 300, 200 });
    // No boxes are taken before this second begin, which must drop the full cover by itself.
    cells.begin(300, 200);
    cells.add({ 10, 10, 5, 5 });
    cells.boxes(boxes);
    EXPECT_EQ(boxes, (std::vector<Rect> { { 0, 0, 64, 64 } }));
}

} // namespace
} // namespace kelvara::app
