/*
 * Checks a single pile: a row of columns four points wide whose heights hold the snow on a
 * window's top edge. Relayout fits the columns to a window rectangle, and spans say which
 * stretches are visible; surface queries and, where chosen, slumping depend on them. Snow is added
 * by deposits, evened out by relaxing and handed over as released columns when a resize cuts them
 * off. Settled flakes and glints lie on top and are cleared together with the heights.
 */
#include "Engine/World/Pile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kelvara;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A flat pile of n columns starting at x 100, edge at y 200, no rounded corners, fully visible.
Pile flatPile(int n)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(WindowRect::make(1, 100, 200, 4.0 * n, 100, true, true), false, 0, 0);
    // Follows relayout, because originX and maxX() describe the columns that relayout has just set
    // up.
    pile.spans.push_back({ pile.originX, pile.maxX() });
    return pile;
}

// Fixes everything but x and width, so that two layouts differ only sideways.
WindowRect rect(double x, double width)
{
    return WindowRect::make(1, x, 200, width, 100, true, true);
}

} // namespace

// A deposit of 10 gives 6 to its column and 2 to each neighbour. At column 0 the left share has
// nowhere to go and is lost. A column already above the limit keeps its 20 rather than being cut
// to 18, while its neighbours still receive their shares. A limit of zero or a column outside the
// pile changes nothing.
TEST(Pile, DepositSpreadsToNeighboursWithinTheLimit)
{
    Pile pile = flatPile(4);
    pile.deposit(0, 10, 18);
    EXPECT_EQ(pile.heights(), (std::vector<double> { 6, 2, 0, 0 }));
    pile.heights()[2] = 20;
    pile.deposit(2, 10, 18);
    EXPECT_EQ(pile.heights()[2], 20);
    EXPECT_EQ(pile.heights(), (std::vector<double> { 6, 4, 20, 2 }));
    pile.deposit(3, 10, 0);
    pile.deposit(4, 10, 18);
    pile.deposit(-1, 10, 18);
    EXPECT_EQ(pile.heights(), (std::vector<double> { 6, 4, 20, 2 }));
}

// A pair steeper than 1.6 moves half of the excess: (10 − 0 − 1.6) / 2 = 4.2. With three columns
// the middle first gives 4.2 to the left and drops to 5.8; the right side is worked out from that
// 5.8, so it gets (5.8 − 1.6) / 2 = 2.1 and the middle ends at 3.7.
TEST(Pile, RelaxUsesTheAlreadyLoweredNeighbour)
{
    Pile two = flatPile(2);
    two.heights() = { 10, 0 };
    two.relax(1.6);
    EXPECT_NEAR(two.heights()[0], 5.8, 1e-12);
    EXPECT_NEAR(two.heights()[1], 4.2, 1e-12);

    Pile three = flatPile(3);
    three.heights() = { 0, 10, 0 };
    three.relax(1.6);
    EXPECT_NEAR(three.heights()[0], 4.2, 1e-12);
    EXPECT_NEAR(three.heights()[1], 3.7, 1e-12);
    EXPECT_NEAR(three.heights()[2], 2.1, 1e-12);
}

// Column 1 ends 4.2 above column 2, steeper than 1.6, yet gives nothing because column 2 is
// hidden. Hidden columns neither give nor receive.
TEST(Pile, RelaxInSightLeavesHiddenColumns)
{
    Pile pile = flatPile(6);
    pile.slumpsOnlyInSight = true;
    pile.heights() = { 10, 0, 0, 10, 0, 10 };
    pile.spans = { { 100, 108 } }; // columns 0 and 1
    pile.relax(1.6);
    EXPECT_NEAR(pile.heights()[0], 5.8, 1e-12);
    EXPECT_NEAR(pile.heights()[1], 4.2, 1e-12);
    EXPECT_EQ(pile.heights()[2], 0);
    EXPECT_EQ(pile.heights()[3], 10);
}

// The corner is a quarter circle of radius 18 measured from the window's side, not from the first
// column at 108. Nine points in, the line is at 218 − √(324 − 81), about 202.4.
TEST(Pile, BaseLineFollowsTheRoundedCorner)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(rect(100, 400), false, 8, 18);
    EXPECT_DOUBLE_EQ(pile.baseY(100), 218);
    EXPECT_DOUBLE_EQ(pile.baseY(118), 200);
    EXPECT_DOUBLE_EQ(pile.baseY(300), 200);
    EXPECT_DOUBLE_EQ(pile.baseY(500), 218);
    EXPECT_DOUBLE_EQ(pile.baseY(109), 200 + 18 - std::sqrt(18.0 * 18 - 9.0 * 9));
}

// The new first column starts at 100 instead of 108, two columns further left, so old column 0
// becomes column 2. Its centre stays at x 110, which keeps the snow still on screen.
TEST(Pile, GrowingToTheLeftKeepsSnowInPlace)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(rect(100, 416), false, 8, 0); // 100 columns from x 108
    pile.spans.push_back({ pile.originX, pile.maxX() });
    pile.heights()[0] = 5;
    pile.relayout(rect(92, 424), true, 8, 0);
    ASSERT_EQ(pile.columnCount(), 102);
    EXPECT_EQ(pile.heights()[0], 0);
    EXPECT_EQ(pile.heights()[2], 5);
    EXPECT_DOUBLE_EQ(pile.columnX(2), 110);
    EXPECT_EQ(pile.resizeShift, -8);
    EXPECT_TRUE(pile.released.empty());
}

// The columns now start at 116, so the first two are cut off and old column 2 becomes column 0. A
// released column keeps its old centre, 108 + 2 = 110, and its old top, 200 − 5 = 195; outward −1
// points left.
TEST(Pile, ShrinkingFromTheLeftReleasesTheFirstColumns)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(rect(100, 416), false, 8, 0);
    pile.spans.push_back({ pile.originX, pile.maxX() });
    pile.heights()[0] = 5;
    pile.heights()[1] = 0.1; // too thin to count
    pile.heights()[2] = 7;
    pile.relayout(rect(108, 408), true, 8, 0);
    ASSERT_EQ(pile.columnCount(), 98);
    EXPECT_EQ(pile.heights()[0], 7);
    ASSERT_EQ(pile.released.size(), 1u);
    EXPECT_DOUBLE_EQ(pile.released[0].x, 110);
    EXPECT_DOUBLE_EQ(pile.released[0].height, 5);
    EXPECT_DOUBLE_EQ(pile.released[0].top, 195);
    EXPECT_EQ(pile.released[0].outward, -1);
}

TEST(Pile, ShrinkingFromTheRightReleasesTowardTheRight)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(rect(100, 416), false, 8, 0);
    pile.spans.push_back({ pile.originX, pile.maxX() });
    pile.heights()[99] = 4;
    pile.relayout(rect(100, 408), true, 8, 0);
    ASSERT_EQ(pile.columnCount(), 98);
    ASSERT_EQ(pile.released.size(), 1u);
    EXPECT_DOUBLE_EQ(pile.released[0].x, 108 + 99.5 * 4);
    EXPECT_EQ(pile.released[0].outward, 1);
}

// With the second argument false, the new width is a fresh layout and not a resize: 200 / 4 = 50
// columns, no shift, and nothing falls from the lost half.
TEST(Pile, ComingBackWithAnotherWidthReleasesNothing)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(rect(100, 416), false, 8, 0);
    pile.spans.push_back({ pile.originX, pile.maxX() });
    std::fill(pile.heights().begin(), pile.heights().end(), 3.0);
    pile.relayout(rect(100, 216), false, 8, 0);
    EXPECT_EQ(pile.columnCount(), 50);
    EXPECT_TRUE(pile.released.empty());
    EXPECT_EQ(pile.resizeShift, 0);
}

// At four points a column, the limit of 8192 columns is 32768 points of width. The second relayout
// passes true with an x that is no number, so the shift between old and new start cannot be a
// usable column count either.
TEST(Pile, HugeOrNonFiniteWidthsAreCapped)
{
    for (const double width : { 1e300, std::numeric_limits<double>::infinity(), notANumber, -5.0 }) {
        Pile pile(1, std::make_shared<PileSnow>());
        pile.relayout(rect(0, width), false, 8, 18);
        EXPECT_LE(pile.columnCount(), 8192) << width;
        EXPECT_TRUE(std::isfinite(pile.innerWidth)) << width;
        pile.relayout(rect(notANumber, width), true, 8, 18);
        EXPECT_LE(pile.columnCount(), 8192) << width;
    }
}

TEST(Pile, SurfaceAndColumnQueriesRejectOutsidePoints)
{
    Pile pile(1, std::make_shared<PileSnow>());
    pile.relayout(rect(100, 416), false, 8, 18);
    pile.spans = { { 108, 300 } };
    pile.heights()[10] = 5;
    EXPECT_DOUBLE_EQ(*pile.surfaceY(149), 195);
    EXPECT_FALSE(pile.surfaceY(pile.maxX()).has_value());
    // A span includes its start but not its end, so 300 is already hidden.
    EXPECT_FALSE(pile.surfaceY(300).has_value());
    EXPECT_FALSE(pile.surfaceY(107.99).has_value());
    EXPECT_FALSE(pile.surfaceY(notANumber).has_value());
    EXPECT_FALSE(pile.surfaceY(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(pile.column(notANumber).has_value());
    // C++ leaves the conversion of so large a double to an integer undefined, so the range has to
    // be checked before the column index is formed.
    EXPECT_FALSE(pile.column(1e300).has_value());
    EXPECT_EQ(pile.column(108), 0);
    // Near the rounded corner the surface sinks with the base line.
    EXPECT_DOUBLE_EQ(*pile.surfaceY(109), pile.baseY(109));
}

TEST(Pile, FortyNinthSettledFlakeReplacesTheMostFaded)
{
    Pile pile = flatPile(10);
    for (int i = 0; i < 48; ++i)
        pile.addSettledFlake(110 + i, 1, 2);
    pile.settled[7].age = 1.5;
    pile.settled[20].age = 1.5;
    pile.addSettledFlake(130, 3, 1);
    EXPECT_EQ(pile.settled.size(), 48u);
    EXPECT_EQ(pile.settled[7].radius, 3);
    EXPECT_EQ(pile.settled[20].radius, 1);
}

// A flake is finished as soon as its age reaches its life, here 0.5. If the last flake fills the
// gap left by the first, it has finished too and must be checked in the same pass.
TEST(Pile, AgingRemovesFinishedFlakes)
{
    Pile pile = flatPile(10);
    pile.addSettledFlake(110, 1, 0.5);
    pile.addSettledFlake(111, 2, 2);
    pile.addSettledFlake(112, 3, 0.5);
    pile.ageSettledFlakes(0.5);
    ASSERT_EQ(pile.settled.size(), 1u);
    EXPECT_EQ(pile.settled[0].radius, 2);
}

TEST(Pile, ClearKeepsTheColumns)
{
    Pile pile = flatPile(3);
    pile.heights() = { 1, 2, 3 };
    pile.addSettledFlake(110, 1, 1);
    pile.glints.push_back({ 1, 0, 1 });
    pile.clear();
    EXPECT_EQ(pile.heights(), (std::vector<double> { 0, 0, 0 }));
    EXPECT_TRUE(pile.settled.empty());
    EXPECT_TRUE(pile.glints.empty());
}

TEST(Pile, ColumnsReleasedOnTheRightKeepTheirPlaceFromBeforeTheShift)
{
    struct Case {
        double x;
        double width;
        int columns;
    };
    const Case cases[] = {
        { 92, 216, 50 }, // grows 8 to the left and loses 208 on the right
        { 108, 200, 46 }, // loses 8 on the left and 208 on the right
        { 100, 216, 50 }, // loses 200 on the right only
    };
    // Column 99 had its centre at 108 + 398 = 506. Taking the old index with the new start, 100 in
    // the first case, would give 498 and make the snow jump sideways as it falls.
    for (const Case& c : cases) {
        Pile pile(1, std::make_shared<PileSnow>());
        pile.relayout(rect(100, 416), false, 8, 0);
        pile.spans.push_back({ pile.originX, pile.maxX() });
        pile.heights()[99] = 4;
        pile.relayout(rect(c.x, c.width), true, 8, 0);
        EXPECT_EQ(pile.columnCount(), c.columns) << c.x;
        ASSERT_EQ(pile.released.size(), 1u) << c.x;
        EXPECT_DOUBLE_EQ(pile.released[0].x, 108 + 99.5 * 4) << c.x;
        EXPECT_DOUBLE_EQ(pile.released[0].top, 200 - 4) << c.x;
        EXPECT_EQ(pile.released[0].outward, 1) << c.x;
    }
}
