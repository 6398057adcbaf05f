/*
 * Checks how a full-screen display is recognised, by window geometry and by what the system
 * reports. coverage judges window frames alone; FullScreenSpaces::make turns the system's space
 * entries into one answer per display plus an optional shared one. isFullScreen then joins the
 * two, taking the geometry as its measured argument. A display's own entry outranks the geometry,
 * which counts only where that entry is missing.
 */
#include "Engine/Rules/FullScreen.hpp"

#include <gtest/gtest.h>

#include <vector>

using kelvara::FullScreenSpaces;
using kelvara::Rect;
using Window = kelvara::FullScreenLayout::Window;
using kelvara::FullScreenLayout::coverage;

namespace {

const Rect display { 0, 0, 1440, 900 };
// A second display right of the first and lower, so that no coordinate starts at the origin.
const Rect secondDisplay { 1440, 200, 1920, 1080 };

Rect shifted(const Rect& r, const Rect& on)
{
    return { r.x + on.x, r.y + on.y, r.width, r.height };
}

} // namespace

TEST(FullScreenLayout, CoverageOfWindowArrangements)
{
    struct Case {
        const char* name;
        std::vector<Window> windows; // relative to the display's origin
        double topSlack;
        bool expected;
    };
    // Windows of one process with the same left and right edges form a column, which must run from
    // the top, less the slack, to within 1 pt of the bottom with gaps of at most 4 pt. Columns may
    // leave 12 pt at either side and between them: 715 to 725 passes, 714 to 727 does not. Two
    // processes may share the display, but any third window owner on it spoils the result, however
    // small its window.
    const std::vector<Case> cases = {
        { "one window filling the display", { { { 0, 0, 1440, 900 }, 1 } }, 0, true },
        { "one window filling the display, large slack", { { { 0, 0, 1440, 900 }, 1 } }, 50, true },
        { "below a 37-pt band, slack 50", { { { 0, 37, 1440, 863 }, 1 } }, 50, true },
        { "below a 37-pt band, slack 1", { { { 0, 37, 1440, 863 }, 1 } }, 1, false },
        { "stacked with a 4-pt gap", { { { 0, 0, 1440, 400 }, 1 }, { { 0, 404, 1440, 496 }, 1 } }, 1, true },
        { "stacked with a 5-pt gap", { { { 0, 0, 1440, 400 }, 1 }, { { 0, 405, 1440, 495 }, 1 } }, 1, false },
        { "stacked, given bottom first", { { { 0, 450, 1440, 450 }, 1 }, { { 0, 0, 1440, 452 }, 1 } }, 1,
            true },
        { "a small window inside a full one of the same column",
            { { { 0, 0, 1440, 900 }, 1 }, { { 0, 100, 1440, 200 }, 1 } }, 1, true },
        { "stacked windows of two processes are two short columns",
            { { { 0, 0, 1440, 450 }, 1 }, { { 0, 450, 1440, 450 }, 2 } }, 1, false },
        { "split view with a 10-pt divider", { { { 0, 0, 715, 900 }, 1 }, { { 725, 0, 715, 900 }, 2 } }, 1,
            true },
        { "split view with a 13-pt divider", { { { 0, 0, 714, 900 }, 1 }, { { 727, 0, 713, 900 }, 2 } }, 1,
            false },
        { "three processes side by side",
            { { { 0, 0, 480, 900 }, 1 }, { { 480, 0, 480, 900 }, 2 }, { { 960, 0, 480, 900 }, 3 } }, 1,
            false },
        { "a small window of a third process",
            { { { 0, 0, 720, 900 }, 1 }, { { 720, 0, 720, 900 }, 2 }, { { 100, 100, 200, 150 }, 3 } }, 1,
            false },
        { "a small window of the full-screen process",
            { { { 0, 0, 1440, 900 }, 1 }, { { 100, 100, 200, 150 }, 1 } }, 1, true },
        { "a window elsewhere does not count", { { { 0, 0, 1440, 900 }, 1 }, { { 3000, 100, 200, 150 }, 3 } },
            1, true },
        { "2 pt past the left edge, alone", { { { -2, 0, 1442, 900 }, 1 } }, 1, false },
        { "2 pt past the left edge blocks another process",
            { { { 0, 0, 1440, 900 }, 1 }, { { -2, 300, 300, 300 }, 2 } }, 1, false },
        { "1 pt past both edges", { { { -1, 0, 1442, 900 }, 1 } }, 1, true },
        { "first column 12 pt in from the left", { { { 12, 0, 1428, 900 }, 1 } }, 1, true },
        { "first column 13 pt in from the left", { { { 13, 0, 1427, 900 }, 1 } }, 1, false },
        { "ending 12 pt short of the right", { { { 0, 0, 1428, 900 }, 1 } }, 1, true },
        { "ending 13 pt short of the right", { { { 0, 0, 1427, 900 }, 1 } }, 1, false },
        { "1 pt short of the bottom", { { { 0, 0, 1440, 899 }, 1 } }, 1, true },
        { "2 pt short of the bottom", { { { 0, 0, 1440, 898 }, 1 } }, 1, false },
        { "no windows", {}, 50, false },
        { "an empty window", { { { 0, 0, 1440, 0 }, 1 } }, 50, false },
    };
    for (const Case& c : cases) {
        for (const Rect& on : { display, secondDisplay }) {
            // Only the origin comes from the second display; the size stays 1440 by 900, since the
            // cases are written for that size.
            const Rect screen { on.x, on.y, display.width, display.height };
            std::vector<Window> windows;
            for (const Window& window : c.windows)
                windows.push_back({ shifted(window.frame, screen), window.pid });
            SCOPED_TRACE(testing::Message() << c.name << " at " << screen.x << "," << screen.y);
            EXPECT_EQ(coverage(windows, screen, c.topSlack), c.expected);
        }
    }
}

TEST(FullScreenLayout, ColumnsKeepTheFrameOfTheWindowThatStartedThem)
{
    // The second window lines up with the first within 1 pt, the third only with the second.
    const std::vector<Window> windows
        = { { { 0, 0, 1440, 300 }, 1 }, { { 1, 300, 1440, 300 }, 1 }, { { 2, 600, 1438, 300 }, 1 } };
    // The third window's left edge is 2 pt from the first's, so it starts a column of its own, and
    // neither column fills the height. If the column took over the second window's edges, 1 and
    // 1441, the third would fit and the result would be true.
    EXPECT_FALSE(coverage(windows, display, 1));
}

TEST(FullScreenSpaces, MatchesDisplaysIgnoringCaseAndKeepsTheLastEntry)
{
    const std::vector<FullScreenSpaces::Display> displays = { { 1, "AB12-CD" }, { 2, "ef34" } };
    // EF34 comes twice and the later 0 replaces the 4, so display 2 ends as false. Main belongs to
    // no display here and becomes the shared answer, while the unknown key is dropped.
    const std::vector<FullScreenSpaces::Space> spaces
        = { { "ab12-cd", 4 }, { "EF34", 4 }, { "ef34", 0 }, { "Main", 4 }, { "unknown", 4 } };
    const auto result = FullScreenSpaces::make(spaces, displays);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->byDisplay, (std::map<std::uint32_t, bool> { { 1, true }, { 2, false } }));
    EXPECT_EQ(result->shared, true);
}

TEST(FullScreenSpaces, MainIsSharedOnlyWhenNoDisplayHasThatKeyAndOnlyWrittenExactly)
{
    const std::vector<FullScreenSpaces::Display> displays = { { 7, "main" } };
    // The key Main matches this display's name when case is ignored, so the entry is the display's
    // own and nothing is left to share.
    const auto own = FullScreenSpaces::make(std::vector<FullScreenSpaces::Space> { { "Main", 4 } }, displays);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->byDisplay.at(7), true);
    EXPECT_FALSE(own->shared.has_value());

    // Unlike display names, the shared key is matched with its case, so MAIN is dropped. The
    // result still exists, only without content.
    const auto lower = FullScreenSpaces::make(std::vector<FullScreenSpaces::Space> { { "MAIN", 4 } }, {});
    ASSERT_TRUE(lower);
    EXPECT_FALSE(lower->shared.has_value());

    // No entries at all give no result, which differs from entries of which none could be used.
    EXPECT_FALSE(FullScreenSpaces::make({}, displays).has_value());
}

TEST(FullScreenSpaces, IsFullScreenCombinesTheSystemWithTheGeometry)
{
    struct Case {
        std::map<std::uint32_t, bool> byDisplay;
        std::optional<bool> shared;
        bool measured, forced, expected;
    };
    const Case cases[] = {
        // The display's own entry: forced or the entry; the geometry does not matter.
        { { { 1, true } }, std::nullopt, false, false, true },
        { { { 1, false } }, std::nullopt, true, false, false },
        { { { 1, false } }, true, true, true, true },
        // No entry, nothing shared: the geometry alone, forced ignored.
        { {}, std::nullopt, true, false, true },
        { {}, std::nullopt, false, true, false },
        // No entry, a shared workspace: forced, or shared and measured.
        { {}, true, true, false, true },
        { {}, true, false, false, false },
        { {}, false, true, false, false },
        { {}, false, false, true, true },
        { { { 2, true } }, std::nullopt, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "measured " << c.measured << ", forced " << c.forced);
        FullScreenSpaces spaces { c.byDisplay, c.shared };
        // The question is always about display 1, so the last case's entry for display 2 must not
        // answer it. In the third case the display's own false beats a shared true with matching
        // geometry, and only forced turns the result to true.
        EXPECT_EQ(spaces.isFullScreen(1, c.measured, c.forced), c.expected);
    }
}
