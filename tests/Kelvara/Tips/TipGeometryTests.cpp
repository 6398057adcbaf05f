#include "Kelvara/Tips/TipGeometry.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::app {
namespace {

using TipGeometry::Pointing;
using TipGeometry::Screen;
using TipGeometry::Size;

// A laptop with a 28-point top panel, a monitor to its right and one to its left.
const Screen laptop { { 0, 0, 1920, 1080 }, { 0, 28, 1920, 1052 } };
const Screen rightMonitor { { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 } };
const Screen leftMonitor { { -1280, 100, 1280, 1024 }, { -1280, 100, 1280, 1024 } };
const Screen narrow { { 0, 0, 250, 400 }, { 0, 0, 250, 400 } };

// The arrow room changes the height, so a flip must measure again.
Size measured(Pointing pointing)
{
    return pointing == Pointing::none ? Size { 300, 111 } : Size { 300, 120 };
}

struct PlaceCase {
    const char* name;
    std::vector<Screen> screens;
    Pointing asked;
    Vec2 point;
    Pointing pointing;
    Vec2 origin;
    double shift;
};

class PlaceTest : public testing::TestWithParam<PlaceCase> { };

TEST_P(PlaceTest, PlacesTheWindowAndItsArrow)
{
    const PlaceCase& c = GetParam();
    const TipGeometry::Placement placement = TipGeometry::place(c.asked, c.point, measured, c.screens);
    EXPECT_EQ(placement.pointing, c.pointing);
    EXPECT_EQ(placement.size, measured(c.pointing));
    EXPECT_DOUBLE_EQ(placement.origin.x, c.origin.x);
    EXPECT_DOUBLE_EQ(placement.origin.y, c.origin.y);
    EXPECT_NEAR(placement.arrowShift, c.shift, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlaceTest,
    testing::Values(
        // The arrow's tip, 14 above the window's bottom, lands on the point.
        PlaceCase {
            "downMidScreen", { laptop }, Pointing::down, { 960, 500 }, Pointing::down, { 810, 394 }, 0 },
        // Just under the top panel the bubble would reach into it: it turns to point up, below the spot.
        PlaceCase {
            "downUnderPanelFlips", { laptop }, Pointing::down, { 960, 60 }, Pointing::up, { 810, 46 }, 0 },
        PlaceCase {
            "downFitsUnderPanel", { laptop }, Pointing::down, { 960, 134 }, Pointing::down, { 810, 28 }, 0 },
        PlaceCase { "upStaysUp", { laptop }, Pointing::up, { 960, 500 }, Pointing::up, { 810, 486 }, 0 },
        PlaceCase {
            "noneNeverFlips", { laptop }, Pointing::none, { 960, 10 }, Pointing::none, { 810, -4 }, 0 },
        // Pushed right to stay inside the left edge; the arrow moves left by the same amount.
        PlaceCase { "leftEdge", { laptop }, Pointing::down, { 20, 500 }, Pointing::down, { -6, 394 }, -124 },
        PlaceCase {
            "rightEdge", { laptop }, Pointing::down, { 1910, 500 }, Pointing::down, { 1626, 394 }, 134 },
        // A clamp of half a point or less leaves the arrow centred.
        PlaceCase { "tinyClampKeepsArrow", { laptop }, Pointing::down, { 143.7, 500 }, Pointing::down,
            { -6, 394 }, 0 },
        PlaceCase { "smallClampShiftsArrow", { laptop }, Pointing::down, { 143.25, 500 }, Pointing::down,
            { -6, 394 }, -0.75 },
        // On the second screen its own edges and top count.
        PlaceCase { "secondScreenCorner", { laptop, rightMonitor }, Pointing::down, { 1930, 40 },
            Pointing::up, { 1914, 26 }, -134 },
        PlaceCase { "screenLeftOfPrimary", { laptop, leftMonitor }, Pointing::down, { -10, 500 },
            Pointing::down, { -294, 394 }, 134 },
        // A point off every screen is clamped to the first screen.
        PlaceCase { "offEveryScreen", { laptop, rightMonitor }, Pointing::down, { 5000, 500 }, Pointing::down,
            { 1626, 394 }, 3224 },
        // Wider than the screen: the right edge stays inside.
        PlaceCase {
            "widerThanScreen", { narrow }, Pointing::down, { 125, 300 }, Pointing::down, { -44, 194 }, 19 },
        // No screen at all: neither flip nor clamp.
        PlaceCase { "noScreen", {}, Pointing::down, { 10, 5 }, Pointing::down, { -140, -101 }, 0 }),
    [](const testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.name); });

TEST(TipGeometryTest, ArrowBaseStaysSixteenPointsInsideTheBody)
{
    struct Case {
        double shift;
        double tipX;
    };
    // A 300-wide body at x 100 lets the tip move 125 each way.
    for (const Case c : { Case { 0, 250 }, Case { -124, 126 }, Case { -200, 125 }, Case { 500, 375 } }) {
        const double tip = TipGeometry::arrowTipX(100, 300, c.shift);
        EXPECT_DOUBLE_EQ(tip, c.tipX) << c.shift;
        EXPECT_GE(tip - TipGeometry::arrow - 100, 16) << c.shift;
        EXPECT_GE(400 - (tip + TipGeometry::arrow), 16) << c.shift;
    }
    // A body too narrow for any shift keeps the arrow centred.
    EXPECT_DOUBLE_EQ(TipGeometry::arrowTipX(0, 40, 30), 20);
}

TEST(TipGeometryTest, PointsMoveUpAndUnderTheIconInDesktopCoordinates)
{
    // y grows downward: "higher" is a smaller y, "lower" a larger one.
    EXPECT_EQ(TipGeometry::raised({ 300, 900 }, 26), (Vec2 { 300, 874 }));
    EXPECT_EQ(TipGeometry::underIcon({ 1800, 0, 24, 28 }), (Vec2 { 1812, 30 }));
    // The default spot is at the top centre of the first screen, just under its panel.
    const std::vector<Screen> screens { rightMonitor, laptop };
    EXPECT_EQ(TipGeometry::defaultPoint(screens), (Vec2 { 2560, 6 }));
    EXPECT_EQ(TipGeometry::defaultPoint(std::vector<Screen> { laptop }), (Vec2 { 960, 34 }));
    EXPECT_EQ(TipGeometry::defaultPoint({}), (Vec2 {}));
}

TEST(TipGeometryTest, ScreenAtPrefersTheScreenHoldingThePoint)
{
    const std::vector<Screen> screens { laptop, rightMonitor, leftMonitor };
    EXPECT_EQ(TipGeometry::screenAt(screens, { 2000, 10 })->frame, rightMonitor.frame);
    EXPECT_EQ(TipGeometry::screenAt(screens, { -1, 200 })->frame, leftMonitor.frame);
    // The right edge belongs to the neighbour.
    EXPECT_EQ(TipGeometry::screenAt(screens, { 1920, 10 })->frame, rightMonitor.frame);
    EXPECT_EQ(TipGeometry::screenAt(screens, { -500, -500 })->frame, laptop.frame);
    EXPECT_FALSE(TipGeometry::screenAt({}, { 0, 0 }).has_value());
}

// A tip keeps off the program's open windows: it may neither stand over one nor point into one.
TEST(TipGeometryTest, ATipIsClearOnlyOfWindowsItNeitherCoversNorPointsInto)
{
    const Rect panel { 1040, 400, 400, 470 }; // the tray panel over a bottom tray
    const Rect bubble { 900, 300, 320, 110 };
    struct Case {
        Rect bubble;
        Vec2 point;
        bool clear;
    };
    for (const Case& each : {
             Case { { 100, 100, 320, 110 }, { 260, 220 }, true }, // far away
             Case { bubble, { 1060, 420 }, false }, // over the panel's top corner
             Case { { 600, 300, 320, 110 }, { 1100, 500 }, false }, // points into the panel
             Case { { 720, 300, 320, 100 }, { 1030, 399 }, true }, // edge to edge, pointing just outside
         }) {
        const Rect windows[] = { panel };
        EXPECT_EQ(TipGeometry::clearOfWindows(each.bubble, each.point, windows), each.clear)
            << each.bubble.x << "," << each.bubble.y;
    }
    EXPECT_TRUE(TipGeometry::clearOfWindows(bubble, { 1060, 420 }, {}));
}

} // namespace
} // namespace kelvara::app
