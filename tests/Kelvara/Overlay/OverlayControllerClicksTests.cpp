// Clicks on the desktop that launch fireworks or meteors, the welcome flurry and the New Year show.
#include "Engine/Weathers/Fireworks.hpp"
#include "tests/Engine/Christmas/CalendarTestSupport.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kelvara::app::testing {
namespace {

using kelvara::testing::localTime;

// Hours ahead of UTC. It has to agree with the "Asia/Tokyo" zone given to the controller, or the
// times set here would fall on other local hours. Tokyo keeps no summer time, so one number serves
// both June and January.
constexpr double tokyoOffset = 9;

// The controller with a wall clock, a calendar in Tokyo and the motion preference, started.
class OccasionsTest : public OverlayControllerTest {
protected:
    // Can be called again within a test to act as a restart of the app: settings and stored values
    // stay, while the controller is new.
    OverlayController& startWithClock()
    {
        // The old controller goes first. Assigning the new one straight away would build it while
        // the old one still used the same scheduler, factory and defaults.
        controller.reset();
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        services.motion = &motion;
        // Reads the member on each call, so a test can move wallTime while the controller runs.
        services.wallClock = [this] { return wallTime; };
        services.calendar.timeZone = "Asia/Tokyo";
        controller
            = std::make_unique<OverlayController>(debug, settings, power, playState, std::move(services));
        controller->startWatching();
        return *controller;
    }

    void setWallTime(int year, unsigned month, unsigned day, int hour, int minute, int second)
    {
        wallTime = localTime(year, month, day, hour, minute, second, tokyoOffset);
    }

    Simulation& worldOf(const std::string& key) { return overlayOf(key).view->world(); }

    // Noon in June, far from the New Year, for the tests that set no time of their own.
    double wallTime = localTime(2026, 6, 1, 12, 0, 0, tokyoOffset);
};

// Where a shell launched by a click bursts: the top of its climb.
struct Burst {
    double x = 0;
    double y = 0;
};

// Works out where each shell will burst from its present position and speed, so the tests need not
// run the simulation. Sparks of other kinds are skipped. The formula needs a gravity above 0.
std::vector<Burst> shellBursts(const Simulation& world)
{
    std::vector<Burst> bursts;
    for (const FireworkSpark& spark : world.fireworks().sparks) {
        if (spark.kind != FireworkSpark::Kind::shell)
            continue;
        // y grows downwards, so a climbing shell has a negative vy and this time is positive. With
        // vy = -400 and gravity 200 the climb lasts 2 seconds and covers 160000 / 400 = 400
        // points, so the burst is 400 points above the present y.
        const double rise = -spark.vy / spark.gravity;
        bursts.push_back({ spark.x + spark.vx * rise, spark.y - spark.vy * spark.vy / (2 * spark.gravity) });
    }
    return bursts;
}

// Puts obstacles on screen A and leaves B without windows. On A the window covers x 100 to 500 and
// y 100 to 400, and the Dock covers x 400 to 880 and y 700 to 790.
class ClickLaunchTest : public OccasionsTest {
protected:
    void SetUp() override
    {
        settings.setEffect(WeatherEffect::fireworks);
        settings.setClickToLaunch(true);
        startWithClock();
        // Screen A: one window, and a Dock floating 10 points above the bottom.
        fake(overlayOf("A"))
            .syncWindows({ WindowRect::make(5, 100, 100, 400, 300, true, true),
                WindowRect::make(dockWindowID, 400, 700, 480, 90, true, true) });
        fake(overlayOf("B")).sync();
    }

    // Counts the shells now in the world. Nothing steps or resets the worlds between clicks in
    // these tests, so the counts add up from one click to the next.
    std::size_t shellsOn(const std::string& key) { return shellBursts(worldOf(key)).size(); }
};

TEST_F(ClickLaunchTest, AClickOnAWindowThePanelBandOrTheDockLaunchesNothing)
{
    struct Case {
        const char* where;
        double x;
        double y;
    };
    // Edges belong to the obstacle: the window's corner at (100, 100) and the band's edge at y =
    // 28 both block. The Dock also blocks the strip below it, so y = 795 launches nothing although
    // the Dock ends at 790.
    const Case cases[] = {
        { "inside the window", 300, 250 },
        { "on the window's top-left corner", 100, 100 },
        { "in the top panel's band", 700, 20 },
        { "on the panel band's lower edge", 700, 28 },
        { "on the Dock", 600, 740 },
        { "in the gap under the floating Dock", 600, 795 },
        { "on the Dock's left edge line, below its top", 400, 795 },
        { "off every screen", 3000, 300 },
    };
    for (const Case& c : cases) {
        // The worlds are kept from row to row, so a shell launched by one row makes the later rows
        // fail as well; the first failure names the cause.
        controller->globalClick({ c.x, c.y });
        EXPECT_EQ(shellsOn("A"), 0u) << c.where;
        EXPECT_EQ(shellsOn("B"), 0u) << c.where;
    }
}

TEST_F(ClickLaunchTest, AClickOnTheBareDesktopBurstsAtTheClickedPointOfItsScreen)
{
    // Right of the window, which ends at x = 500, and above the Dock, which begins at y = 700.
    controller->globalClick({ 700, 450 });
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(shellsOn("A"), 1u);
    EXPECT_EQ(shellsOn("B"), 0u);
    const Burst a = shellBursts(worldOf("A")).front();
    EXPECT_NEAR(a.x, 700, 1e-6);
    EXPECT_NEAR(a.y, 450, 1e-6);

    // The second screen starts 1280 points to the right: the burst is in its own points.
    controller->globalClick({ 1280 + 200, 300 });
    ASSERT_EQ(shellsOn("B"), 1u);
    const Burst b = shellBursts(worldOf("B")).front();
    EXPECT_NEAR(b.x, 200, 1e-6);
    EXPECT_NEAR(b.y, 300, 1e-6);
    // Still the one shell from the first click: the click on B added nothing here.
    EXPECT_EQ(shellsOn("A"), 1u);
}

TEST_F(ClickLaunchTest, AWindowOfTheOtherScreenReachingAcrossCountsAsAWindow)
{
    // A window of screen B that hangs over onto A reaches A's world in A's points.
    fake(overlayOf("A")).syncWindows({ WindowRect::make(9, 1100, 300, 400, 200, true, true) });
    // The window covers x 1100 to 1500 and y 300 to 500, so this point is inside it although still
    // on A. The next click, at x = 1000, is left of it and launches.
    controller->globalClick({ 1200, 400 });
    EXPECT_EQ(shellsOn("A"), 0u);
    controller->globalClick({ 1000, 400 });
    EXPECT_EQ(shellsOn("A"), 1u);
}

TEST_F(ClickLaunchTest, AStoppedScreenLaunchesNothing)
{
    // The click below is at a point that launches a shell when B runs, so the stopped screen is
    // the sole reason for the 0.
    fake(overlayOf("B")).running = false;
    controller->globalClick({ 1280 + 200, 300 });
    EXPECT_EQ(shellsOn("B"), 0u);
}

TEST_F(OccasionsTest, AFlurryRaisesTheAmountFor20SecondsThenGivesItBack)
{
    settings.setAmount(0.5);
    startWithClock();
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 0.5);

    controller->startFlurry(20);
    EXPECT_TRUE(controller->flurry);
    for (Overlay& overlay : controller->overlays())
        EXPECT_DOUBLE_EQ(overlay.view->world().amount, 1.4);
    // Just short of the 20 seconds; the next step takes the total to 20.1, past the end.
    scheduler.advance(19.9);
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 1.4);
    scheduler.advance(0.2);
    EXPECT_FALSE(controller->flurry);
    for (Overlay& overlay : controller->overlays())
        EXPECT_DOUBLE_EQ(overlay.view->world().amount, 0.5);
}

TEST_F(OccasionsTest, DuringAFlurryTheAuroraKeepsItsLightSnowAndSnowGetsTheRaiseBack)
{
    settings.setAmount(0.5);
    startWithClock();
    controller->startFlurry(20);
    settings.setEffect(WeatherEffect::aurora);
    scheduler.advance(0);
    // The aurora's own amount holds, yet the flurry is not over: going back to snow brings 1.4
    // again.
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 0.3);
    settings.setEffect(WeatherEffect::snow);
    scheduler.advance(0);
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 1.4);
    // Any change of a setting makes the controller write the amounts anew, which would drop the
    // raise if it were written just once at the start.
    settings.setSpeed(settings.speed() * 0.5);
    scheduler.advance(0);
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 1.4) << "every application keeps the raise";
    // The steps of 0 took no time, so this one reaches the end of the flurry.
    scheduler.advance(20);
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 0.5);
}

TEST_F(OccasionsTest, ASecondFlurryRestartsTheTime)
{
    settings.setAmount(0.5);
    startWithClock();
    controller->startFlurry(20);
    scheduler.advance(10);
    controller->startFlurry(20);
    // Now 25 seconds after the first start but 15 after the second. If the first timer were still
    // pending, it would have ended the flurry at 20.
    scheduler.advance(15);
    EXPECT_TRUE(controller->flurry) << "the second flurry runs 20 s from its own start";
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 1.4);
    // 20.1 seconds after the second start.
    scheduler.advance(5.1);
    EXPECT_FALSE(controller->flurry);
    EXPECT_DOUBLE_EQ(worldOf("A").amount, 0.5);
}

TEST_F(OccasionsTest, NoFlurryWithRainWithTheWeatherOffOrWithReducedMotion)
{
    struct Case {
        const char* why;
        WeatherEffect effect;
        bool isOn;
        bool reduceMotion;
    };
    const Case cases[] = {
        { "rain", WeatherEffect::rain, true, false },
        { "weather off", WeatherEffect::snow, false, false },
        { "reduced motion", WeatherEffect::snow, true, true },
    };
    for (const Case& c : cases) {
        settings.setEffect(c.effect);
        settings.setIsOn(c.isOn);
        settings.setAmount(0.5);
        // Written in every row, as are the settings above, so nothing carries over from the row
        // before.
        motion.reduce = c.reduceMotion;
        startWithClock();
        controller->startFlurry(20);
        EXPECT_FALSE(controller->flurry) << c.why;
        EXPECT_DOUBLE_EQ(worldOf("A").amount, 0.5) << c.why;
        // 0 means that no timer is pending: a refused flurry leaves nothing behind to fire later.
        EXPECT_EQ(controller->flurryTimer, 0u) << c.why;
    }
}

TEST_F(OccasionsTest, AFlurryEndingAfterTheControllerIsGoneDoesNothing)
{
    startWithClock();
    controller->startFlurry(20);
    controller.reset();
    // Passes the moment at which the flurry would have ended. A timer still bound to the destroyed
    // controller would run here.
    scheduler.advance(21);
    // There is no value left to compare; getting this far is the result.
    SUCCEED();
}

// Begins with the show switched on and 2026 as the last year shown, so the show for 2027 is still
// owed.
class NewYearTest : public OccasionsTest {
protected:
    void SetUp() override
    {
        settings.setNewYearShow(true);
        settings.setNewYearShownYear(2026);
    }

    // Counts the screens whose show has time left.
    int showsRunning()
    {
        int running = 0;
        for (Overlay& overlay : controller->overlays())
            running += overlay.view->world().fireworks().showRemaining > 0 ? 1 : 0;
        return running;
    }
};

TEST_F(NewYearTest, TwoSecondsIntoTheYearEveryRunningScreenStartsA60SecondShowOnce)
{
    setWallTime(2027, 1, 1, 0, 0, 2);
    startWithClock();
    controller->checkNewYear();
    for (Overlay& overlay : controller->overlays())
        EXPECT_DOUBLE_EQ(overlay.view->world().fireworks().showRemaining, 60);
    EXPECT_EQ(settings.newYearShownYear(), 2027);
    ASSERT_TRUE(controller->newYearShowEnds.has_value());
    // The end is kept as wall time, so it can be compared with the clock when a screen resumes.
    EXPECT_DOUBLE_EQ(*controller->newYearShowEnds, wallTime + 60);

    // The app starts again at 00:00:30: the year had its show.
    setWallTime(2027, 1, 1, 0, 0, 30);
    // 00:00:30 is still within the first minute, so the stored year is what prevents a second
    // show.
    startWithClock();
    controller->checkNewYear();
    EXPECT_EQ(showsRunning(), 0);
    EXPECT_FALSE(controller->newYearShowEnds.has_value());
}

TEST_F(NewYearTest, OnlyAScreenThatDrawsFireworksGetsTheShowAndMarksTheYear)
{
    setWallTime(2027, 1, 1, 0, 0, 2);
    startWithClock();
    for (FakeOverlay* overlay : { &fake(overlayOf("A")), &fake(overlayOf("B")) })
        overlay->fireworksDrawer = false;
    controller->checkNewYear();
    EXPECT_EQ(showsRunning(), 0) << "no show runs unseen";
    // Storing 2027 here would lose the show for good, since a stored year is not shown again.
    EXPECT_EQ(settings.newYearShownYear(), 2026) << "the year's show is still owed";
    EXPECT_FALSE(controller->newYearShowEnds.has_value());

    fake(overlayOf("B")).fireworksDrawer = true;
    controller->checkNewYear();
    // A still draws no fireworks and stays without a show; B alone is enough to mark the year.
    EXPECT_EQ(fake(overlayOf("A")).world().fireworks().showRemaining, 0);
    EXPECT_DOUBLE_EQ(fake(overlayOf("B")).world().fireworks().showRemaining, 60);
    EXPECT_EQ(settings.newYearShownYear(), 2027);
}

TEST_F(NewYearTest, AfterTheFirstMinuteOrBeforeMidnightNoShowStarts)
{
    // 00:01:00 exactly is already too late, 23:59:59 is too early, and 2 January has the right
    // time on the wrong day.
    for (const auto& [month, day, hour, minute, second] : { std::tuple { 1u, 1u, 0, 1, 0 },
             std::tuple { 12u, 31u, 23, 59, 59 }, std::tuple { 1u, 2u, 0, 0, 2 } }) {
        // The December case belongs to the year before, one second ahead of the same midnight.
        setWallTime(month == 12 ? 2026 : 2027, month, day, hour, minute, second);
        startWithClock();
        controller->checkNewYear();
        EXPECT_EQ(showsRunning(), 0) << month << "/" << day << " " << hour << ":" << minute;
        EXPECT_EQ(settings.newYearShownYear(), 2026);
    }
}

// The stages share one set of settings, and each needs the year still owed, so the stored year is
// checked after every one.
TEST_F(NewYearTest, WithTheWeatherOffTheShowSettingOffOrEveryScreenPausedTheYearIsNotStored)
{
    setWallTime(2027, 1, 1, 0, 0, 2);

    settings.setIsOn(false);
    startWithClock();
    controller->checkNewYear();
    EXPECT_EQ(showsRunning(), 0);
    EXPECT_EQ(settings.newYearShownYear(), 2026);

    settings.setIsOn(true);
    settings.setNewYearShow(false);
    startWithClock();
    controller->checkNewYear();
    EXPECT_EQ(showsRunning(), 0);
    EXPECT_EQ(settings.newYearShownYear(), 2026);

    settings.setNewYearShow(true);
    startWithClock();
    for (FakeOverlay* overlay : { &fake(overlayOf("A")), &fake(overlayOf("B")) })
        overlay->running = false;
    controller->checkNewYear();
    EXPECT_EQ(showsRunning(), 0);
    EXPECT_EQ(settings.newYearShownYear(), 2026);
    EXPECT_FALSE(controller->newYearShowEnds.has_value());

    // A screen that runs again within the minute still gets the show.
    fake(overlayOf("B")).running = true;
    controller->checkNewYear();
    // One and not two, because A is still stopped.
    EXPECT_EQ(showsRunning(), 1);
    EXPECT_EQ(settings.newYearShownYear(), 2027);
}

TEST_F(NewYearTest, AScreenResumedAfterTheShowsEndDoesNotPlayTheRest)
{
    setWallTime(2027, 1, 1, 0, 0, 2);
    startWithClock();
    controller->checkNewYear();
    // Stops B by marking its display as resting, lets wall time pass, and wakes it again. The
    // scheduler and the worlds do not advance, so a changed showRemaining comes from the resume
    // itself. A failed ASSERT leaves the lambda only.
    const auto pauseAndResume = [this](double wallSecondsLater) {
        controller->restingDisplays.insert(12);
        controller->applyVisibility();
        ASSERT_FALSE(overlayOf("B").view->isRunning());
        wallTime += wallSecondsLater;
        controller->restingDisplays.clear();
        controller->applyVisibility();
        ASSERT_TRUE(overlayOf("B").view->isRunning());
    };
    pauseAndResume(30);
    // 30 seconds into the show. The value is still the full 60 because the world has not been
    // stepped.
    EXPECT_DOUBLE_EQ(worldOf("B").fireworks().showRemaining, 60) << "resumed during the show: the rest plays";
    pauseAndResume(30);
    // The two pauses add up to 60 seconds, exactly the stored end, and that moment already counts
    // as over: the rest is dropped.
    EXPECT_DOUBLE_EQ(worldOf("B").fireworks().showRemaining, 0);
}

} // namespace
} // namespace kelvara::app::testing
