// The controller's pauses on fakes: each system notice, the full-screen pause per display, the re-asking
// when a notice that ends a pause never comes, and the save before a sleep.
#include "Engine/Weathers/Fireworks.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include "tests/Kelvara/Overlay/RecoveryLog.hpp"

#include <QFile>

#include <chrono>
#include <cmath>

namespace kelvara::app::testing {

namespace {

using platform::SessionNotice;

// Both helpers look at overlays 0 and 1, displays 11 and 12. They are not opposites: while a
// full-screen application pauses display 12 alone, allRunning() and noneRunning() are both false,
// so a test for a partial pause has to ask each screen by itself.
class PausingTest : public OverlayControllerTest {
protected:
    // The overlay is looked up anew on each call, so the helper follows the controller's present
    // list after another start(). An index past the end throws instead of reading stray memory.
    FakeOverlay& screen(std::size_t index) { return fake(controller->overlays().at(index)); }
    bool allRunning() { return screen(0).isRunning() && screen(1).isRunning(); }
    bool noneRunning() { return !screen(0).isRunning() && !screen(1).isRunning(); }

    // As a member it is in place before a test body calls start(), so lines written from the start
    // on can be compared exactly.
    RecoveryLog log;
};

// One row for the shared test: the notice that begins a pause, the one that ends it and the
// controller's flag between them. The flag is a pointer to member, so one test body can read a
// different field for each row.
struct PauseCase {
    const char* name;
    SessionNotice pause;
    SessionNotice resume;
    bool OverlayController::*flag;
};

class NoticePauseTest : public PausingTest, public ::testing::WithParamInterface<PauseCase> { };

} // namespace

// Follows one pause through the whole chain: notice, flag, stopped overlays, slower watch, closed
// panels, and then back.
TEST_P(NoticePauseTest, StopsEveryOverlayAndItsOppositeResumesThem)
{
    const PauseCase& c = GetParam();
    OverlayController& overlay = start();
    ASSERT_TRUE(allRunning());
    // The watch runs each second while nothing pauses the whole overlay and every 3 s while
    // something does. The tests that advance the scheduler count their ticks by these two
    // intervals.
    EXPECT_EQ(overlay.watchTimerInterval(), 1.0);

    notices.post(c.pause);
    EXPECT_TRUE(overlay.*c.flag);
    EXPECT_TRUE(noneRunning());
    EXPECT_EQ(overlay.watchTimerInterval(), 3.0) << "the watch slows down while paused";
    // Compared as sets, so neither the order of closing nor a display closed twice matters, only
    // that both displays were reached.
    EXPECT_EQ(std::set<std::uint32_t>(panels.closedFor.begin(), panels.closedFor.end()),
        (std::set<std::uint32_t> { 11, 12 }))
        << "panels close with their overlay";

    notices.post(c.resume);
    EXPECT_FALSE(overlay.*c.flag);
    EXPECT_TRUE(allRunning());
    EXPECT_EQ(overlay.watchTimerInterval(), 1.0);
    // A pause ended by its own notice leaves no line; the log speaks only of pauses that had to be
    // ended by asking.
    EXPECT_TRUE(log.lines().empty());
}

// The last argument turns each row's name into the end of the test's name, as in ".../lock".
// GoogleTest needs these names unique and made of letters, digits or underscores, so a new row
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Notices, NoticePauseTest,
    ::testing::Values(PauseCase { "screens", SessionNotice::screensDidSleep, SessionNotice::screensDidWake,
                          &OverlayController::screensAsleep },
        PauseCase {
            "sleep", SessionNotice::willSleep, SessionNotice::didWake, &OverlayController::systemSleeping },
        PauseCase { "session", SessionNotice::sessionDidResignActive, SessionNotice::sessionDidBecomeActive,
            &OverlayController::sessionInactive },
        PauseCase { "lock", SessionNotice::screenIsLocked, SessionNotice::screenIsUnlocked,
            &OverlayController::screenLocked },
        PauseCase { "saver", SessionNotice::screenSaverDidStart, SessionNotice::screenSaverDidStop,
            &OverlayController::screenSaverRunning }),
    [](const ::testing::TestParamInfo<PauseCase>& param) { return std::string(param.param.name); });

// Three notices besides screenSaverDidStop clear the screen saver's flag. The reverse does not
// hold: a stopping screen saver leaves a lock in force, as the next test shows.
TEST_F(PausingTest, WakingNoticesEndTheScreenSaverToo)
{
    for (const SessionNotice waking :
        { SessionNotice::screensDidWake, SessionNotice::didWake, SessionNotice::screenIsUnlocked }) {
        SCOPED_TRACE(std::string(platform::sessionNoticeName(waking)));
        OverlayController& overlay = start();
        notices.post(SessionNotice::screenSaverDidStart);
        ASSERT_TRUE(noneRunning());
        notices.post(waking);
        EXPECT_FALSE(overlay.screenSaverRunning);
        EXPECT_TRUE(allRunning());
    }
}

// Each pause has its own flag and the overlays run only when none holds. Here the lock outlasts a
// screen saver that started and stopped within it.
TEST_F(PausingTest, OnePauseEndingLeavesTheOthersInForce)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::screenIsLocked);
    notices.post(SessionNotice::screenSaverDidStart);
    notices.post(SessionNotice::screenSaverDidStop);
    EXPECT_TRUE(overlay.screenLocked);
    EXPECT_TRUE(noneRunning());
}

TEST_F(PausingTest, AFullScreenApplicationPausesOnlyItsOwnScreen)
{
    OverlayController& overlay = start();
    // The set is filled by hand and has no effect on the overlays until applyVisibility() reads
    // it. Display 12 is screen 1, so screen 0 keeps running.
    overlay.fullScreenDisplays = { 12 };
    overlay.applyVisibility();
    EXPECT_TRUE(screen(0).isRunning());
    EXPECT_FALSE(screen(1).isRunning());
    EXPECT_EQ(playState.fullScreenPaused(), (std::set<std::uint32_t> { 12 }));
    EXPECT_EQ(overlay.watchTimerInterval(), 1.0) << "a full-screen pause is not a pause of the whole overlay";

    // Published even while snow is off or another pause holds.
    notices.post(SessionNotice::screenIsLocked);
    overlay.overlaysActive = false;
    overlay.applyVisibility();
    EXPECT_EQ(playState.fullScreenPaused(), (std::set<std::uint32_t> { 12 }));
    overlay.overlaysActive = true;
    notices.post(SessionNotice::screenIsUnlocked);

    // Turning the setting off is enough to resume display 12 and empty the published set; the test
    // does not touch fullScreenDisplays.
    settings.setHideOverFullScreen(false);
    overlay.applyVisibility();
    EXPECT_TRUE(allRunning());
    EXPECT_TRUE(playState.fullScreenPaused().empty());
}

TEST_F(PausingTest, AMissedUnlockIsBelievedAfterTwoTicksThatSayUnlocked)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::screenIsLocked);
    // The first value is the locked answer and the second says whether the session is active.
    // Either answer can be missing on its own account: the whole session may be empty, or just the
    // active state.
    session.session = platform::LoginSession { false, true };

    // The count of unlocked answers runs 1 at 100, 0 at 103 (locked), 1 at 106, 0 at 109 (no
    // answer) and 1 at 112. Three unlocked answers in all are not enough, because no two of them
    // came in a row.
    overlay.checkPauseNotices(100);
    EXPECT_TRUE(overlay.screenLocked);
    // A locked answer or no answer in between starts the count again.
    session.session = platform::LoginSession { true, true };
    overlay.checkPauseNotices(103);
    session.session = platform::LoginSession { false, true };
    overlay.checkPauseNotices(106);
    session.session.reset();
    overlay.checkPauseNotices(109);
    session.session = platform::LoginSession { false, true };
    overlay.checkPauseNotices(112);
    EXPECT_TRUE(overlay.screenLocked);
    EXPECT_TRUE(noneRunning());
    EXPECT_TRUE(log.lines().empty());

    // The second unlocked answer in a row, after the one at 112, ends the pause.
    overlay.checkPauseNotices(115);
    EXPECT_FALSE(overlay.screenLocked);
    EXPECT_TRUE(allRunning());
    EXPECT_EQ(log.lines(),
        (std::vector<std::string> {
            "paused with no notice that it ended: screen locked; the system says it is over" }));
    // The count goes back to zero with the pause, so the next lock needs two fresh answers of its
    // own.
    EXPECT_EQ(overlay.lockCheck.noes, 0);
}

TEST_F(PausingTest, AnotherUsersSessionEndsOnlyWhenTheSessionIsReadableAndActive)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::sessionDidResignActive);
    session.session = platform::LoginSession { false, std::nullopt };
    // Four ticks are twice what a readable answer needs, so an unknown state counted as active
    // would have ended the pause here.
    for (int tick = 0; tick < 4; ++tick)
        overlay.checkPauseNotices(100 + 3 * tick);
    EXPECT_TRUE(overlay.sessionInactive) << "an unreadable active state is no answer";

    session.session = platform::LoginSession { false, true };
    overlay.checkPauseNotices(120);
    overlay.checkPauseNotices(123);
    EXPECT_FALSE(overlay.sessionInactive);
    EXPECT_EQ(
        log.lines().back(), "paused with no notice that it ended: another user; the system says it is over");
}

// The ticks at 100 and 103 count two, the missing answer at 106 clears them, and 109, 112 and 115
// make the three. One tick fewer, at 112, still leaves the pause in force.
TEST_F(PausingTest, TheScreenSaverNeedsThreeTicksWithoutOne)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::screenSaverDidStart);
    notices.screenSaver = false;
    overlay.checkPauseNotices(100);
    overlay.checkPauseNotices(103);
    notices.screenSaver.reset(); // no answer starts the count again
    overlay.checkPauseNotices(106);
    notices.screenSaver = false;
    overlay.checkPauseNotices(109);
    overlay.checkPauseNotices(112);
    EXPECT_TRUE(overlay.screenSaverRunning);
    overlay.checkPauseNotices(115);
    EXPECT_FALSE(overlay.screenSaverRunning);
    EXPECT_EQ(log.lines(),
        (std::vector<std::string> {
            "paused with no notice that it ended: screen saver; the system says it is over" }));
}

// The second half matters as much as the first: a lock makes the tick ask about the session, yet
// the screen saver's question stays unasked.
TEST_F(PausingTest, NothingIsAskedWhileNoPauseHolds)
{
    OverlayController& overlay = start();
    overlay.checkPauseNotices(100);
    EXPECT_EQ(notices.screenSaverAsks, 0);
    notices.post(SessionNotice::screenIsLocked);
    overlay.checkPauseNotices(103);
    EXPECT_EQ(notices.screenSaverAsks, 0) << "only the pauses in force are asked about";
}

// The screens' sleep is posted first but the lock is named first, so the line's order does not
// follow the order of the notices. Both pauses need two ticks and end at 103, which is why they
// share a line.
TEST_F(PausingTest, TwoPausesEndedInOneTickMakeOneLineInTheFixedOrder)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::screensDidSleep);
    notices.post(SessionNotice::screenIsLocked);
    overlay.checkPauseNotices(100);
    overlay.checkPauseNotices(103);
    EXPECT_FALSE(overlay.screenLocked);
    EXPECT_FALSE(overlay.screensAsleep);
    EXPECT_EQ(log.lines(),
        (std::vector<std::string> {
            "paused with no notice that it ended: screen locked, screens asleep; the system says "
            "it is over" }));
    EXPECT_TRUE(allRunning());
}

// The wait is measured from the tick at 200, not from the notice. At 229.9 only 29.9 s have
// passed; at 230 exactly 30 s have, and that is enough.
TEST_F(PausingTest, ASleepWithoutAWakeEndsThirtySecondsAfterTheFirstTickThatSawIt)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::willSleep);
    overlay.checkPauseNotices(200);
    overlay.checkPauseNotices(229.9);
    EXPECT_TRUE(overlay.systemSleeping);
    EXPECT_TRUE(log.lines().empty());
    overlay.checkPauseNotices(230);
    EXPECT_FALSE(overlay.systemSleeping);
    EXPECT_EQ(log.lines(),
        (std::vector<std::string> {
            "paused with no notice that it ended: going to sleep; the system says it is over" }));
    EXPECT_TRUE(allRunning());
}

TEST_F(PausingTest, MissedNoticesAreAskedAboutOnTheSlowWatchTicks)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::screenIsLocked);
    scheduler.advance(5.5); // one tick, at 3 s
    EXPECT_TRUE(overlay.screenLocked);
    scheduler.advance(0.5); // the second, at 6 s
    EXPECT_FALSE(overlay.screenLocked);
    EXPECT_EQ(overlay.watchTimerInterval(), 1.0);
}

// No notice is posted: the tick itself reads the displays' power. The first wait is 1 s and the
// second 3 s because the watch has slowed down by then, and a single tick is enough each way.
TEST_F(PausingTest, TheWatchTickFollowsTheDisplaysPower)
{
    OverlayController& overlay = start();
    notices.displaysAsleep = true;
    scheduler.advance(1);
    EXPECT_TRUE(overlay.screensAsleep);
    EXPECT_TRUE(noneRunning());
    notices.displaysAsleep = false;
    scheduler.advance(3);
    EXPECT_FALSE(overlay.screensAsleep);
    EXPECT_TRUE(allRunning());
}

TEST_F(PausingTest, GoingToSleepSavesAndRemembersOpenGiftsBeforeTheOverlaysStopThenLetsTheSleepGo)
{
    start();
    panels.wishSlip = true;
    std::vector<bool> savedAtStop;
    std::vector<bool> heldAtStop;
    for (std::size_t i = 0; i < 2; ++i) {
        // The hook records the state at the very moment an overlay stops, since looking after the
        // notice could not tell which came first. Starts are skipped, so two entries mean one stop
        // for each overlay.
        screen(i).onSetRunning = [&](bool running) {
            if (running)
                return;
            savedAtStop.push_back(QFile::exists(filePath()) && defaults.boolValue("wish.scrollWaiting"));
            heldAtStop.push_back(notices.sleepWaits);
        };
    }
    notices.post(SessionNotice::willSleep);
    EXPECT_EQ(savedAtStop, (std::vector<bool> { true, true }));
    EXPECT_EQ(heldAtStop, (std::vector<bool> { true, true })) << "the sleep waits until the overlays stopped";
    EXPECT_FALSE(notices.sleepWaits) << "then it goes ahead";
}

TEST_F(PausingTest, WakingFinishesAVictoryThatSleptThrough)
{
    start();
    Simulation& world = screen(1).world();
    // A falling bell is what makes a victory count as underway; the assertion below proves it, so
    // that the final check cannot pass on a world that never had one.
    world.bellState.fallingBells.push_back(FallingBell {});
    ASSERT_TRUE(victoryUnderway(world));
    notices.post(SessionNotice::willSleep);
    notices.post(SessionNotice::didWake);
    EXPECT_FALSE(victoryUnderway(world));
}

TEST_F(PausingTest, AWorkspaceSwitchEndsRestsAndReadsTheWindowsTwice)
{
    OverlayController& overlay = start();
    notices.post(SessionNotice::activeWorkspaceDidChange);
    EXPECT_TRUE(log.lines().empty()) << "nobody rested: nothing to say";
    // And every screen's aurora window is looked at: some managers stack a sticky window anew.
    EXPECT_EQ(screen(0).auroraBelowChecks, 1);
    EXPECT_EQ(screen(1).auroraBelowChecks, 1);

    // Prepares a resting screen with two strikes against it. The switch must clear both: the rest,
    // so the overlay runs again, and the strikes, so its repairs start from a default record.
    overlay.restingDisplays = { 12 };
    overlay.panelRepairs[12].strikes = 2;
    overlay.applyVisibility();
    ASSERT_FALSE(screen(1).isRunning());
    notices.post(SessionNotice::activeWorkspaceDidChange);
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "workspace switched: resting screens try again" }));
    EXPECT_TRUE(allRunning());
    EXPECT_EQ(overlay.panelRepairs[12], StrandedRepair {});

    // Each switch reads the windows about 150 ms and 450 ms later.
    for (const double wait : { 0.15, 0.3 }) {
        // Set back before each wait so that the second read is proved apart from the first. The
        // waits add up: 0.15 s, then 0.3 s more, makes 0.45 s after the switch, and each is
        // checked 10 ms early as well.
        overlay.lastSpaceCheck = 7;
        overlay.spacesReadDue = false;
        scheduler.advance(wait - 0.01);
        EXPECT_EQ(overlay.lastSpaceCheck, 7);
        scheduler.advance(0.01);
        EXPECT_EQ(overlay.lastSpaceCheck, 0);
        EXPECT_TRUE(overlay.spacesReadDue);
    }
}

TEST_F(PausingTest, AScreenResumedAfterTheNewYearShowDoesNotTakeItUpAgain)
{
    OverlayController& overlay = start();
    // The show's end is compared with the real clock, not the scheduler's, so the test works from
    // seconds since the epoch. An end 1 s past or 1000 s ahead leaves room for a slow run.
    const double now
        = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const bool over : { true, false }) {
        SCOPED_TRACE(over ? "the show is over" : "the show goes on");
        overlay.newYearShowEnds = over ? now - 1 : now + 1000;
        notices.post(SessionNotice::screenIsLocked);
        // Set while the screen is paused, so that resuming is what decides: the 20 s left become 0
        // if the show's end has passed and stay 20 if it has not.
        screen(0).world().fireworks().showRemaining = 20;
        notices.post(SessionNotice::screenIsUnlocked);
        EXPECT_EQ(screen(0).world().fireworks().showRemaining, over ? 0 : 20);
    }
}

} // namespace kelvara::app::testing
