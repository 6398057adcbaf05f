/*
 * Checks the dock arithmetic with fixed numbers: the gap at the screen's bottom, whether a
 * measured rectangle is used, kept back or replaced by an estimate, the estimated size, and which
 * screen the dock is away from. Most tests share one screen whose bottom edge lies at 120 + 1080 =
 * 1200 in global coordinates, while results are expected in that screen's own. The magnifier
 * carries state from one measurement to the next, so tests make a new one unless that memory is
 * what they check.
 */
#include "Kelvara/Overlay/DockGeometry.hpp"
#include "Platform/Fakes/FakeDockSource.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kelvara::app {
namespace {

using Kind = DockReading::Kind;
using platform::DockPreferences;

// A second screen away from the origin, so that local and global coordinates differ.
const DockScreen screen { 2, { 1440, 120, 1920, 1080 }, 70 };
// Outside the shared screen and far from its docks, so the pointer does not count as near.
const Vec2 farAway { 0, 0 };

TEST(DockGeometry, BottomGapNeedsTwentyPointsAtTheBottomEdge)
{
    DockPreferences prefs;
    DockScreen s = screen;
    s.bottomReserved = 19;
    EXPECT_FALSE(DockGeometry::bottomDockGap(s, prefs));
    s.bottomReserved = 20;
    EXPECT_EQ(DockGeometry::bottomDockGap(s, prefs), 20.0);
    prefs.orientation = "left";
    EXPECT_FALSE(DockGeometry::bottomDockGap(s, prefs));
}

TEST(DockGeometry, MeasuredRectangleIsLocalAndReachesTheBottomEdge)
{
    DockMagnifier magnifier;
    // The dock spans 1128 to 1196, 4 short of the screen's bottom. The local top is 1128 - 120 =
    // 1008, and the expected height grows from 68 to 1080 - 1008 = 72 to close that space.
    const Rect dock { 1440 + 600, 120 + 1080 - 72, 700, 68 };
    const auto reading = DockGeometry::measuredDockRect(screen, dock, {}, farAway, 10, magnifier);
    ASSERT_EQ(reading.kind, Kind::rect);
    EXPECT_EQ(reading.rect, (WindowRect { dockWindowID, 600, 1008, 700, 72, true, true, true }));
}

TEST(DockGeometry, MeasurementAnswers)
{
    struct Case {
        const char* name;
        double reserved;
        std::optional<Rect> dock;
        const char* orientation;
        Kind expected;
    };
    // Its bottom is 1130 + 70 = 1200, the screen's edge, and its height equals the gap. The taller
    // and shorter cases move the top along with the height, so the bottom stays at 1200 and only
    // the height is put to the test.
    const Rect fits { 2040, 1130, 700, 70 };
    const Case cases[] = {
        { "no gap", 19, fits, "bottom", Kind::none },
        { "dock at the left edge", 70, fits, "left", Kind::none },
        { "no rectangle", 70, std::nullopt, "bottom", Kind::estimate },
        { "dock on another screen", 70, Rect { 100, 800, 700, 70 }, "bottom", Kind::none },
        { "7 pt taller than the gap", 70, Rect { 2040, 1123, 700, 77 }, "bottom", Kind::keep },
        { "7 pt shorter than the gap", 70, Rect { 2040, 1137, 700, 63 }, "bottom", Kind::keep },
        { "6 pt taller than the gap", 70, Rect { 2040, 1124, 700, 76 }, "bottom", Kind::rect },
        { "6 pt shorter than the gap", 70, Rect { 2040, 1136, 700, 64 }, "bottom", Kind::rect },
    };
    for (const auto& c : cases) {
        // A new one for each case, so that no earlier answer can influence the next.
        DockMagnifier magnifier;
        DockScreen s = screen;
        s.bottomReserved = c.reserved;
        DockPreferences prefs;
        prefs.orientation = c.orientation;
        EXPECT_EQ(DockGeometry::measuredDockRect(s, c.dock, prefs, farAway, 10, magnifier).kind, c.expected)
            << c.name;
    }
}

TEST(DockGeometry, ImplausibleRectanglesAreRefusedAndEstimated)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Both limits are tested from each side: a width of 20000 is refused and 19999 accepted, a
    // side of 20 is refused and 21 accepted.
    EXPECT_FALSE(DockGeometry::acceptedDockRect(Rect { 0, 0, 20000, 70 }));
    EXPECT_FALSE(DockGeometry::acceptedDockRect(Rect { 0, 0, 700, 20 }));
    EXPECT_FALSE(DockGeometry::acceptedDockRect(Rect { 0, 0, 20, 70 }));
    EXPECT_FALSE(DockGeometry::acceptedDockRect(Rect { 0, 0, inf, 70 }));
    EXPECT_TRUE(DockGeometry::acceptedDockRect(Rect { 0, 0, 19999, 21 }));

    platform::FakeDockSource source;
    source.reserved[2] = 70;
    source.docks[2] = Rect { 1440, 1130, 25000, 70 };
    const auto rect = DockGeometry::sourceDockRect(source, 2, 1);
    DockMagnifier magnifier;
    // The gap of 70 is there but the width of 25000 is not believable, so the answer is an
    // estimate, not none.
    EXPECT_EQ(DockGeometry::measuredDockRect(screen, rect, {}, farAway, 0, magnifier).kind, Kind::estimate);
}

TEST(DockGeometry, MagnifiedDockIsKeptWhileThePointerIsNearAndShortlyAfter)
{
    DockPreferences prefs;
    prefs.magnification = true;
    prefs.largeSize = 90;
    const Rect dock { 2040, 1130, 700, 70 };
    DockMagnifier magnifier;
    // 80 pt beside the dock, within max(gap, largesize) + 30 = 120 pt of the bottom edge.
    const Vec2 near { 2040 - 80, 1200 - 120 };
    // Starts the hold at 5.0. The next two calls move the pointer away and find the dock still
    // kept at 5.59 and measured again at 5.61, so the hold lasts about 0.6. They need this same
    // magnifier and this order.
    EXPECT_EQ(DockGeometry::measuredDockRect(screen, dock, prefs, near, 5.0, magnifier).kind, Kind::keep);
    EXPECT_EQ(DockGeometry::measuredDockRect(screen, dock, prefs, farAway, 5.59, magnifier).kind, Kind::keep);
    EXPECT_EQ(DockGeometry::measuredDockRect(screen, dock, prefs, farAway, 5.61, magnifier).kind, Kind::rect);
    const Vec2 tooHigh { 2100, 1200 - 121 };
    // One point above the reach of 120, and long after the hold has ended, so neither reason to
    // keep applies.
    EXPECT_EQ(DockGeometry::measuredDockRect(screen, dock, prefs, tooHigh, 9, magnifier).kind, Kind::rect);
    prefs.magnification = false;
    EXPECT_EQ(DockGeometry::measuredDockRect(screen, dock, prefs, near, 20, magnifier).kind, Kind::rect);
}

TEST(DockGeometry, EstimatedLength)
{
    DockPreferences prefs;
    // A tile of 48 points times 2.66.
    EXPECT_NEAR(DockGeometry::estimatedDockLength(prefs, {}), 127.68, 1e-9);

    prefs.staticOnly = true;
    prefs.tileSize = 50;
    EXPECT_NEAR(DockGeometry::estimatedDockLength(prefs, {}), 50 * 2.66, 1e-9);
    // Three names but two different ones: the length grows by one tile over the empty case, from
    // 133 to 183, and the repeated name adds nothing.
    EXPECT_NEAR(DockGeometry::estimatedDockLength(prefs, { "a", "b", "b" }), 50 * 3.66, 1e-9);

    DockPreferences full;
    full.persistentApps
        = { { "file-tile", "mail" }, { "small-spacer-tile", "" }, { "file-tile", "com.apple.finder" } };
    // Mail and the Finder are pinned already, so of the recent apps just notes adds a tile. In
    // all, 9.62 tiles of 48 points make 461.76.
    full.recentApps = { "mail", "notes", "com.apple.finder" };
    full.persistentOthersCount = 2;
    // persistent 1 + 1 + 0.5 + 1, extra {browser, notes}, others 3, dividers 2.
    EXPECT_NEAR(DockGeometry::estimatedDockLength(full, { "browser", "mail", "com.apple.finder" }),
        48 * (3.5 + 2 + 3 + 0.2 + 0.92), 1e-9);
    // Notes goes with the recent apps and mail is pinned, so no extra tile is left and one divider
    // falls away: 7.16 tiles, or 343.68.
    full.showRecents = false;
    EXPECT_NEAR(DockGeometry::estimatedDockLength(full, { "mail" }), 48 * (3.5 + 0 + 3 + 0.2 + 0.46), 1e-9);
}

TEST(DockGeometry, EstimatedRectangleSitsCentredAndStaysInsideNarrowScreens)
{
    auto rect = DockGeometry::estimatedDockRect(screen, {}, {});
    ASSERT_TRUE(rect);
    // Local to the screen: 896.16 from its left edge, without the 1440 of its place among the
    // screens.
    EXPECT_NEAR(rect->x, (1920 - 127.68) / 2, 1e-9);
    EXPECT_EQ(rect->y, 1080 - 70);
    EXPECT_EQ(rect->height, 70);

    const DockScreen narrow { 3, { 0, 0, 100, 300 }, 40 };
    rect = DockGeometry::estimatedDockRect(narrow, {}, {});
    ASSERT_TRUE(rect);
    // The estimate of 127.68 does not fit into 100, so the width is cut to 92, which leaves 4 at
    // either side.
    EXPECT_EQ(rect->x, 4);
    EXPECT_EQ(rect->width, 92);

    const DockScreen noGap { 3, { 0, 0, 100, 300 }, 0 };
    EXPECT_FALSE(DockGeometry::estimatedDockRect(noGap, {}, {}));
}

TEST(DockGeometry, DockAwayFrom)
{
    const DockScreen left { 1, { 0, 0, 1440, 900 }, 0 };
    const std::vector<DockScreen> screens = { left, screen };
    const Rect onRight { 2040, 1130, 700, 70 };
    DockPreferences prefs;
    // Without a rectangle the dock is not taken to be elsewhere; the same holds below for a
    // rectangle that lies on neither screen.
    EXPECT_FALSE(DockGeometry::dockAwayFrom(screen, screens, std::nullopt, prefs));
    EXPECT_FALSE(DockGeometry::dockAwayFrom(screen, screens, onRight, prefs));
    EXPECT_TRUE(DockGeometry::dockAwayFrom(left, screens, onRight, prefs));
    EXPECT_FALSE(DockGeometry::dockAwayFrom(left, screens, Rect { 5000, 5000, 100, 70 }, prefs));
    prefs.autohide = true;
    // With autohide the dock counts as away even from the screen its rectangle is on.
    EXPECT_TRUE(DockGeometry::dockAwayFrom(screen, screens, onRight, prefs));
    // Cleared so that the next answer comes from the orientation and not from autohide.
    prefs = {};
    prefs.orientation = "right";
    EXPECT_TRUE(DockGeometry::dockAwayFrom(screen, screens, std::nullopt, prefs));
}

TEST(DockGeometry, SourceAnswersAreScaledToPoints)
{
    platform::FakeDockSource source;
    source.reserved[2] = 140;
    source.docks[2] = Rect { 4080, 2260, 1400, 140 };
    const DockScreen scaled = DockGeometry::dockScreen(source, 2, screen.bounds, 2);
    // The source answers in pixels, two to a point here, so 140 becomes 70; the bounds passed in
    // are in points already.
    EXPECT_EQ(scaled.bottomReserved, 70);
    const auto rect = DockGeometry::sourceDockRect(source, 2, 2);
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (Rect { 2040, 1130, 700, 70 }));
    // The source was given no dock for display 9, so there is no rectangle to scale.
    EXPECT_FALSE(DockGeometry::sourceDockRect(source, 9, 2));
}

} // namespace
} // namespace kelvara::app
