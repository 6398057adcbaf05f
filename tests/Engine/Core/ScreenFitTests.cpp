/*
 * Checks that keptOnScreen moves a box's centre, one axis at a time, into the range where the box
 * and its margin still fit, and falls back to the screen's middle where they cannot.
 */
#include "Engine/Core/ScreenFit.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kelvara {
namespace {

// A 100 × 30 caption on a 1366 × 768 screen, 6 points from the edges.
TEST(ScreenFit, ACaptionMovesInJustFarEnoughToLieWhollyOnTheScreen)
{
    struct Case {
        const char* where;
        Vec2 centre;
        Vec2 kept;
    };
    // The centre may lie from 6 + 50 = 56 to 1366 - 56 = 1310 across and from 6 + 15 = 21 to 768 -
    // 21 = 747 down.
    const Case cases[] = {
        { "inside stays", { 400, 300 }, { 400, 300 } },
        { "past the left edge", { 43, 700 }, { 56, 700 } }, // the slingshot at the left edge
        { "past the right edge", { 1350, 300 }, { 1310, 300 } },
        { "above the top", { 400, -20 }, { 400, 21 } },
        { "below the bottom", { 400, 760 }, { 400, 747 } },
        { "in a corner", { -50, 900 }, { 56, 747 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Vec2 kept = keptOnScreen(c.centre, 100, 30, 1366, 768, 6);
        EXPECT_DOUBLE_EQ(kept.x, c.kept.x);
        EXPECT_DOUBLE_EQ(kept.y, c.kept.y);
    }
}

TEST(ScreenFit, ABoxWiderThanTheScreenIsCentredOnIt)
{
    const Vec2 kept = keptOnScreen({ 10, 10 }, 2000, 30, 1366, 768, 6);
    EXPECT_DOUBLE_EQ(kept.x, 683);
    EXPECT_DOUBLE_EQ(kept.y, 21);
    // Without a usable screen size the result must still be a number: a width of 0 has its middle
    // at 0.
    const Vec2 noScreen = keptOnScreen({ 10, 10 }, 100, 30, 0, std::numeric_limits<double>::quiet_NaN(), 6);
    EXPECT_DOUBLE_EQ(noScreen.x, 0);
}

} // namespace
} // namespace kelvara
