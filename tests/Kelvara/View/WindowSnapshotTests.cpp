/*
 * Feeds hand-made desktop readings through the snapshot code and checks which windows are tracked,
 * which give content rectangles and which displays count as filled. Most tests change the
 * fixture's reading or inputs and then call take(), which works from both as they are at that
 * moment. The later ones call the static rules directly with their own lists. Counting callbacks
 * stand in for the costly questions, so the tests also fix how often and in what order these are
 * asked.
 */
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/ProcessName.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>

namespace kelvara::app {
namespace {

using platform::DesktopReading;
using platform::DesktopWindow;
using platform::Monitor;

// The two ids only have to differ: windows of the own process follow other rules than those of the
// rest.
constexpr std::int32_t ownPid = 4242;
constexpr std::int32_t otherPid = 77;

// The defaults make an ordinary window of another program on layer 0, so a test names only what it
// departs from.
DesktopWindow window(std::uint32_t id, Rect frame, int layer = 0, std::int32_t pid = otherPid)
{
    DesktopWindow w;
    w.id = id;
    w.frame = frame;
    w.layer = layer;
    w.ownerPid = pid;
    return w;
}

// The second monitor stands to the right of the first and starts 120 lower, so a mix-up of local
// and global coordinates shows. Googletest makes a new fixture per test, so changed inputs do not
// leak.
class WindowSnapshotTest : public ::testing::Test {
protected:
    DesktopReading reading;
    SnapshotInputs inputs;

    void SetUp() override
    {
        reading.monitors
            = { Monitor { 1, "A", { 0, 0, 1440, 900 } }, Monitor { 2, "B", { 1440, 120, 1920, 1080 } } };
        inputs.ownPid = ownPid;
    }

    WindowSnapshot take() const { return WindowSnapshot::take(reading, inputs); }

    static bool tracked(const WindowSnapshot& snapshot, std::uint32_t id)
    {
        for (const auto& w : snapshot.windows)
            if (w.id == id)
                return true;
        return false;
    }
};

TEST_F(WindowSnapshotTest, SizeThresholdsPerLayer)
{
    // Tracking and masking are separate answers: a window may be too small to track and still give
    // a content rectangle, or be tracked without giving one.
    struct Case {
        int layer;
        double width, height;
        bool trackedExpected;
        bool masksExpected;
    };
    // The rows sit on both sides of the limits. Layer 0 needs 120 by 60, so 119 wide or 59 high
    // fails, though both still mask. Layer 3 accepts 20 by 20 but masks only at the larger size
    // here. Layer 20 needs a height of 60, and the row for layer 25 is tracked without masking.
    const Case cases[] = {
        { 0, 119, 200, false, true },
        { 0, 120, 60, true, true },
        { 0, 120, 59, false, true },
        { 3, 20, 20, true, false },
        { 3, 19, 40, false, false },
        { 3, 300, 200, true, true },
        { 20, 20, 60, true, false },
        { 20, 20, 59, false, false },
        { 25, 400, 80, true, false },
    };
    for (const auto& c : cases) {
        reading.windows = { window(9, { 100, 100, c.width, c.height }, c.layer) };
        const auto snapshot = take();
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " " << c.width << "x" << c.height);
        EXPECT_EQ(tracked(snapshot, 9), c.trackedExpected);
        EXPECT_EQ(snapshot.contentRects.size(), c.masksExpected ? 1u : 0u);
        // The guard also protects the index, as the list is empty when the window is not tracked.
        if (c.trackedExpected) {
            EXPECT_EQ(snapshot.windows[0].holdsSnow, c.layer == 0);
        }
    }
}

TEST_F(WindowSnapshotTest, NearlyTransparentWindowsAreSkipped)
{
    // The limit lies between 0.05, which is still skipped, and 0.06. A window without a known
    // alpha counts as visible. Skipping removes it from both the tracked windows and the content
    // rectangles.
    const std::optional<double> alphas[] = { 0.0, 0.05, 0.06, std::nullopt };
    const bool expected[] = { false, false, true, true };
    for (std::size_t i = 0; i < 4; ++i) {
        auto w = window(5, { 10, 10, 400, 300 });
        w.alpha = alphas[i];
        reading.windows = { w };
        const auto snapshot = take();
        EXPECT_EQ(tracked(snapshot, 5), expected[i]) << "case " << i;
        EXPECT_EQ(snapshot.contentRects.size(), expected[i] ? 1u : 0u) << "case " << i;
    }
}

TEST_F(WindowSnapshotTest, OwnWindowsAreTrackedOnlyAsTheirRulesSay)
{
    reading.windows = { window(1, { 0, 0, 400, 300 }, 0, ownPid), window(2, { 0, 0, 400, 300 }, 3, ownPid),
        window(3, { 100, 100, 400, 300 }, 0, ownPid), window(4, { 100, 100, 400, 300 }, 25, ownPid) };
    // Window 3 shrinks by 14 on each side: its origin moves from 100 to 114, its width goes from
    // 400 to 372 and its height from 300 to 272. It also moves to layer 1 and holds no snow.
    // Window 1 has no inset and stays a normal snow window, while the own windows on layers 3 and
    // 25 drop out.
    inputs.insets = { { 3, 14.0 } };
    const auto snapshot = take();
    ASSERT_EQ(snapshot.windows.size(), 2u);
    EXPECT_EQ(snapshot.windows[0].id, 1u);
    EXPECT_TRUE(snapshot.windows[0].holdsSnow);
    const TrackedWindow& inset = snapshot.windows[1];
    EXPECT_EQ(inset.id, 3u);
    EXPECT_EQ(inset.layer, 1);
    EXPECT_FALSE(inset.holdsSnow);
    EXPECT_EQ(inset.frame, (Rect { 114, 114, 372, 272 }));
}

TEST_F(WindowSnapshotTest, InsetLargerThanTheWindowCollapsesIt)
{
    reading.windows = { window(3, { 100, 100, 20, 400 }, 0, ownPid) };
    // Two insets of 14 take 28 from a width of 20, which leaves less than nothing. The window must
    // vanish, not come back with a negative size.
    inputs.insets = { { 3, 14.0 } };
    const auto snapshot = take();
    EXPECT_TRUE(snapshot.windows.empty());
    ASSERT_TRUE(snapshot.contentRects.empty());
}

TEST_F(WindowSnapshotTest, SkippedLayersAndScreenCaptureHelpers)
{
    int asked = 0;
    // The counter shows two savings: the answer for a process is reused for its second window, and
    // the windows on skipped layers are dropped before their process is asked about at all.
    inputs.isScreenCapture = [&](std::int32_t pid) {
        ++asked;
        return pid == 900;
    };
    reading.windows = { window(1, { 0, 0, 400, 300 }, WindowSnapshotRules::layerSkipped),
        window(2, { 0, 0, 400, 300 }, WindowSnapshotRules::cursorLayer),
        window(3, { 0, 0, 400, 300 }, 0, 900), window(4, { 0, 0, 400, 300 }, 3, 900),
        window(5, { 0, 0, 400, 300 }, 0, 901), window(6, { 0, 0, 400, 300 }, 0, 901) };
    const auto snapshot = take();
    ASSERT_EQ(snapshot.windows.size(), 2u);
    EXPECT_EQ(snapshot.windows[0].id, 5u);
    EXPECT_EQ(asked, 2); // once per process
}

TEST_F(WindowSnapshotTest, DockLayerCoveringADisplayMarksItAndIsNotTracked)
{
    // The first window misses the second display's edges by up to one point and still counts as
    // covering it. The second fills the other display on layer 25, which neither marks a dock nor
    // gets it tracked.
    reading.windows = { window(1, { 1440.5, 120.5, 1919, 1079 }, 20), window(2, { 0, 0, 1440, 900 }, 25),
        window(3, { 0, 0, 1440, 900 }, 0) };
    int coverageCalls = 0;
    inputs.coverage = [&](const std::vector<CoverageWindow>&, const Rect& display, double) {
        ++coverageCalls;
        EXPECT_NE(display.x, 1440); // the dock's display gets no full-screen test
        return false;
    };
    const auto snapshot = take();
    EXPECT_EQ(snapshot.dockDisplays, (std::vector<std::uint32_t> { 2 }));
    ASSERT_EQ(snapshot.windows.size(), 1u);
    EXPECT_EQ(snapshot.windows[0].id, 3u);
    // One call is left: the display without a dock is asked about once, and the false answer ends
    // its test.
    EXPECT_EQ(coverageCalls, 1);
}

TEST_F(WindowSnapshotTest, DisplaySizedFloatingWindowIsNeverTracked)
{
    // Size alone decides here, not position: 1439 by 899 is within a point of the first display's
    // 1440 by 900 even though the window lies far away from it. At 1400 wide the other one is an
    // ordinary floating window.
    reading.windows = { window(1, { 5000, 5000, 1439, 899 }, 5), window(2, { 0, 0, 1400, 899 }, 5) };
    const auto snapshot = take();
    ASSERT_EQ(snapshot.windows.size(), 1u);
    EXPECT_EQ(snapshot.windows[0].id, 2u);
}

TEST_F(WindowSnapshotTest, OnlySixteenDisplaysTakePart)
{
    reading.monitors.clear();
    reading.windows.clear();
    for (std::uint32_t i = 0; i < 17; ++i) {
        // The last display is smaller than the others on purpose. Were it also 1000 by 800, its
        // window would be as large as a display that does take part and would be dropped for its
        // size.
        const Rect bounds = i < 16 ? Rect { i * 1000.0, 0, 1000, 800 } : Rect { 16000, 0, 500, 400 };
        reading.monitors.push_back({ i + 1, "M", bounds });
        reading.windows.push_back(window(100 + i, bounds, 20));
    }
    const auto snapshot = take();
    EXPECT_EQ(snapshot.dockDisplays.size(), 16u);
    // The 17th display's dock is just a tall window now.
    ASSERT_EQ(snapshot.windows.size(), 1u);
    EXPECT_EQ(snapshot.windows[0].id, 116u);
}

TEST_F(WindowSnapshotTest, FullScreenTestsSeeOtherAppsSnowWindowsAndTolerances)
{
    reading.windows = { window(1, { 0, 0, 1440, 900 }, 0), window(2, { 0, 0, 1440, 900 }, 0, ownPid),
        window(3, { 0, 0, 300, 200 }, 3) };
    std::vector<double> tolerances;
    // The callback gets just the other program's layer 0 window; the own window and the floating
    // one are filtered out before.
    inputs.coverage = [&](const std::vector<CoverageWindow>& windows, const Rect& display, double tolerance) {
        tolerances.push_back(tolerance);
        EXPECT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].pid, otherPid);
        return display.x == 0 && tolerance >= 50; // fills it, but not from the very top
    };
    const auto snapshot = take();
    EXPECT_EQ(snapshot.fullScreenDisplays, (std::vector<std::uint32_t> { 1 }));
    EXPECT_TRUE(snapshot.coveringDisplays.empty());
    // A display is asked with the loose tolerance of 50 first and with 1 only if that succeeded.
    // The first display gives yes and then no, the second no at once, hence 50, 1, 50.
    EXPECT_EQ(tolerances, (std::vector<double> { 50, 1, 50 }));
}

TEST_F(WindowSnapshotTest, CoveringDisplaysAreAlwaysFullScreenDisplays)
{
    reading.windows = { window(1, { 0, 0, 1440, 900 }, 0) };
    inputs.coverage
        = [](const std::vector<CoverageWindow>&, const Rect&, double tolerance) { return tolerance <= 1; };
    const auto snapshot = take();
    EXPECT_TRUE(snapshot.fullScreenDisplays.empty());
    EXPECT_TRUE(snapshot.coveringDisplays.empty());
}

TEST_F(WindowSnapshotTest, DesktopRulesDecideFullScreenByDefault)
{
    // Fills the second display (away from the origin) but starts 30 pt below its top.
    reading.windows = { window(1, { 1440, 150, 1920, 1050 }), window(2, { 0, 0, 1440, 900 }, 0, ownPid) };
    auto snapshot = take();
    EXPECT_EQ(snapshot.fullScreenDisplays, (std::vector<std::uint32_t> { 2 }));
    EXPECT_TRUE(snapshot.coveringDisplays.empty());

    reading.windows = { window(1, { 1440, 120, 1920, 1080 }) };
    snapshot = take();
    EXPECT_EQ(snapshot.fullScreenDisplays, (std::vector<std::uint32_t> { 2 }));
    EXPECT_EQ(snapshot.coveringDisplays, (std::vector<std::uint32_t> { 2 }));

    // An empty coverage function is allowed and means that no display is found full-screen.
    inputs.coverage = nullptr;
    EXPECT_TRUE(take().fullScreenDisplays.empty());
}

TEST_F(WindowSnapshotTest, PixelsBecomePointsAndOutsideValuesAreClamped)
{
    inputs.scale = 2;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At scale 2 the first window becomes 120 by 60, just the smallest tracked size on layer 0.
    // The second mixes NaN with huge values and must still come through as a tracked window with
    // usable numbers.
    reading.windows = { window(1, { 200, 400, 240, 120 }), window(2, { nan, 1e12, 1e9, 400 }) };
    const auto snapshot = take();
    ASSERT_EQ(snapshot.windows.size(), 2u);
    EXPECT_EQ(snapshot.windows[0].frame, (Rect { 100, 200, 120, 60 }));
    const Rect& wild = snapshot.windows[1].frame;
    // Only finiteness and the bound are fixed here, not which number a NaN turns into.
    for (double v : { wild.x, wild.y, wild.width, wild.height }) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::abs(v), 32768);
    }
}

TEST_F(WindowSnapshotTest, SpacesAreCopiedOnlyWhenAsked)
{
    // Three states must stay apart: not asked, asked and answered, and asked without an answer. In
    // the first the map is ignored even though the reading holds one.
    reading.fullScreenByMonitor = std::map<std::uint32_t, bool> { { 1, true }, { 2, false } };
    reading.workspacesAsked = false;
    auto snapshot = take();
    EXPECT_FALSE(snapshot.spacesAsked);
    EXPECT_FALSE(snapshot.spaces);

    reading.workspacesAsked = true;
    snapshot = take();
    EXPECT_TRUE(snapshot.spacesAsked);
    ASSERT_TRUE(snapshot.spaces);
    EXPECT_TRUE(snapshot.spaces->at(1));

    reading.fullScreenByMonitor.reset(); // asked, but unanswered
    snapshot = take();
    EXPECT_TRUE(snapshot.spacesAsked);
    EXPECT_FALSE(snapshot.spaces);
}

TEST(WindowsFillingDisplays, CountsOutsideOneToEightGiveNothingWithoutAsking)
{
    const std::vector<ActiveDisplay> displays = { { 1, { 0, 0, 1000, 800 } }, { 2, { 1000, 0, 1000, 800 } } };
    // The first window runs from x = 500 to 1500 and so lies half on each display, which meet at
    // 1000.
    const std::vector<TrackedWindow> windows
        = { { 1, { 500, 0, 1000, 800 }, true, 0, 7 }, { 2, { 0, 0, 10, 10 }, true, 0, 7 } };
    int calls = 0;
    // It says yes to everything, so an empty result below can come only from the number of ids,
    // none or nine.
    CoverageTest coverage = [&](const std::vector<CoverageWindow>&, const Rect&, double) {
        ++calls;
        return true;
    };
    EXPECT_TRUE(WindowSnapshotRules::windowsFillingDisplays({}, windows, displays, coverage).empty());
    EXPECT_TRUE(WindowSnapshotRules::windowsFillingDisplays(
        { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, windows, displays, coverage)
                    .empty());
    EXPECT_EQ(calls, 0);
    // A window meeting two filled displays is listed for each; an unknown id is left out.
    EXPECT_EQ(WindowSnapshotRules::windowsFillingDisplays({ 1, 99 }, windows, displays, coverage),
        (std::vector<std::uint32_t> { 1, 1 }));
}

TEST(ReadWidgets, SettingsAndShapes)
{
    const std::vector<ActiveDisplay> displays = { { 1, { 0, 0, 1440, 900 } } };
    constexpr int desktopLayer = -1000;
    // A widget on this layer is at rest. Its frame is trimmed by 17 at the left and right and 5 at
    // the top and bottom: 150 by 150 at (100, 200) becomes 116 by 140 at (117, 205).
    WindowSnapshotRules::WidgetCandidate resting { window(10, { 100, 200, 150, 150 }, desktopLayer + 22),
        true };
    WindowSnapshotRules::WidgetCandidate lifted { window(11, { 300, 300, 200, 200 }, 3), true };
    WindowSnapshotRules::WidgetCandidate unknownLifted { window(12, { 300, 300, 200, 200 }, 3), true };
    WindowSnapshotRules::WidgetCandidate tooBig { window(13, { 0, 0, 1001, 200 }, desktopLayer + 22), false };
    WindowSnapshotRules::WidgetCandidate own { window(14, { 0, 0, 200, 200 }, desktopLayer + 22, ownPid),
        false };
    const std::vector all = { resting, lifted, unknownLifted, tooBig, own };

    // The two lifted candidates differ only in their id. The one in the given set, 11, is kept and
    // reported as not at rest; 12 is left out.
    const auto widgets = WindowSnapshotRules::readWidgets(all, {}, ownPid, { 11 }, desktopLayer, displays);
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0].window.frame, (Rect { 117, 205, 116, 140 }));
    EXPECT_TRUE(widgets[0].window.holdsSnow);
    EXPECT_TRUE(widgets[0].window.isWidget);
    EXPECT_TRUE(widgets[0].atRest);
    EXPECT_EQ(widgets[1].window.id, 11u);
    EXPECT_FALSE(widgets[1].atRest);

    WindowSnapshotRules::WidgetSettings hidden;
    hidden.stageManagerOn = false;
    hidden.hideInStandard = true;
    EXPECT_TRUE(
        WindowSnapshotRules::readWidgets(all, hidden, ownPid, { 11 }, desktopLayer, displays).empty());
    hidden.stageManagerOn = true; // shown under Stage Manager unless hidden there
    EXPECT_EQ(
        WindowSnapshotRules::readWidgets(all, hidden, ownPid, { 11 }, desktopLayer, displays).size(), 2u);
}

TEST(ScreenCaptureByName, EmptyListNeverLooksUpNames)
{
    int lookups = 0;
    // Counts by reference, so lookups made later through the returned functions are seen too.
    auto nameOf = [&](std::int32_t pid) {
        ++lookups;
        return pid == 5 ? std::string("recorder") : std::string("editor");
    };
    auto none = WindowSnapshotRules::screenCaptureByName({}, nameOf);
    EXPECT_FALSE(none(5));
    EXPECT_EQ(lookups, 0);
    auto listed = WindowSnapshotRules::screenCaptureByName({ "recorder" }, nameOf);
    EXPECT_TRUE(listed(5));
    EXPECT_FALSE(listed(6));
    EXPECT_FALSE(listed(0));
    // Only 5 and 6 were looked up; process id 0 is turned down before its name is asked for.
    EXPECT_EQ(lookups, 2);
}

TEST(ProcessName, NamesRunningProcessesOnly)
{
    // Expects the test program itself to be called app_tests, so renaming that executable means
    // changing this line.
    EXPECT_EQ(platform::processName(static_cast<std::int32_t>(::getpid())), "app_tests");
    EXPECT_EQ(platform::processName(0), "");
    EXPECT_EQ(platform::processName(-5), "");
    // The largest 32-bit id stands for a process that does not exist. Like zero and negative ids
    // it gives an empty name, not an error.
    EXPECT_EQ(platform::processName(0x7FFFFFFF), "");
}

} // namespace
} // namespace kelvara::app
