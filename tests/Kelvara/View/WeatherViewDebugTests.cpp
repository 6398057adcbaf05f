// A weather view's debugging views on fakes: switched by the view's setters, fed by ticks and polls, and
// drawn at the end of its frames.
#include "tests/Kelvara/View/WeatherViewFixture.hpp"

#include "Kelvara/View/DebugLayerDrawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelvara::app::testing {
namespace {

// Switches the debugging views on and off and checks what their layers hold after polls and ticks.
// poll() feeds two fixed windows through the view's update, tick() from the base fixture draws a
// frame, and the recorded GPU calls tell whether the debugging views were drawn. Hidden layers
// collect nothing, so the order of switching on and polling matters in these tests.
class WeatherViewDebugTest : public WeatherViewTest {
protected:
    void poll(WeatherView& view, double duration)
    {
        const std::vector<TrackedWindow> windows {
            TrackedWindow { 41, Rect { 200, 300, 600, 400 }, true },
            TrackedWindow { 42, Rect { 900, 200, 400, 300 }, true },
        };
        view.update(windows, false, false, {}, {}, duration, clock.time);
    }

    bool drewDebugViews() const
    {
        // The fake GPU keeps its calls by name, so this asks whether that pipeline was used since
        // the list was last cleared.
        return std::find(gpu.calls.begin(), gpu.calls.end(), "pipeline pile") != gpu.calls.end();
    }
};

TEST_F(WeatherViewDebugTest, AllViewsAreHiddenAtFirstAndFollowTheirSetters)
{
    auto view = makeShownView();
    EXPECT_FALSE(view->showStats() || view->showSurfaces() || view->showGrabZones() || view->tint());
    EXPECT_FALSE(view->debugDrawing().isShown());
    view->setShowSurfaces(true);
    view->setTint(true);
    EXPECT_TRUE(view->showSurfaces());
    EXPECT_TRUE(view->debugDrawing().isShown());
    view->setShowSurfaces(false);
    view->setTint(false);
    EXPECT_FALSE(view->debugDrawing().isShown());
}

TEST_F(WeatherViewDebugTest, SwitchingTheOutlinesOnDrawsTheLatestPollsSurfacesAtOnce)
{
    auto view = makeShownView();
    poll(*view, 0.001);
    EXPECT_TRUE(view->surfaceLayer().lines.empty()) << "nothing is built while hidden";
    // No poll follows, so the lines must come from the windows of the poll before.
    view->setShowSurfaces(true);
    EXPECT_FALSE(view->surfaceLayer().lines.empty());
    const auto& labels = view->surfaceLayer().labels;
    EXPECT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](const SurfaceLabel& l) { return l.text == " 41 "; }));
    // The fake window's default scale is 2.
    EXPECT_EQ(labels.front().scale, 2) << "the window's backing scale";

    // Drops the calls made so far, so the one found below comes from this tick.
    gpu.calls.clear();
    tick(*view);
    EXPECT_TRUE(drewDebugViews());
}

TEST_F(WeatherViewDebugTest, GrabZonesAreRebuiltWhenSwitchedOnAndAtEveryPoll)
{
    auto view = makeShownView();
    poll(*view, 0.001);
    // Without filled piles there might be no zones to count.
    view->simulation().fillPiles();
    view->setShowGrabZones(true);
    const std::size_t zones = view->grabZoneLayer().zones.size();
    EXPECT_GT(zones, 0u);
    view->simulation().clearPiles();
    // Clearing the piles is followed by a poll because the poll is what rebuilds the zones.
    poll(*view, 0.001);
    EXPECT_TRUE(view->grabZoneLayer().zones.empty());
}

TEST_F(WeatherViewDebugTest, TheBoxCountsTicksAndPollsAndRefreshesAfterHalfASecond)
{
    auto view = makeShownView();
    view->setShowStats(true);
    poll(*view, 0.004);
    EXPECT_EQ(view->statsLayer().polls, 1);
    EXPECT_EQ(view->statsLayer().windowCount, 2);
    const int version = view->statsLayer().textVersion();
    // 20 ticks are 0.33 seconds, too short for a refresh; the 12 below bring it to 0.53, past the
    // half second once.
    for (int i = 0; i < 20; ++i)
        tick(*view);
    EXPECT_EQ(view->statsLayer().textVersion(), version);
    for (int i = 0; i < 12; ++i)
        tick(*view);
    EXPECT_EQ(view->statsLayer().textVersion(), version + 1);
    const std::string& text = view->statsLayer().text();
    EXPECT_NE(text.find("/60 fps"), std::string::npos) << text;
    // The one poll took 0.004 seconds, so the latest and the largest time are both 4.00 ms.
    EXPECT_NE(text.find("poll 4.00 ms (max 4.00,"), std::string::npos) << text;
    EXPECT_NE(text.find("\u00b7 2 windows"), std::string::npos) << text;

    // Hidden, nothing is counted.
    view->setShowStats(false);
    poll(*view, 0.004);
    // 40 ticks are 0.67 seconds, long enough for a refresh if the hidden box still counted.
    for (int i = 0; i < 40; ++i)
        tick(*view);
    EXPECT_EQ(view->statsLayer().textVersion(), version + 1);
}

} // namespace
} // namespace kelvara::app::testing
