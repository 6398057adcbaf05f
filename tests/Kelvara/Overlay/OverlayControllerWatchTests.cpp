// The controller's watch timer on fakes: its intervals, the repair of windows left on another workspace,
// realignment onto the screen and the restart of stalled frame loops.
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include "Kelvara/View/WindowSnapshot.hpp"
#include "tests/Kelvara/Overlay/RecoveryLog.hpp"

namespace kelvara::app::testing {

namespace {

using platform::SessionNotice;

// Drives the controller against two fake overlays, display 11 at index 0 and display 12 at index
// 1. A test breaks something on a fake, lets time pass, then reads what the controller did from
// the fake's counters and from the log.
class WatchTest : public OverlayControllerTest {
protected:
    // Looked up afresh on each call, so after a rebuild it gives the overlay that stands at that
    // index now. An index past the end throws instead of reading stray memory.
    FakeOverlay& screen(std::size_t index) { return fake(controller->overlays().at(index)); }

    // Moves the clock and the timers together, half a second at a time.
    void pass(double seconds)
    {
        // The added 0.5 rounds to the nearest half second before the cast truncates: 29.5 gives
        // 59.5 and so 59 steps, 0.5 gives 1.5 and so one step.
        for (int step = 0; step < static_cast<int>(seconds * 2 + 0.5); ++step) {
            // The clock goes first, so a timer that fires inside advance() already reads the new
            // time.
            clock.time += 0.5;
            scheduler.advance(0.5);
        }
    }
    // Hands over the lines logged since the last call and empties the log, so each expectation
    // speaks of its own stretch of time.
    std::vector<std::string> takeLines()
    {
        std::vector<std::string> lines = std::move(log.lines());
        // A moved-from vector holds unspecified contents; clearing it makes the log surely empty
        // for the next stretch.
        log.lines().clear();
        return lines;
    }

    RecoveryLog log;
};

using Lines = std::vector<std::string>;
using Parts = std::vector<OverlayPart>;

} // namespace

TEST_F(WatchTest, TheTimerTicksEverySecondWhileRunningEveryThreeWhilePausedAndNotAtAllWhileOff)
{
    OverlayController& overlay = start();
    EXPECT_EQ(overlay.watchTimerInterval(), 1.0);
    // The power polls serve as the tick count here: three seconds at one tick a second make three.
    scheduler.advance(3);
    EXPECT_EQ(notices.powerPolls, 3);

    notices.post(SessionNotice::screenSaverDidStart);
    EXPECT_EQ(overlay.watchTimerInterval(), 3.0);
    // Six seconds on the three-second timer add two ticks, 3 + 2 = 5.
    scheduler.advance(6);
    EXPECT_EQ(notices.powerPolls, 5);

    overlay.overlaysActive = false;
    overlay.applyVisibility();
    EXPECT_EQ(overlay.watchTimerInterval(), std::nullopt);
    // Without a timer even ten seconds leave the count at five.
    scheduler.advance(10);
    EXPECT_EQ(notices.powerPolls, 5);

    // Switched on while a pause holds: the slow timer.
    overlay.overlaysActive = true;
    overlay.applyVisibility();
    EXPECT_EQ(overlay.watchTimerInterval(), 3.0);
    notices.post(SessionNotice::screenSaverDidStop);
    EXPECT_EQ(overlay.watchTimerInterval(), 1.0);
    // Two more ticks make seven. A timer left over from one of the earlier changes would push the
    // count higher.
    scheduler.advance(2);
    EXPECT_EQ(notices.powerPolls, 7) << "one timer, not one per change";
}

// The window stays stranded throughout, so each one-second tick climbs one step: rejoin at 1 s,
// replacement at 2 s, rest from 3 s, and a new first step at 33 s.
TEST_F(WatchTest, AStrandedSnowWindowIsRejoinedThenReplacedThenRestsThirtySeconds)
{
    start();
    FakeOverlay& stranded = screen(0);
    stranded.snowStranded = true;
    pass(1);
    EXPECT_EQ(stranded.rejoins, Parts { OverlayPart::snow });
    EXPECT_EQ(takeLines(), Lines { "snow window put back on every workspace (display 11)" });

    pass(1);
    EXPECT_EQ(stranded.replacements, Parts { OverlayPart::snow });
    EXPECT_FALSE(stranded.replacedWhileRunning) << "the view is stopped while its window changes";
    EXPECT_TRUE(stranded.isRunning());
    EXPECT_TRUE(stranded.isVisible(OverlayPart::snow));
    EXPECT_EQ(takeLines(), Lines { "snow window replaced (display 11)" });

    pass(1);
    EXPECT_EQ(takeLines(), Lines { "snow window could not be brought back: paused for 30 s (display 11)" });
    EXPECT_EQ(controller->restingDisplays, std::set<std::uint32_t> { 11 });
    EXPECT_FALSE(stranded.isRunning());
    EXPECT_TRUE(screen(1).isRunning()) << "only the stranded screen rests";
    // A resting screen is not a pause of the whole controller. The fast timer has to keep running,
    // since its tick is what ends the rest.
    EXPECT_EQ(controller->watchTimerInterval(), 1.0);

    // Stops at 32.5 s, half a second before the rest that began at 3 s runs out.
    pass(29.5);
    EXPECT_FALSE(stranded.isRunning());
    EXPECT_TRUE(takeLines().empty());
    pass(0.5);
    EXPECT_TRUE(stranded.isRunning()) << "the rest ends by itself";
    EXPECT_TRUE(controller->restingDisplays.empty());
    // The tick that ends the rest also makes the first repair of the new round, hence a second
    // rejoin already.
    EXPECT_EQ(stranded.rejoins.size(), 2u) << "and the ladder starts again";
}

// Three ticks see the window stranded, in place, and stranded again. If the middle one did not
// reset the ladder, the third would replace the window instead of rejoining it.
TEST_F(WatchTest, AWindowFoundInPlaceStartsTheLadderAgain)
{
    start();
    screen(1).snowStranded = true;
    pass(1);
    screen(1).snowStranded = false;
    pass(1);
    screen(1).snowStranded = true;
    pass(1);
    EXPECT_EQ(screen(1).rejoins, (Parts { OverlayPart::snow, OverlayPart::snow }));
    EXPECT_TRUE(screen(1).replacements.empty());
}

TEST_F(WatchTest, RepairsAreCheckedAtMostOnceASecondWhateverCallsThem)
{
    OverlayController& overlay = start();
    screen(0).snowStranded = true;
    // The times are handed in directly, without the timer. The calls at 100.5 and 100.9 fall
    // within a second of the check at 100 and do nothing; the one at 101 takes the second step.
    overlay.repairPanels(100);
    overlay.repairPanels(100.5);
    overlay.repairPanels(100.9);
    EXPECT_EQ(screen(0).rejoins.size(), 1u);
    EXPECT_TRUE(screen(0).replacements.empty());
    overlay.repairPanels(101);
    EXPECT_EQ(screen(0).replacements.size(), 1u);
}

TEST_F(WatchTest, EveryWindowPollChecksTheRepairsToo)
{
    OverlayController& overlay = start();
    screen(0).snowStranded = true;
    // The scheduler stands still here, so the timer cannot tick and the rejoin can come from the
    // snapshot alone.
    clock.time += 0.5;
    overlay.applySnapshot(WindowSnapshot {}, false, {});
    EXPECT_EQ(screen(0).rejoins, Parts { OverlayPart::snow });
    clock.time += 0.5;
    overlay.applySnapshot(WindowSnapshot {}, false, {});
    EXPECT_TRUE(screen(0).replacements.empty()) << "not twice within a second";
}

TEST_F(WatchTest, ARestEndsAtOnceOnAWorkspaceSwitch)
{
    start();
    screen(0).snowStranded = true;
    // Three ticks use up rejoin and replacement and begin the rest; the assertion makes sure there
    // is a rest to end.
    pass(3);
    ASSERT_FALSE(screen(0).isRunning());
    takeLines();
    notices.post(SessionNotice::activeWorkspaceDidChange);
    EXPECT_EQ(takeLines(), Lines { "workspace switched: resting screens try again" });
    EXPECT_TRUE(screen(0).isRunning());
    // Equal to a fresh state: the switch clears the steps already taken as well as the rest.
    EXPECT_EQ(controller->panelRepairs[11], StrandedRepair {});
}

TEST_F(WatchTest, OverAFullScreenApplicationTheSnowWindowIsLeftAloneOnlyWhileItIsHiddenThere)
{
    OverlayController& overlay = start();
    // Display 12 is the one screen(1) covers.
    overlay.fullScreenDisplays = { 12 };
    screen(1).snowStranded = true;
    overlay.applyVisibility();
    pass(1);
    EXPECT_TRUE(screen(1).rejoins.empty());

    // With hiding switched off the snow window belongs over the full-screen application too, so
    // the same stranded window now gets its rejoin.
    settings.setHideOverFullScreen(false);
    overlay.applyVisibility();
    pass(1);
    EXPECT_EQ(screen(1).rejoins, Parts { OverlayPart::snow });
}

// Unlike a stranded snow window, this one does not put the screen to rest: at the third tick the
// aurora repair merely goes quiet, and the snow runs on.
TEST_F(WatchTest, TheAuroraWindowIsRepairedTwiceThenLeftAloneThirtySecondsWhileTheScreenRuns)
{
    start();
    FakeOverlay& overlay = screen(1);
    overlay.auroraShown = true;
    overlay.auroraStranded = true;
    pass(1);
    EXPECT_EQ(overlay.rejoins, Parts { OverlayPart::aurora });
    EXPECT_EQ(takeLines(), Lines { "aurora window put back on every workspace (display 12)" });
    pass(1);
    EXPECT_EQ(overlay.replacements, Parts { OverlayPart::aurora });
    EXPECT_EQ(takeLines(), Lines { "aurora window replaced (display 12)" });
    EXPECT_TRUE(overlay.isRunning()) << "an aurora replacement leaves the view running";

    overlay.auroraShown = true; // the view showed it again, and it is still elsewhere
    pass(1);
    EXPECT_TRUE(takeLines().empty());
    EXPECT_TRUE(overlay.isRunning());
    EXPECT_TRUE(controller->restingDisplays.empty());
    // Ends 32 s in, 29 s after the third tick; the next second completes the thirty and brings the
    // second rejoin.
    pass(29);
    EXPECT_EQ(overlay.rejoins.size(), 1u);
    pass(1);
    EXPECT_EQ(overlay.rejoins.size(), 2u);
}

TEST_F(WatchTest, AHiddenAuroraWindowIsNeverStranded)
{
    start();
    screen(0).auroraStranded = true;
    pass(3);
    EXPECT_TRUE(screen(0).rejoins.empty());
}

TEST_F(WatchTest, AnOverlayOffItsScreenByMoreThanOnePointIsRefitted)
{
    start();
    FakeOverlay& overlay = screen(1);
    // Starting up may refit as well, so the counts are compared with the value at this point.
    const int refits = overlay.refits;
    // Half a point to the right is within the tolerance; the 1282 below is two points off and is
    // not.
    overlay.moveTo(kelvara::Rect { 1280.5, 0, 1280, 800 });
    pass(1);
    EXPECT_EQ(overlay.refits, refits);

    overlay.moveTo(kelvara::Rect { 1282, 0, 1280, 800 });
    pass(1);
    EXPECT_EQ(overlay.refits, refits + 1);
    EXPECT_EQ(takeLines(),
        Lines { "snow window at 1280x800 at 1282,0, not on its screen at 1280x800 at 1280,0: moved back "
                "(display 12)" });
    // An entry is kept while a refit has not held; this one put the window back, so nothing is
    // left to count.
    EXPECT_TRUE(controller->realigns.empty());

    // The aurora window counts too; a refit that stuck lets the next one come at once.
    overlay.aurora = kelvara::Rect { 1280, 0, 1280, 798 };
    pass(1);
    EXPECT_EQ(overlay.refits, refits + 2);
    EXPECT_EQ(takeLines(),
        Lines { "aurora window at 1280x798 at 1280,0, not on its screen at 1280x800 at 1280,0: moved back "
                "(display 12)" });
}

// xfwm4 keeps a managed full-screen window inside the work area, under a top panel: the window is put back
// a few times, said once, and then the weather is drawn where the window is, without another line.
TEST_F(WatchTest, AWindowTheManagerKeepsOffItsScreenIsMovedBackAFewTimesThenDrawnWhereItIs)
{
    start();
    FakeOverlay& overlay = screen(1);
    const int refits = overlay.refits;
    const int otherRefits = screen(0).refits;
    // The fake now counts refits without moving, as a window does when its manager overrules the
    // request.
    overlay.refitSticks = false;
    overlay.moveTo(kelvara::Rect { 1280, 27, 1280, 800 });
    pass(1);
    EXPECT_EQ(overlay.refits, refits + 1);
    EXPECT_EQ(takeLines(),
        Lines { "snow window at 1280x800 at 1280,27, not on its screen at 1280x800 at 1280,0: moved back "
                "(display 12)" });
    pass(1);
    EXPECT_EQ(overlay.refits, refits + 1) << "tried again before the interval";
    // A minute of ticks leaves room for all the spaced tries and for many ticks after them, so
    // both the limit and the silence that follows are put to the test.
    for (int second = 0; second < 60; ++second)
        pass(1);
    EXPECT_EQ(overlay.refits, refits + OverlayController::realignTries);
    EXPECT_EQ(overlay.framesKept, 1);
    EXPECT_EQ(takeLines(),
        Lines { "snow window left where the window manager keeps it: the weather is drawn for that frame "
                "(display 12)" });
    EXPECT_EQ(screen(0).refits, otherRefits) << "the other screen was touched";
    EXPECT_EQ(screen(0).framesKept, 0);

    // The window manager lets it go back onto the screen at last: the view follows the screen again.
    overlay.moveTo(screens.list[1].frame);
    pass(1);
    // One more refit ends the kept frame, and the dropped entry lets a later shift start with a
    // full set of tries.
    EXPECT_EQ(overlay.refits, refits + OverlayController::realignTries + 1);
    EXPECT_TRUE(controller->realigns.empty());
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(WatchTest, AScreenThatWentRebuildsTheOverlaysAfterTheyHaveSettled)
{
    start();
    screens.list.pop_back(); // gone without a notice
    // This tick notices the missing screen and only marks the rebuild; both overlays still stand
    // until half a second later.
    pass(1);
    EXPECT_TRUE(controller->rebuildPending);
    EXPECT_EQ(controller->overlays().size(), 2u);
    pass(0.5);
    EXPECT_FALSE(controller->rebuildPending);
    ASSERT_EQ(controller->overlays().size(), 1u);
    EXPECT_EQ(controller->overlays()[0].screenKey, "A");
}

TEST_F(WatchTest, AStalledFrameLoopIsRestartedOnceThenNotForThirtySeconds)
{
    start();
    FakeOverlay& overlay = screen(0);
    overlay.lastFrame = clock.time;
    // Its last frame lies one second later than the other's, so after four seconds it has gone
    // exactly three without one and has to be left alone.
    screen(1).lastFrame = clock.time + 1; // exactly 3 s without a frame at the check
    pass(3);
    EXPECT_EQ(overlay.linkRestarts, 0) << "three seconds without a frame is not yet a stall";
    pass(1);
    EXPECT_EQ(overlay.linkRestarts, 1);
    EXPECT_EQ(screen(1).linkRestarts, 0);
    EXPECT_EQ(takeLines(), Lines { "frame loop restarted (display 11)" });
    // Ends 29 s after the restart at 4 s. The fake still draws nothing, so just the thirty-second
    // hold keeps the second restart back.
    pass(29);
    EXPECT_EQ(overlay.linkRestarts, 1);
    pass(1);
    EXPECT_EQ(overlay.linkRestarts, 2);
}

// The obstacles are lifted one at a time: first the stranded window of screen 1, then the sleep.
// Its restart at the end shows that each had been enough by itself, while screen 0 stays hidden to
// the last.
TEST_F(WatchTest, NoFrameLoopIsRestartedOnASleepingDisplayOrForAWindowNotShown)
{
    start();
    screen(0).lastFrame = 0;
    screen(1).lastFrame = 0;
    screen(0).snowShown = false;
    screen(0).snowStranded = true; // keeps the repair from showing it again
    screen(1).snowStranded = true;
    session.asleep = true;
    controller->watchFrameLoops(clock.time + 10);
    EXPECT_EQ(screen(0).linkRestarts, 0);
    EXPECT_EQ(screen(1).linkRestarts, 0);
    screen(1).snowStranded = false;
    controller->watchFrameLoops(clock.time + 10);
    EXPECT_EQ(screen(1).linkRestarts, 0) << "the display sleeps";
    session.asleep = false;
    controller->watchFrameLoops(clock.time + 10);
    EXPECT_EQ(screen(1).linkRestarts, 1);
    EXPECT_EQ(screen(0).linkRestarts, 0);
}

TEST_F(WatchTest, NothingIsRepairedWhilePaused)
{
    start();
    notices.post(SessionNotice::screenIsLocked);
    session.session = platform::LoginSession { true, true };
    screen(0).snowStranded = true;
    screen(0).lastFrame = -100;
    // Long enough for three ticks of the slow timer, and for each step a running controller would
    // have taken.
    pass(9);
    EXPECT_TRUE(screen(0).rejoins.empty());
    EXPECT_EQ(screen(0).linkRestarts, 0);
    EXPECT_TRUE(takeLines().empty());
}

} // namespace kelvara::app::testing
