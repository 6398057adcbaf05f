// The grid of marked cells: its boxes, its edges and its clearing.
#include "Kelvara/Gpu/TileMarks.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kelvara::app {

// GoogleTest finds this by argument-dependent lookup, so it must stay in CellBox's own namespace,
// outside the unnamed one.
void PrintTo(const CellBox& box, std::ostream* out)
{
    *out << "{" << box.column << ", " << box.row << ", " << box.columns << ", " << box.rows << "}";
}

namespace {

std::vector<CellBox> boxesOf(TileMarks& marks, int bridge)
{
    const auto boxes = marks.boxes(bridge);
    return { boxes.begin(), boxes.end() };
}

// Both lists hold CellBox, but marked uses its last two fields as the last column and row,
// inclusive, while boxes uses them as counts. Marking { 2, 0, 5, 1 } therefore gives the box { 2,
// 0, 4, 2 }.
struct Case {
    const char* what;
    int bridge;
    std::vector<CellBox> marked; // column, row, last column, last row
    std::vector<CellBox> boxes;
};

// Cells 0 and 3 leave two clear cells between them, which a bridge of 2 joins into one box four
// wide; cells 0 and 4 leave three and stay apart.
TEST(TileMarks, RunsBridgeShortGapsAndStackUnderEqualRuns)
{
    const std::vector<Case> cases {
        { "a gap as wide as the bridge", 2, { { 0, 0, 0, 0 }, { 3, 0, 3, 0 } }, { { 0, 0, 4, 1 } } },
        { "a gap wider than the bridge", 2, { { 0, 0, 0, 0 }, { 4, 0, 4, 0 } },
            { { 0, 0, 1, 1 }, { 4, 0, 1, 1 } } },
        { "equal runs stack, another run starts a box", 0,
            { { 2, 0, 5, 1 }, { 10, 0, 11, 0 }, { 10, 1, 12, 1 } },
            { { 2, 0, 4, 2 }, { 10, 0, 2, 1 }, { 10, 1, 3, 1 } } },
        { "under the second of two boxes", 0, { { 0, 0, 1, 0 }, { 5, 0, 6, 1 } },
            { { 0, 0, 2, 1 }, { 5, 0, 2, 2 } } },
        { "a clear row between", 0, { { 0, 0, 1, 0 }, { 0, 2, 1, 2 } }, { { 0, 0, 2, 1 }, { 0, 2, 2, 1 } } },
        { "cut at the grid's edges", 0, { { -3, -1, 1, 0 }, { 18, 3, 25, 9 }, { 30, 0, 40, 2 } },
            { { 0, 0, 2, 1 }, { 18, 3, 2, 1 } } },
    };
    TileMarks marks;
    for (const Case& c : cases) {
        // One object serves all cases, so this resize must also wipe the previous case's marks.
        marks.resize(20, 4);
        for (const CellBox& m : c.marked)
            marks.mark(m.column, m.row, m.columns, m.rows);
        EXPECT_EQ(boxesOf(marks, c.bridge), c.boxes) << c.what;
    }
}

TEST(TileMarks, AsksAndClearsOnlyWhatWasMarked)
{
    TileMarks marks;
    marks.resize(20, 4);
    // Marks columns 5 and 6 in rows 1 and 2. The first question touches just the corner cell (6,
    // 2); the next three miss by one column or row, and may reach beyond the grid.
    marks.mark(5, 1, 6, 2);
    EXPECT_TRUE(marks.anyMarked(6, 2, 30, 9));
    EXPECT_FALSE(marks.anyMarked(7, 0, 30, 9));
    EXPECT_FALSE(marks.anyMarked(-9, -9, 4, 9));
    EXPECT_FALSE(marks.anyMarked(5, 3, 6, 3));
    marks.clear();
    EXPECT_FALSE(marks.anyMarked(0, 0, 19, 3));
    EXPECT_TRUE(boxesOf(marks, 0).empty());
    // A grid sized again as it was starts clear too.
    marks.mark(0, 0, 19, 3);
    marks.resize(20, 4);
    EXPECT_FALSE(marks.anyMarked(0, 0, 19, 3));
    // A grid without cells accepts a mark and drops it.
    marks.resize(0, 0);
    marks.mark(0, 0, 1, 1);
    EXPECT_TRUE(boxesOf(marks, 0).empty());
}

} // namespace
} // namespace kelvara::app
