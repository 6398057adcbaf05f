/*
 * Checks how strongly a flake shows near windows. update() sorts the screen into 32-point cells
 * that are clear, covered, at an edge or crowded; exposure() uses them to give 0 on a window, 1
 * from twelve points away and a smooth rise between. visibility() then combines that exposure with
 * depth, key, mode and behindWindows into an alpha and a scale. The grid is a shortcut, so its
 * answers are compared with a plain measurement of every rectangle.
 */
#include "tests/Engine/World/WorldFixtures.hpp"

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/World/WindowMask.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace kelvara;

namespace {

using Rect = WindowMask::Rect;

constexpr double screenWidth = 1470;
constexpr double screenHeight = 956;
const Rect window = Rect::make(200, 300, 400, 300); // edges at x 200 and 600, y 300 and 600

// The exposure measured against every rectangle, as the grid must answer.
double expectedExposure(const std::vector<Rect>& rects, double x, double y)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const Rect& r : rects) {
        // Each gap is 0 while the point lies between the two sides, so a point inside gets
        // distance 0. For the window above, (603, 604) gives dx 3, dy 4 and a distance of 5.
        const double dx = std::max({ r.minX - x, x - r.maxX, 0.0 });
        const double dy = std::max({ r.minY - y, y - r.maxY, 0.0 });
        nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
    }
    return WindowMask::falloff(nearest);
}

// Cells are stored row by row. The point must lie on the grid: there is no bounds check, and a
// negative or NaN coordinate has no valid cell.
std::uint8_t cellState(const WindowMask& mask, double x, double y)
{
    const auto col = static_cast<std::size_t>(x / 32);
    const auto row = static_cast<std::size_t>(y / 32);
    return mask.state[row * static_cast<std::size_t>(mask.cols) + col];
}

// A key whose sprinkle fraction is 0.05: the sprinkled few.
const double sprinkledKey = 0.05 / 10007.3;
// A fraction of 0.5 is too high to be sprinkled; the limit lies between this key and the one
// above.
const double plainKey = 0.5 / 10007.3;

WindowMask maskWith(std::vector<Rect> rects, SnowOverWindows mode = SnowOverWindows::light)
{
    WindowMask mask;
    mask.mode = mode;
    mask.update(rects, screenWidth, screenHeight);
    return mask;
}

} // namespace

TEST(WindowMask, SoftEdgeTwelvePointsWide)
{
    const WindowMask mask = maskWith({ window });
    struct Case {
        double x, y, exposure;
    };
    // The values follow 3t² - 2t³ with t = distance / 12. At x 603 the distance is 3, so t is 0.25
    // and the exposure 0.1875 - 0.03125 = 0.15625; at x 606 it is 0.5.
    const Case cases[] = {
        { 606, 400, 0.5 },
        { 603, 400, 0.15625 },
        { 612, 400, 1 },
        { 640, 400, 1 },
        { 600, 400, 0 },
        { 400, 450, 0 },
        { 194, 400, 0.5 },
        { 400, 294, 0.5 },
        { 1400, 900, 1 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(mask.exposure(c.x, c.y), c.exposure) << c.x << ", " << c.y;
    // Past a corner the distance is measured diagonally: (3, 4) away is 5 points.
    EXPECT_DOUBLE_EQ(mask.exposure(603, 604), WindowMask::falloff(5));
    // A NaN position counts as clear of windows and must not be turned into a cell index.
    EXPECT_DOUBLE_EQ(mask.exposure(std::nan(""), 400), 1);
}

TEST(WindowMask, GridAnswersMatchMeasuringEveryWindow)
{
    // Overlapping windows, seven small ones crowding one cell, and windows reaching past the screen.
    std::vector<Rect> rects { window, Rect::make(500, 500, 300, 200), Rect::make(-100, 800, 300, 300),
        Rect::make(1400, -50, 200, 120) };
    // The seven lie within x 1000 to 1020 and y 100 to 114, all inside the cell that starts at
    // (992, 96).
    for (int i = 0; i < 7; ++i)
        rects.push_back(Rect::make(1000 + 3 * i, 100 + 2 * i, 2, 2));
    const WindowMask mask = maskWith(rects);
    EXPECT_EQ(cellState(mask, 1010, 110), WindowMask::cellCrowded);
    EXPECT_EQ(cellState(mask, 400, 450), WindowMask::cellCovered);
    // x 610 is outside the window but 10 points from its side, within the soft edge, so the cell
    // cannot be marked clear.
    EXPECT_EQ(cellState(mask, 610, 400), WindowMask::cellEdge);
    EXPECT_EQ(cellState(mask, 1000, 600), WindowMask::cellClear);

    // The fixed seed repeats the same points on each run. They reach 60 points past the screen,
    // where exposure must also be right although no cell lies there.
    SplitMix64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const double x = rng.uniform(-60, screenWidth + 60);
        const double y = rng.uniform(-60, screenHeight + 60);
        ASSERT_DOUBLE_EQ(mask.exposure(x, y), expectedExposure(rects, x, y)) << x << ", " << y;
    }
}

TEST(WindowMask, GridFollowsTheScreenAndForgetsOldWindows)
{
    WindowMask mask = maskWith({ window });
    // Partial cells are rounded up: 1470 / 32 = 45.9 gives 46 columns and 956 / 32 = 29.9 gives 30
    // rows.
    EXPECT_EQ(mask.cols, 46);
    EXPECT_EQ(mask.rows, 30);
    EXPECT_LT(mask.clearShare, 1);
    EXPECT_GT(mask.clearShare, 0.8);

    const std::vector<Rect> moved { Rect::make(900, 100, 200, 200) };
    // The second update must clear the cells of the first, or the old window would go on hiding
    // flakes at (400, 450).
    mask.update(moved, screenWidth, screenHeight);
    EXPECT_EQ(cellState(mask, 400, 450), WindowMask::cellClear);
    EXPECT_DOUBLE_EQ(mask.exposure(400, 450), 1);
    EXPECT_DOUBLE_EQ(mask.exposure(1000, 200), 0);

    mask.update(moved, 2940, 1912);
    EXPECT_EQ(mask.cols, 92);
    EXPECT_EQ(mask.rows, 60);
    EXPECT_EQ(mask.state.size(), 92u * 60u);
    EXPECT_DOUBLE_EQ(mask.exposure(1000, 200), 0);

    mask.update({}, screenWidth, screenHeight);
    EXPECT_DOUBLE_EQ(mask.clearShare, 1);
    EXPECT_DOUBLE_EQ(mask.exposure(1000, 200), 1);
}

TEST(WindowMask, DropsEmptyRectanglesAndThoseBeyondTheCap)
{
    const double nan = std::nan("");
    // Braces give the four edges, while make() takes a position and a size.
    std::vector<Rect> rects { Rect::make(10, 10, 0, 50), Rect::make(10, 10, 50, 0), Rect { nan, 0, 10, 10 },
        Rect::make(10, 10, -5, 50) };
    for (std::size_t i = 0; i < WindowMask::maxRects + 1; ++i)
        rects.push_back(Rect::make(static_cast<double>(i), 10, 40, 40));
    const WindowMask mask = maskWith(rects);
    // The four empty rectangles do not use up places under the cap: of the 161 good ones that
    // follow, the first 160 stay and the last is dropped.
    ASSERT_EQ(mask.rects.size(), WindowMask::maxRects);
    EXPECT_EQ(mask.rects.front(), Rect::make(0, 10, 40, 40));
    EXPECT_EQ(mask.rects.back(), Rect::make(159, 10, 40, 40));
}

TEST(WindowMask, HostileSizesAndEdgesKeepTheGridSane)
{
    const double inf = std::numeric_limits<double>::infinity();
    WindowMask mask;
    const std::vector<Rect> rects { Rect { -inf, 100, 50, 200 }, Rect { 1e300, 0, inf, 10 } };
    // A NaN width and a negative height still give one cell, so a lookup has something to read.
    mask.update(rects, std::nan(""), -5);
    EXPECT_EQ(mask.cols, 1);
    EXPECT_EQ(mask.rows, 1);
    // The column count is capped at 1024 whatever the width. The window with an infinite left side
    // still ends at x 50, so x 56 is 6 points away and gets 0.5.
    mask.update(rects, 1e12, 956);
    EXPECT_LE(mask.cols, 1024);
    EXPECT_DOUBLE_EQ(mask.exposure(10, 150), 0);
    EXPECT_DOUBLE_EQ(mask.exposure(56, 150), 0.5);
}

TEST(WindowMask, VisibilityInEachMode)
{
    struct Case {
        const char* name;
        SnowOverWindows mode;
        bool behindWindows;
        double x;
        Depth depth;
        double key;
        bool alwaysVisible;
        WindowMask::Visibility expected;
    };
    const double inside = 400;
    const double soft = 606; // exposure 0.5
    const double clear = 700;
    // Sprinkled middle flakes in light mode keep at least alpha 0.5 and scale 0.8, and exposure
    // makes up the rest. At exposure 0.5 that is 0.5 + 0.5 * 0.5 = 0.75 and 0.8 + 0.2 * 0.5 = 0.9.
    // With behindWindows set, neither sprinkling, full mode nor alwaysVisible lifts a flake above
    // its exposure.
    const Case cases[] = {
        { "hidden in front of a window", SnowOverWindows::none, false, inside, Depth::middle, sprinkledKey,
            false, { 0, 1 } },
        { "dimmed on the soft edge", SnowOverWindows::none, false, soft, Depth::far, plainKey, false,
            { 0.5, 1 } },
        { "clear of windows", SnowOverWindows::none, false, clear, Depth::close, plainKey, false, { 1, 1 } },
        { "light: a sprinkled middle flake", SnowOverWindows::light, false, inside, Depth::middle,
            sprinkledKey, false, { 0.5, 0.8 } },
        { "light: sprinkled on the soft edge", SnowOverWindows::light, false, soft, Depth::middle,
            sprinkledKey, false, { 0.75, 0.9 } },
        { "light: a far flake with the same key", SnowOverWindows::light, false, inside, Depth::far,
            sprinkledKey, false, { 0, 1 } },
        { "light: a middle flake not sprinkled", SnowOverWindows::light, false, inside, Depth::middle,
            plainKey, false, { 0, 1 } },
        { "light: negative keys sprinkle alike", SnowOverWindows::light, false, inside, Depth::middle,
            -sprinkledKey, false, { 0.5, 0.8 } },
        { "full", SnowOverWindows::full, false, inside, Depth::middle, plainKey, false, { 1, 1 } },
        { "full behind windows hides as none", SnowOverWindows::full, true, inside, Depth::middle,
            sprinkledKey, false, { 0, 1 } },
        { "behind windows: the soft edge stays", SnowOverWindows::light, true, soft, Depth::middle,
            sprinkledKey, false, { 0.5, 1 } },
        { "always visible", SnowOverWindows::none, false, inside, Depth::middle, plainKey, true, { 1, 1 } },
        { "always visible, but behind windows", SnowOverWindows::none, true, inside, Depth::middle, plainKey,
            true, { 0, 1 } },
    };
    for (const Case& c : cases) {
        WindowMask mask = maskWith({ window }, c.mode);
        mask.behindWindows = c.behindWindows;
        const auto seen = mask.visibility(c.x, 450, c.depth, c.key, c.alwaysVisible);
        EXPECT_DOUBLE_EQ(seen.alpha, c.expected.alpha) << c.name;
        EXPECT_DOUBLE_EQ(seen.scale, c.expected.scale) << c.name;
        // appearance() gets the exposure handed in and must agree exactly with visibility(), which
        // looks it up, so a change to one rule has to reach both.
        const auto same = WindowMask::appearance(
            c.depth, c.alwaysVisible, c.mode, c.behindWindows, mask.exposure(c.x, 450), c.key);
        EXPECT_EQ(same, seen) << c.name;
    }
}

TEST(WindowMask, WithoutWindowsEverythingShows)
{
    WindowMask mask = maskWith({}, SnowOverWindows::none);
    // Even the strictest settings hide nothing when there is no rectangle, and the mask reports
    // itself inactive.
    mask.behindWindows = true;
    EXPECT_EQ(mask.visibility(400, 450, Depth::middle, plainKey, false), (WindowMask::Visibility { 1, 1 }));
    EXPECT_TRUE(mask.isVisible(400, 450));
    EXPECT_FALSE(mask.isActive());
}

TEST(WindowMask, ActiveAndFullyVisiblePoints)
{
    WindowMask mask = maskWith({ window }, SnowOverWindows::full);
    EXPECT_FALSE(mask.isActive());
    EXPECT_TRUE(mask.isVisible(400, 450));
    mask.behindWindows = true;
    EXPECT_TRUE(mask.isActive());
    EXPECT_FALSE(mask.isVisible(400, 450));
    // Partly shown does not count as visible: 611 is 11 points from the side, still on the soft
    // edge, and 612 is the first full point.
    EXPECT_FALSE(mask.isVisible(611, 450));
    EXPECT_TRUE(mask.isVisible(612, 450));
    mask.behindWindows = false;
    mask.mode = SnowOverWindows::light;
    EXPECT_TRUE(mask.isActive());
    EXPECT_FALSE(mask.isVisible(606, 450));
}

TEST(WindowMask, CountsWindowsLargeEnoughOfCountingLayers)
{
    const std::vector<Rect> displays { Rect::make(0, 0, 1470, 956), Rect::make(1470, -200, 1920, 1080) };
    struct Case {
        const char* name;
        int layer;
        Rect frame;
        bool counts;
    };
    // Layer 0 windows count from 40 by 30 points up, even at display size. A floating panel is
    // ignored when its size comes within one point of a display's, wherever it stands: 1469 by 955
    // is out, 1468 by 955 is in. A frame given right to left is measured by its absolute size,
    // here 200 by 100.
    const Case cases[] = {
        { "a normal window", 0, Rect::make(100, 100, 40, 30), true },
        { "39 points wide", 0, Rect::make(100, 100, 39, 300), false },
        { "29 points high", 0, Rect::make(100, 100, 300, 29), false },
        { "a negative layer", -1, Rect::make(100, 100, 300, 300), false },
        { "the Dock's layer", 20, Rect::make(100, 100, 300, 300), false },
        { "layer 24", 24, Rect::make(100, 100, 300, 300), false },
        { "layer 25", 25, Rect::make(100, 100, 300, 300), false },
        { "layer 500", 500, Rect::make(100, 100, 300, 300), false },
        { "a floating panel", 3, Rect::make(100, 100, 300, 300), true },
        { "a panel as large as a display", 3, Rect::make(0, 0, 1469, 955), false },
        { "as large as the second display, elsewhere", 3, Rect::make(5000, 5000, 1920, 1080), false },
        { "two points short of a display", 3, Rect::make(0, 0, 1468, 955), true },
        { "a normal window as large as a display", 0, Rect::make(0, 0, 1470, 956), true },
        { "a frame given right to left", 0, Rect { 300, 100, 100, 200 }, true },
        { "a frame of NaN size", 0, Rect { 0, 0, std::nan(""), 100 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowMask::countsWindow(c.layer, displays, c.frame), c.counts) << c.name;
    EXPECT_FALSE(WindowMask::coversDisplay({}, Rect::make(0, 0, 5000, 5000)));
}

TEST(WindowMask, TheWorldHandsItsScreenSize)
{
    // The size differs from the 1470 by 956 used above, so 92 by 60 cells show that the world
    // passes on its own dimensions.
    auto world = std::make_unique<Simulation>(1500, 3000, nullptr, nullptr, 2940, 1912, 25);
    const std::vector<Rect> rects { window };
    world->updateWindowMask(rects);
    EXPECT_EQ(world->windowMask->cols, 92);
    EXPECT_EQ(world->windowMask->rows, 60);
    EXPECT_DOUBLE_EQ(world->windowMask->exposure(606, 450), 0.5);
}
