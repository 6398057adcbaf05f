// The controller's window polling on a scripted window server, dock and mouse: the pace of the polls,
// one read at a time with the abandon rule, the no-poll option, and each answer reaching the worlds.
#include "Engine/Weathers/Fireworks.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include "Platform/Fakes/FakeDockSource.hpp"
#include "Platform/Fakes/FakePointer.hpp"
#include "Platform/Fakes/FakeWindowServer.hpp"

#include <functional>

namespace kelvara::app::testing {

namespace {

constexpr std::int32_t otherPid = 4242;

platform::DesktopWindow desktopWindow(std::uint32_t id, double x, double y, double width, double height)
{
    platform::DesktopWindow window;
    window.id = id;
    window.frame = { x, y, width, height };
    window.ownerPid = otherPid;
    return window;
}

class PollingTest : public OverlayControllerTest {
protected:
    PollingTest()
    {
        // The fake screens A (display 11) and B (display 12), side by side, as the desktop reads them.
        windowServer.reading.monitors
            = { { 11, "A", { 0, 0, 1280, 800 } }, { 12, "B", { 1280, 0, 1280, 800 } } };
    }

    // adjust: changes to the services before the controller is made.
    OverlayController& startPolling(const std::function<void(OverlayServices&)>& adjust = {})
    {
        controller.reset();
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        services.windows = &windowServer;
        services.dock = &dockSource;
        services.pointer = &mouse;
        if (adjust)
            adjust(services);
        controller = std::make_unique<OverlayController>(debug, settings, power, playState, services);
        controller->startWatching();
        return *controller;
    }

    FakeOverlay& overlayA() { return fake(overlayOf("A")); }
    FakeOverlay& overlayB() { return fake(overlayOf("B")); }

    // A frame of screen A's view at time t.
    void tick(double t)
    {
        clock.time = t;
        overlayA().tick(t);
    }

    // A poll that starts at t and whose answer is applied by the next frame.
    void pollAt(double t)
    {
        const std::size_t before = windowServer.requests.size();
        tick(t);
        ASSERT_EQ(windowServer.requests.size(), before + 1) << "no read started at " << t;
        windowServer.reading.timestamp = t;
        windowServer.answer();
        tick(t + 0.001);
    }

    // A dock along the bottom of screen A, polled once so that its world has the dock's pile.
    void dockAtTheBottomOfA()
    {
        dockSource.reserved[11] = 48;
        dockSource.docks[11] = { 400, 752, 480, 48 };
        windowServer.reading.dock.bottomDocks[11] = { 400, 752, 480, 48 };
        pollAt(100);
    }

    platform::FakeWindowServer windowServer;
    platform::FakeDockSource dockSource;
    platform::FakePointer mouse;
};

// ---- Cadence

TEST_F(PollingTest, TheIntervalFollowsTheButtonAndTheLastWindowChange)
{
    OverlayController& overlay = startPolling();
    overlay.lastWindowChange = 50;
    struct Case {
        bool buttonDown;
        double timestamp;
        double interval;
    };
    for (const Case& c : { Case { true, 50.5, 19.0 / 1500.0 }, Case { true, 60, 19.0 / 1500.0 },
             Case { false, 50.5, 11.0 / 375.0 }, Case { false, 51, 11.0 / 375.0 },
             Case { false, 51.001, 0.096 } })
        EXPECT_DOUBLE_EQ(overlay.pollInterval(c.timestamp, c.buttonDown), c.interval)
            << c.buttonDown << " at " << c.timestamp;
}

TEST_F(PollingTest, FramesPollAtTheIntervalOfTheMoment)
{
    OverlayController& overlay = startPolling();
    pollAt(100); // the first frame after start polls at once
    overlay.lastWindowChange = 0; // a quiet desktop

    struct Case {
        bool buttonDown;
        double recentChange; // seconds since the last window change at the poll
        double interval;
    };
    double t = 100;
    for (const Case& c :
        { Case { false, 5, 0.096 }, Case { false, 0.2, 11.0 / 375.0 }, Case { true, 5, 19.0 / 1500.0 } }) {
        mouse.setLeftDown(c.buttonDown);
        pollAt(t + 0.2);
        t = overlay.lastPoll;
        overlay.lastWindowChange = t - c.recentChange + 0.0001; // still recent (or not) one interval later
        const std::size_t reads = windowServer.requests.size();
        tick(t + c.interval - 0.0005);
        EXPECT_EQ(windowServer.requests.size(), reads) << "polled before " << c.interval;
        tick(t + c.interval + 0.0005);
        EXPECT_EQ(windowServer.requests.size(), reads + 1) << "no poll after " << c.interval;
        windowServer.answer();
        tick(t + c.interval + 0.001);
    }
}

TEST_F(PollingTest, NoPollStartsWhileOneIsInFlightAndTheAskIsNotRemembered)
{
    OverlayController& overlay = startPolling();
    tick(100);
    ASSERT_EQ(windowServer.requests.size(), 1u);
    EXPECT_TRUE(overlay.pollInFlight);
    for (double t = 100.1; t < 101.9; t += 0.1)
        tick(t);
    EXPECT_EQ(windowServer.requests.size(), 1u);

    // The answer is applied by the next frame; asking again waits for a frame where a poll is due.
    windowServer.answer();
    tick(101.95);
    EXPECT_EQ(overlay.snapshotsApplied, 1);
    EXPECT_EQ(windowServer.requests.size(), 2u)
        << "the frame after the answer asks afresh, the last poll being old";
    windowServer.answer();
    tick(101.96);
    EXPECT_EQ(windowServer.requests.size(), 2u);
}

TEST_F(PollingTest, AReadUnansweredForTwoSecondsIsAbandonedAndItsLateAnswerDropped)
{
    OverlayController& overlay = startPolling();
    windowServer.reading.windows = { desktopWindow(1, 100, 100, 400, 300) };
    tick(100);
    const std::uint64_t hung = windowServer.lastTicket();
    tick(101.99);
    EXPECT_EQ(windowServer.requests.size(), 1u);
    tick(102.01);
    ASSERT_EQ(windowServer.requests.size(), 2u) << "window tracking goes on after a hung read";
    EXPECT_TRUE(overlay.pollInFlight);

    windowServer.answerTicket(hung);
    tick(102.02);
    EXPECT_EQ(overlay.snapshotsApplied, 0) << "the hung read's answer is not applied";
    windowServer.answer();
    tick(102.03);
    EXPECT_EQ(overlay.snapshotsApplied, 1);
    ASSERT_EQ(overlay.lastWindows.size(), 1u);
}

TEST_F(PollingTest, AFailedReadIsNoAnswerAndTheNextPollGoesOn)
{
    OverlayController& overlay = startPolling();
    windowServer.reading.windows = { desktopWindow(1, 100, 100, 400, 300) };
    pollAt(100);
    ASSERT_EQ(overlay.lastWindows.size(), 1u);

    windowServer.reading.windows.clear();
    tick(100.2);
    windowServer.answer("the connection broke");
    tick(100.21);
    EXPECT_FALSE(overlay.pollInFlight);
    EXPECT_EQ(overlay.snapshotsApplied, 1);
    EXPECT_EQ(overlay.lastWindows.size(), 1u) << "no answer leaves the windows as they were";
    pollAt(100.4);
    EXPECT_TRUE(overlay.lastWindows.empty());
}

TEST_F(PollingTest, WithNoPollingSetNoPollEverRuns)
{
    defaults.setObject("debug.noPolling", true);
    OverlayController& overlay = startPolling();
    for (double t = 100; t < 104; t += 0.05)
        tick(t);
    overlay.pollWindows();
    EXPECT_TRUE(windowServer.requests.empty());
    EXPECT_FALSE(overlay.pollInFlight);
    EXPECT_EQ(mouse.queries, 0) << "nor is the mouse asked at every frame";
}

TEST_F(PollingTest, NoPollWhilePausedOrSwitchedOff)
{
    OverlayController& overlay = startPolling();
    overlay.screenLocked = true;
    overlay.pollWindows();
    overlay.screenLocked = false;
    overlay.overlaysActive = false;
    overlay.pollWindows();
    EXPECT_TRUE(windowServer.requests.empty());
    overlay.overlaysActive = true;
    overlay.pollWindows();
    EXPECT_EQ(windowServer.requests.size(), 1u);
}

TEST_F(PollingTest, TheReadNamesTheAppAndAsksForWorkspacesOnlyWhenDue)
{
    OverlayController& overlay = startPolling();
    pollAt(100);
    ASSERT_EQ(windowServer.requests.size(), 1u);
    EXPECT_EQ(windowServer.requests[0].ownPid, overlay.ownPID);
    EXPECT_TRUE(windowServer.requests[0].askWorkspaces) << "the first poll after start asks";
    pollAt(100.2);
    EXPECT_FALSE(windowServer.requests[1].askWorkspaces);
    overlay.spacesReadDue = true;
    pollAt(100.4);
    EXPECT_TRUE(windowServer.requests[2].askWorkspaces);
    pollAt(100.6);
    EXPECT_FALSE(windowServer.requests[3].askWorkspaces);
    pollAt(103.1);
    EXPECT_TRUE(windowServer.requests[4].askWorkspaces) << "every 3 seconds";
}

// ---- Snapshot application

TEST_F(PollingTest, EachScreenGetsTheWindowsAndSettlesSnowOnItsOwn)
{
    OverlayController& overlay = startPolling();
    windowServer.reading.windows
        = { desktopWindow(7, 100, 200, 400, 300), desktopWindow(8, 1380, 300, 500, 200) };
    mouse.setLeftDown(true);
    pollAt(100);

    for (FakeOverlay* view : { &overlayA(), &overlayB() }) {
        ASSERT_EQ(view->feeds.size(), 1u);
        const FakeOverlay::Feed& feed = view->feeds[0];
        ASSERT_EQ(feed.windows.size(), 2u);
        EXPECT_EQ(feed.windows[0].id, 7u);
        EXPECT_TRUE(feed.windows[0].holdsSnow);
        EXPECT_EQ(feed.windows[1].frame, (Rect { 1380, 300, 500, 200 }));
        EXPECT_TRUE(feed.mouseDown);
        EXPECT_EQ(feed.timestamp, 100);
        EXPECT_EQ(feed.contentRects.size(), 2u);
    }
    // Each world has the pile of the window on its own screen, in its own points.
    Simulation& a = overlayA().world();
    Simulation& b = overlayB().world();
    ASSERT_EQ(a.piles.count(7), 1u);
    EXPECT_EQ(a.piles.count(8), 0u);
    ASSERT_EQ(b.piles.count(8), 1u);
    EXPECT_NEAR(b.piles.at(8)->windowMinX, 100, 1e-9);
    EXPECT_NEAR(b.piles.at(8)->edgeY, 300, 1e-9);
    EXPECT_EQ(overlay.lastSnowWindowIDs, (std::set<std::uint32_t> { 7, 8 }));
}

TEST_F(PollingTest, AMovedWindowTakesItsPileAlongAndAClosedOneDropsIt)
{
    startPolling();
    // Another window stays: the only window vanishing would look like a workspace switch.
    const platform::DesktopWindow other = desktopWindow(9, 800, 300, 300, 200);
    windowServer.reading.windows = { desktopWindow(7, 100, 200, 400, 300), other };
    pollAt(100);
    Simulation& world = overlayA().world();
    ASSERT_EQ(world.piles.count(7), 1u);
    std::fill(world.piles.at(7)->heights().begin(), world.piles.at(7)->heights().end(), 10.0);

    windowServer.reading.windows = { desktopWindow(7, 300, 250, 400, 300), other };
    pollAt(100.2);
    ASSERT_EQ(world.piles.count(7), 1u);
    EXPECT_NEAR(world.piles.at(7)->windowMinX, 300, 1e-9);
    EXPECT_NEAR(world.piles.at(7)->edgeY, 250, 1e-9);

    const std::size_t flakes = world.layers.count();
    windowServer.reading.windows = { other };
    pollAt(100.4);
    EXPECT_EQ(world.piles.count(7), 0u);
    EXPECT_GT(world.layers.count(), flakes) << "its snow falls";
}

TEST_F(PollingTest, OnlyAChangedWindowListCountsAsAWindowChange)
{
    OverlayController& overlay = startPolling();
    windowServer.reading.windows = { desktopWindow(7, 100, 200, 400, 300) };
    pollAt(100);
    EXPECT_DOUBLE_EQ(overlay.lastWindowChange, 100.001);
    pollAt(102);
    EXPECT_DOUBLE_EQ(overlay.lastWindowChange, 100.001) << "the same windows again are no change";
    windowServer.reading.windows[0].frame.x = 101;
    pollAt(102.2);
    EXPECT_DOUBLE_EQ(overlay.lastWindowChange, 102.201);
    // A window that only hides snow (too small to hold any) changes the content rectangles alone.
    windowServer.reading.windows.push_back(desktopWindow(9, 700, 100, 100, 40));
    pollAt(104);
    ASSERT_EQ(overlay.lastWindows.size(), 1u);
    EXPECT_EQ(overlay.lastContentRects.size(), 2u);
    EXPECT_DOUBLE_EQ(overlay.lastWindowChange, 104.001);
}

TEST_F(PollingTest, OnlyRunningOverlaysAreFed)
{
    OverlayController& overlay = startPolling();
    settings.setHideOverFullScreen(true);
    // A window filling screen B as a full-screen app does.
    windowServer.reading.windows = { desktopWindow(7, 1280, 0, 1280, 800) };
    pollAt(100);
    EXPECT_EQ(overlay.fullScreenDisplays, (std::set<std::uint32_t> { 12 }));
    EXPECT_FALSE(overlayB().running) << "the full-screen display's overlay stops";
    EXPECT_TRUE(overlayA().running);
    const std::size_t fedB = overlayB().feeds.size();
    pollAt(100.2);
    EXPECT_EQ(overlayB().feeds.size(), fedB);
    EXPECT_EQ(overlayA().feeds.size(), 2u);
}

TEST_F(PollingTest, WithEveryOverlayStoppedTheAnswerIsTakenWithoutFrames)
{
    OverlayController& overlay = startPolling();
    // Full-screen windows on both screens stop both overlays.
    windowServer.reading.windows
        = { desktopWindow(7, 0, 0, 1280, 800), desktopWindow(8, 1280, 0, 1280, 800) };
    pollAt(100);
    ASSERT_FALSE(overlayA().running);
    ASSERT_FALSE(overlayB().running);

    // A poll from elsewhere (no frame runs): the full-screen windows have gone.
    windowServer.reading.windows.clear();
    clock.time = 103;
    overlay.pollWindows();
    ASSERT_TRUE(overlay.pollInFlight);
    scheduler.advance(0.05);
    EXPECT_TRUE(overlay.pollInFlight) << "no answer yet";
    windowServer.answer();
    scheduler.advance(0.02);
    EXPECT_FALSE(overlay.pollInFlight);
    EXPECT_TRUE(overlay.fullScreenDisplays.empty());
    EXPECT_TRUE(overlayA().running);
    EXPECT_TRUE(overlayB().running);

    // A read that never answers is looked for no longer than it may run.
    windowServer.reading.windows
        = { desktopWindow(7, 0, 0, 1280, 800), desktopWindow(8, 1280, 0, 1280, 800) };
    pollAt(104);
    ASSERT_FALSE(overlayA().running);
    clock.time = 107;
    overlay.pollWindows();
    const std::size_t timers = scheduler.pending();
    clock.time = 109.5;
    scheduler.advance(0.02);
    EXPECT_LT(scheduler.pending(), timers);
}

TEST_F(PollingTest, FullScreenComesFromTheWorkspaceAnswerWhenThereIsOne)
{
    settings.setHideOverFullScreen(false); // no overlay stops or starts, which would ask for workspaces
    OverlayController& overlay = startPolling();
    // Below the top panel: a window over the panel would mark its monitor whatever the workspace says.
    const platform::DesktopWindow filling = desktopWindow(7, 1280, 28, 1280, 772);

    // No workspace answer: the measured windows decide.
    windowServer.reading.windows = { filling };
    windowServer.reading.fullScreenByMonitor.reset();
    pollAt(100);
    EXPECT_FALSE(overlay.spaces.has_value());
    EXPECT_EQ(overlay.fullScreenDisplays, (std::set<std::uint32_t> { 12 }));

    // The workspace says neither monitor shows a full-screen window: a window that merely fills one is
    // not taken for one.
    windowServer.reading.fullScreenByMonitor = std::map<std::uint32_t, bool> { { 11, false }, { 12, false } };
    overlay.spacesReadDue = true;
    pollAt(100.2);
    ASSERT_TRUE(overlay.spaces.has_value());
    EXPECT_TRUE(overlay.fullScreenDisplays.empty());

    // It is kept between the reads that do not ask, and a full-screen state marks its monitor.
    windowServer.reading.windows.clear();
    windowServer.reading.fullScreenByMonitor = std::map<std::uint32_t, bool> { { 11, true }, { 12, false } };
    pollAt(100.4);
    EXPECT_TRUE(overlay.fullScreenDisplays.empty()) << "the stored answer stands until the next read of it";
    overlay.spacesReadDue = true;
    pollAt(100.6);
    EXPECT_EQ(overlay.fullScreenDisplays, (std::set<std::uint32_t> { 11 }));
}

TEST_F(PollingTest, WindowsThatHeldSnowAndNowFillAScreenAreNamed)
{
    settings.setHideOverFullScreen(false);
    startPolling();
    windowServer.reading.windows = { desktopWindow(7, 1380, 100, 400, 300) };
    pollAt(100);
    EXPECT_TRUE(overlayB().feeds.back().filledWindowIDs.empty());
    windowServer.reading.windows = { desktopWindow(7, 1280, 0, 1280, 800) };
    pollAt(100.2);
    EXPECT_EQ(overlayB().feeds.back().filledWindowIDs, (std::vector<std::uint32_t> { 7 }));
}

TEST_F(PollingTest, FinishedSnowmenAreCountedOnce)
{
    startPolling();
    settings.setSnowmenBuilt(3);
    overlayA().world().toys.snowmenCompleted = 2;
    pollAt(100);
    EXPECT_EQ(settings.snowmenBuilt(), 5);
    pollAt(100.2);
    EXPECT_EQ(settings.snowmenBuilt(), 5);
    overlayB().world().toys.snowmenCompleted = 1;
    pollAt(100.4);
    EXPECT_EQ(settings.snowmenBuilt(), 6);
}

TEST_F(PollingTest, TheSavedSnowmenComeBackAfterTheFirstAppliedSnapshot)
{
    OverlayController& overlay = startPolling();
    overlay.pendingSnowmen["A"] = { savedSnowman(300) };
    tick(100);
    EXPECT_EQ(overlayA().world().toys.snowmen.size(), 0u) << "not before the world has its ground";
    windowServer.answer();
    tick(100.001);
    EXPECT_EQ(overlayA().world().toys.snowmen.size(), 1u);
    EXPECT_TRUE(overlay.pendingSnowmen.empty());
}

TEST_F(PollingTest, SantaHatsAreSetByTheHousekeepingPoll)
{
    debug.setSantaHat(true);
    startPolling();
    pollAt(100);
    EXPECT_TRUE(overlayA().world().toys.santaHats);
    EXPECT_TRUE(overlayB().world().toys.santaHats);
}

TEST_F(PollingTest, TheHousekeepingPollStartsTheNewYearShowInTheYearsFirstMinute)
{
    settings.setNewYearShow(true);
    settings.setNewYearShownYear(2026);
    // 00:00:02 on 1 January 2027 in Tokyo (UTC+9).
    const double midnight = 1798729200 + 2;
    startPolling([midnight](OverlayServices& services) {
        services.wallClock = [midnight] { return midnight; };
        services.calendar.timeZone = "Asia/Tokyo";
    });
    pollAt(100);
    EXPECT_EQ(settings.newYearShownYear(), 2027);
    EXPECT_DOUBLE_EQ(overlayA().world().fireworks().showRemaining, 60);
}

// ---- The Dock

TEST_F(PollingTest, TheDockBoxFollowsTheDockOnItsOwnScreen)
{
    OverlayController& overlay = startPolling();
    dockSource.reserved[11] = 48;
    dockSource.docks[11] = { 400, 752, 480, 48 };
    const int refreshes = dockSource.refreshes;
    pollAt(100);
    ASSERT_TRUE(overlayA().dock.has_value());
    EXPECT_EQ(*overlayA().dock, (WindowRect { dockWindowID, 400, 752, 480, 48, true, true, true }));
    EXPECT_FALSE(overlayB().dock.has_value());
    EXPECT_EQ(dockSource.refreshes, refreshes + 1) << "the housekeeping poll refreshes the Dock's settings";

    // The dock's pile reaches the world of its screen.
    windowServer.reading.dock.bottomDocks[11] = { 400, 752, 480, 48 };
    pollAt(100.2);
    EXPECT_TRUE(overlayA().feeds.back().dockHere);
    EXPECT_FALSE(overlayB().feeds.back().dockHere);
    EXPECT_TRUE(hasDockPile(overlayA().world()));

    dockSource.docks[11] = { 500, 752, 480, 48 };
    overlay.readDock(false);
    EXPECT_EQ(overlayA().dock->x, 500);
    // A measurement that disagrees with the gap leaves the box as it was.
    dockSource.docks[11] = { 600, 745, 480, 55 };
    overlay.readDock(false);
    EXPECT_EQ(overlayA().dock->x, 500);
}

TEST_F(PollingTest, AnUnmeasuredDockIsEstimatedOnlyByTheFullRead)
{
    OverlayController& overlay = startPolling();
    dockSource.reserved[11] = 48;
    overlay.readDock(false);
    EXPECT_FALSE(overlayA().dock.has_value());
    overlay.readDock(true);
    ASSERT_TRUE(overlayA().dock.has_value());
    EXPECT_NEAR(overlayA().dock->width, 48 * 2.66, 1e-9);
    EXPECT_EQ(overlayA().dock->y, 752);
}

TEST_F(PollingTest, ADockThatMeasuresAbsentKeepsItsSnowUnlessItWentElsewhere)
{
    OverlayController& overlay = startPolling();
    dockAtTheBottomOfA();
    Simulation& world = overlayA().world();
    ASSERT_TRUE(hasDockPile(world));

    // The gap is gone but the Dock is still at the bottom of this screen: its snow stays.
    dockSource.reserved.clear();
    overlay.readDock(true);
    EXPECT_FALSE(overlayA().dock.has_value());
    EXPECT_TRUE(hasDockPile(world));

    // Moved to the left edge: its snow falls.
    dockSource.prefs.orientation = "left";
    overlay.readDock(false);
    EXPECT_TRUE(hasDockPile(world)) << "the quick read stops when there was no box before";
    overlay.readDock(true);
    EXPECT_FALSE(hasDockPile(world));
}

TEST_F(PollingTest, ADockHidingItselfLetsItsSnowFallAtOnceWhenItHadABox)
{
    OverlayController& overlay = startPolling();
    dockAtTheBottomOfA();
    ASSERT_TRUE(hasDockPile(overlayA().world()));
    dockSource.reserved.clear();
    dockSource.prefs.autohide = true;
    const int refreshes = dockSource.refreshes;
    overlay.readDock(false);
    EXPECT_EQ(dockSource.refreshes, refreshes + 1);
    EXPECT_FALSE(hasDockPile(overlayA().world()));
}

} // namespace

} // namespace kelvara::app::testing
