/*
 * Checks the rules that tell desktop widgets from other windows: whether the system shows them,
 * whether a window looks like one, where its visible body lies and which ones are still on screen.
 * Each rule is a function of its arguments alone, so the tests are tables of inputs and results.
 */
#include "Engine/Rules/DesktopWidgets.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace widgets = kelvara::DesktopWidgets;
using kelvara::Rect;

TEST(DesktopWidgets, WidgetsShownFollowsTheFlagInCharge)
{
    struct Case {
        bool standardHide, stageManager, stageManagerHide, shown;
    };
    // With Stage Manager on, only its own hide flag counts; with it off, only the standard one.
    // The flag not in charge is set in some rows to show that it changes nothing.
    const Case cases[] = {
        { false, false, false, true },
        { true, false, false, false },
        { true, false, true, false },
        { false, false, true, true },
        { true, true, false, true },
        { false, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standardHide << c.stageManager << c.stageManagerHide);
        EXPECT_EQ(widgets::widgetsShown(c.standardHide, c.stageManager, c.stageManagerHide), c.shown);
    }
}

TEST(DesktopWidgets, LooksLikeWidgetByLevelAndSize)
{
    struct Case {
        int level;
        double width, height;
        bool widget;
    };
    // The level must be exactly 22, and both sides must lie between 120 and 1000, limits included.
    const Case cases[] = {
        { 22, 120, 120, true },
        { 22, 1000, 1000, true },
        { 22, 119, 300, false },
        { 22, 300, 1001, false },
        { 21, 300, 300, false },
        { 23, 300, 300, false },
        { 0, 300, 300, false },
        { 22, 1001, 120, false },
        { 22, 300, 119.5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.width << "x" << c.height);
        EXPECT_EQ(widgets::looksLikeWidget(c.level, c.width, c.height), c.widget);
    }
}

TEST(DesktopWidgets, BodyLiesInsideTheWindowAndNeverTurnsNegative)
{
    // 17 pt go from the left and right and 5 from the top and bottom: 170 - 34 = 136 and 170 - 10
    // = 160. The second window would come out at -4 by -2, so both sizes stop at 0 while the
    // origin still moves in.
    EXPECT_EQ(widgets::widgetBody({ 100, 200, 170, 170 }), (Rect { 117, 205, 136, 160 }));
    EXPECT_EQ(widgets::widgetBody({ -50, 10, 30, 8 }), (Rect { -33, 15, 0, 0 }));
}

TEST(DesktopWidgets, LiveIDsAreTheOnScreenOnesWhateverTheirRest)
{
    using Reading = widgets::WidgetLiveness::Reading;
    // Window 5 is listed twice and must appear once; 9 has its last flag set but is not on screen,
    // so it drops out.
    const std::vector<Reading> readings = { { 5, true, false }, { 3, true, true }, { 9, false, true },
        { 5, true, true }, { 4, false, false } };
    EXPECT_EQ(widgets::WidgetLiveness::liveIDs(readings), (std::set<std::uint32_t> { 3, 5 }));
    EXPECT_TRUE(widgets::WidgetLiveness::liveIDs(std::vector<Reading> { { 1, false, true } }).empty());
}
