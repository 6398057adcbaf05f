// The debug options applied to every overlay: views and hats as levels, requests served once.
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "tests/Engine/Christmas/CalendarTestSupport.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

using kelvara::testing::localTime;

// Runs the controller on a wall clock held by the test and a Tokyo calendar, so the date does not
// depend on the machine.
class DebugOptionsTest : public OverlayControllerTest {
protected:
    void SetUp() override
    {
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        // Reads the member at each call, so a test moves the date by assigning wallTime.
        services.wallClock = [this] { return wallTime; };
        services.foxArt = [this] { return foxArt; };
        services.calendar.timeZone = "Asia/Tokyo";
        controller
            = std::make_unique<OverlayController>(debug, settings, power, playState, std::move(services));
        controller->startWatching();
        // The piles need ground before they can be filled, so each world gets its first sync here.
        for (Overlay& overlay : controller->overlays())
            fake(overlay).sync();
    }

    // Lets the observation task run.
    void settle() { scheduler.advance(0); }

    static double groundSnow(Overlay& overlay) { return overlay.view->world().ground->totalSnow(); }

    // A day in June, so Santa hats stay off unless the option asks for them.
    double wallTime = localTime(2026, 6, 1, 12, 0, 0, 9);
};

TEST_F(DebugOptionsTest, TwoFillRequestsBeforeTheTaskRunsFillOnceAndAreNotServedAgain)
{
    // Requests are running counts. Both changes come before the task has run, so it sees only the
    // last one, 2, and has to treat it as a single request.
    debug.setFillPilesRequests(1);
    debug.setFillPilesRequests(2);
    settle();
    for (Overlay& overlay : controller->overlays())
        EXPECT_GT(groundSnow(overlay), 0) << overlay.screenKey;
    EXPECT_EQ(controller->handledFillRequests, 2);

    // The next application, for another option, leaves the emptied piles alone.
    for (Overlay& overlay : controller->overlays())
        overlay.view->world().clearPiles();
    // Another option makes the controller apply everything again. The piles stay empty only
    // because count 2 is already marked as handled.
    debug.setShowStats(true);
    settle();
    for (Overlay& overlay : controller->overlays())
        EXPECT_EQ(groundSnow(overlay), 0) << overlay.screenKey;
}

TEST_F(DebugOptionsTest, FillAndClearReachStoppedScreensToo)
{
    // Stops B alone; unlike lightning and the New Year show, filling and clearing must still reach
    // it.
    fake(overlayOf("B")).running = false;
    debug.setFillPilesRequests(1);
    settle();
    EXPECT_GT(groundSnow(overlayOf("B")), 0);

    debug.setClearPilesRequests(1);
    settle();
    EXPECT_EQ(groundSnow(overlayOf("A")), 0);
    EXPECT_EQ(groundSnow(overlayOf("B")), 0);
}

TEST_F(DebugOptionsTest, ALightningRequestStrikesOnEveryRunningScreenWithTheRainOff)
{
    // C lies to the right of B, at 2 × 1280 = 2560, and gets its overlay only when the overlays
    // are rebuilt.
    screens.list.push_back(fakeScreen("C", 13, 2560));
    controller->rebuildOverlays();
    fake(overlayOf("C")).running = false;
    // Rules out rain as the source of a bolt, so the request must have made it.
    for (Overlay& overlay : controller->overlays())
        ASSERT_FALSE(overlay.view->world().rain().isRaining());

    debug.setLightningRequests(1);
    settle();
    EXPECT_TRUE(overlayOf("A").view->world().rain().bolt.has_value());
    EXPECT_TRUE(overlayOf("B").view->world().rain().bolt.has_value());
    EXPECT_FALSE(overlayOf("C").view->world().rain().bolt.has_value()) << "a stopped screen gets no bolt";

    // A screen that arrives later does not repeat the old request.
    screens.list.push_back(fakeScreen("D", 14, 3840));
    // The count is still 1 and was served before D existed, so the new overlay must start without
    // a bolt.
    controller->rebuildOverlays();
    EXPECT_FALSE(overlayOf("D").view->world().rain().bolt.has_value());
}

TEST_F(DebugOptionsTest, ANewYearRequestPlaysTheShowOnRunningScreensAndLeavesTheYearUnmarked)
{
    // Not the clock's year, 2026, so a show that marked the current year would be noticed.
    settings.setNewYearShownYear(2020);
    fake(overlayOf("B")).running = false;
    debug.setNewYearShowRequests(1);
    settle();
    EXPECT_DOUBLE_EQ(overlayOf("A").view->world().fireworks().showRemaining, 60);
    EXPECT_DOUBLE_EQ(overlayOf("B").view->world().fireworks().showRemaining, 0);
    EXPECT_EQ(settings.newYearShownYear(), 2020);
    ASSERT_TRUE(controller->newYearShowEnds.has_value());
    // The end is kept as wall time, 60 seconds on, to match the time remaining in A's world.
    EXPECT_DOUBLE_EQ(*controller->newYearShowEnds, wallTime + 60);
}

TEST_F(DebugOptionsTest, RequestsWithoutOverlaysAreMarkedServed)
{
    screens.list.clear();
    controller->rebuildOverlays();
    // The counts must be marked as handled even with nobody to serve, or a screen plugged in later
    // would get old requests. No show was played, so no end time is set.
    debug.setLightningRequests(3);
    debug.setNewYearShowRequests(2);
    debug.setFillPilesRequests(1);
    settle();
    EXPECT_EQ(controller->handledLightningRequests, 3);
    EXPECT_EQ(controller->handledNewYearRequests, 2);
    EXPECT_EQ(controller->handledFillRequests, 1);
    EXPECT_FALSE(controller->newYearShowEnds.has_value());
}

TEST_F(DebugOptionsTest, TheViewsFollowTheOptionsOnEveryOverlay)
{
    debug.setTintOverlay(true);
    debug.setShowStats(true);
    debug.setShowSurfaces(true);
    debug.setShowGrabZones(true);
    settle();
    for (Overlay& overlay : controller->overlays())
        EXPECT_EQ(fake(overlay).debugLayers, (DebugLayerFlags { true, true, true, true }))
            << overlay.screenKey;

    // Two options go off and two stay on, so the views must get the present state of all four and
    // not just the change.
    debug.setTintOverlay(false);
    debug.setShowSurfaces(false);
    settle();
    for (Overlay& overlay : controller->overlays())
        EXPECT_EQ(fake(overlay).debugLayers, (DebugLayerFlags { false, true, false, true }))
            << overlay.screenKey;
}

TEST_F(DebugOptionsTest, ShortTimersShortenTheSelfBuildingAndTheFoxsVisits)
{
    // Five minutes are 300 seconds, the visitor's delay once short timers are off again. While
    // they are on, both waits are 30 seconds.
    settings.setVisitorMinutes(5);
    debug.setShortTimers(true);
    settle();
    for (Overlay& overlay : controller->overlays()) {
        EXPECT_EQ(overlay.view->world().foxState.selfBuildIdleSeconds, 30);
        EXPECT_EQ(overlay.view->world().foxState.visitorDelaySeconds, 30.0);
    }
    debug.setShortTimers(false);
    settle();
    for (Overlay& overlay : controller->overlays()) {
        EXPECT_EQ(overlay.view->world().foxState.selfBuildIdleSeconds, 600);
        EXPECT_EQ(overlay.view->world().foxState.visitorDelaySeconds, 300.0);
    }
}

TEST_F(DebugOptionsTest, SantaHatsAreOnAllDecemberAndFollowTheOptionOtherwise)
{
    struct Case {
        unsigned month;
        unsigned day;
        bool option;
        bool hats;
    };
    // Both ends of December, the days just outside it, and a June day on which only the option
    // gives hats.
    const Case cases[] = {
        { 12, 1, false, true },
        { 12, 31, false, true },
        { 11, 30, false, false },
        { 1, 1, false, false },
        { 6, 1, true, true },
    };
    for (const Case& c : cases) {
        wallTime = localTime(2026, c.month, c.day, 12, 0, 0, 9);
        debug.setSantaHat(c.option);
        // Called directly, because moving the wall clock is not a change of an option that would
        // be observed.
        controller->applyDebugOptions();
        for (Overlay& overlay : controller->overlays())
            EXPECT_EQ(overlay.view->world().toys.santaHats, c.hats)
                << c.month << "/" << c.day << " option " << c.option;
    }
}

} // namespace
} // namespace kelvara::app::testing
