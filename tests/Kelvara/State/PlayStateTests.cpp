/*
 * Drives the small state objects with fakes and counts their signals, so that setting an unchanged
 * value can be seen to stay silent. Message timers run on a fake scheduler that moves only with
 * advance(), and the tests need no real waiting. Power and session readings and modifier keys are
 * plain fields on the fakes; a test sets them first and then triggers the reading with changed(),
 * refresh() or a direct call. A spy counts only from its creation, so it has to exist before the
 * change it watches.
 */
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/OptionKeyWatcher.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/PowerMonitor.hpp"
#include "Kelvara/State/QuietMoment.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelvara::app {

namespace {

// The scheduler is declared first because the state is built on it; it is also destroyed last.
class PlayStateTest : public ::testing::Test {
protected:
    platform::FakeScheduler scheduler;
    PlayState state { scheduler };
};

} // namespace

TEST_F(PlayStateTest, StartsEmptyAndAnnouncesOnlyChanges)
{
    EXPECT_FALSE(state.ploughDriving());
    EXPECT_FALSE(state.slingshotOut());
    EXPECT_FALSE(state.playMessage().has_value());
    EXPECT_TRUE(state.fullScreenPaused().empty());

    QSignalSpy slingshot(&state, &PlayState::slingshotOutChanged);
    state.setSlingshotOut(true);
    state.setSlingshotOut(true);
    EXPECT_EQ(slingshot.count(), 1);

    QSignalSpy plough(&state, &PlayState::ploughDrivingChanged);
    // False is already the value, so nothing may be announced even on the first call.
    state.setPloughDriving(false);
    EXPECT_EQ(plough.count(), 0);

    QSignalSpy paused(&state, &PlayState::fullScreenPausedChanged);
    state.setFullScreenPaused({ 3, 1 });
    // The displays are held as a set, so the same numbers in another order are no change.
    state.setFullScreenPaused({ 1, 3 });
    EXPECT_EQ(paused.count(), 1);
    EXPECT_EQ(state.fullScreenPaused(), (std::set<std::uint32_t> { 1, 3 }));
}

TEST_F(PlayStateTest, PlayMessageClearsAfterFiveSeconds)
{
    QSignalSpy message(&state, &PlayState::playMessageChanged);
    state.setPlayMessage(QStringLiteral("No room for another tree"));
    scheduler.advance(4.9);
    EXPECT_TRUE(state.playMessage().has_value());
    scheduler.advance(0.1);
    EXPECT_FALSE(state.playMessage().has_value());
    // One signal for the text appearing and one for it going. The empty scheduler below shows that
    // the timer does not repeat.
    EXPECT_EQ(message.count(), 2);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(PlayStateTest, ANewPlayMessageGetsItsFullFiveSeconds)
{
    state.setPlayMessage(QStringLiteral("first"));
    scheduler.advance(3);
    state.setPlayMessage(QStringLiteral("second"));
    // This is second 7. The first message's timer would have fired at second 5 and taken the
    // second message with it, had it not been replaced; the new one ends at 8.
    scheduler.advance(4);
    EXPECT_EQ(state.playMessage(), QStringLiteral("second"));
    scheduler.advance(1);
    EXPECT_FALSE(state.playMessage().has_value());
}

TEST_F(PlayStateTest, TheSameMessageAgainRestartsItsTimeSilently)
{
    QSignalSpy message(&state, &PlayState::playMessageChanged);
    state.setPlayMessage(QStringLiteral("same"));
    scheduler.advance(4);
    state.setPlayMessage(QStringLiteral("same"));
    // Eight seconds after the first call the text is still there, because the repeat began a new
    // five seconds. The text did not change, so the count stays at 1.
    scheduler.advance(4);
    EXPECT_TRUE(state.playMessage().has_value());
    EXPECT_EQ(message.count(), 1);
}

TEST_F(PlayStateTest, ClearingTheMessageCancelsItsTimer)
{
    state.setPlayMessage(QStringLiteral("gone"));
    // A timer left behind could later clear a newer message before its time.
    state.setPlayMessage(std::nullopt);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(PowerMonitor, ReadsAtCreationAndFollowsChangesOnceStarted)
{
    platform::FakePowerSource source;
    source.onBattery = true;
    PowerMonitor monitor(source);
    EXPECT_TRUE(monitor.onBattery());
    EXPECT_FALSE(monitor.lowPowerMode());
    // Being on battery is enough by itself; low power mode is off here.
    EXPECT_TRUE(monitor.isPowerSaving());

    source.onBattery = false;
    source.changed(); // not started: not heard
    EXPECT_TRUE(monitor.onBattery());

    // start() only begins to listen and does not read again: the change made before it is
    // announced by the next changed(), which is why the battery spy below counts 1.
    monitor.start();
    QSignalSpy battery(&monitor, &PowerMonitor::onBatteryChanged);
    QSignalSpy lowPower(&monitor, &PowerMonitor::lowPowerModeChanged);
    source.changed();
    EXPECT_FALSE(monitor.onBattery());
    EXPECT_FALSE(monitor.isPowerSaving());
    source.lowPowerMode = true;
    source.changed();
    // A second notice with nothing new in it must not be announced.
    source.changed();
    EXPECT_TRUE(monitor.lowPowerMode());
    EXPECT_EQ(battery.count(), 1);
    EXPECT_EQ(lowPower.count(), 1);
}

TEST(PowerMonitor, StartingTwiceWatchesOnce)
{
    platform::FakePowerSource source;
    PowerMonitor monitor(source);
    monitor.start();
    monitor.start();
    EXPECT_EQ(source.watchCalls, 1);
}

TEST(PowerMonitor, StopsListeningWhenGone)
{
    platform::FakePowerSource source;
    {
        PowerMonitor monitor(source);
        monitor.start();
    }
    EXPECT_TRUE(source.watchers.empty());
    // A watcher left in the source would now call into a destroyed monitor.
    source.changed();
}

TEST(QuietMoment, FlagsFromTheSession)
{
    platform::FakeSessionSource source;
    // One reading of the session with both views of it. The plain flags fill in whatever is
    // unknown with a normal moment, while the IfKnown values stay empty so that a caller can tell
    // the difference.
    struct Case {
        std::optional<platform::LoginSession> session;
        bool asleep;
        QuietMomentFlags flags;
        std::optional<bool> lockedIfKnown;
        std::optional<bool> onConsoleIfKnown;
        bool quiet;
    };
    // A moment is quiet when the screen is locked, the display sleeps or the session is not the
    // active one. The third row, unlocked but inactive, is therefore quiet with onConsole false
    // alone.
    const Case cases[] = {
        { platform::LoginSession { false, true }, false, { false, false, true }, false, true, false },
        { platform::LoginSession { true, true }, false, { true, false, true }, true, true, true },
        { platform::LoginSession { false, false }, false, { false, false, false }, false, false, true },
        { platform::LoginSession { false, true }, true, { false, true, true }, false, true, true },
        // A session without its lock state is unlocked; without its active state, unknown.
        { platform::LoginSession { std::nullopt, true }, false, { false, false, true }, false, true, false },
        { platform::LoginSession { false, std::nullopt }, false, { false, false, true }, false, std::nullopt,
            false },
        // No session at all: both unknown, and the plain flags assume a normal moment.
        { std::nullopt, false, { false, false, true }, std::nullopt, std::nullopt, false },
    };
    for (const Case& c : cases) {
        source.session = c.session;
        source.asleep = c.asleep;
        const QuietMomentFlags flags = quietMomentFlags(source);
        // The row number for failure messages, taken from the address; this works only because c
        // is a reference into the array.
        const auto index = &c - cases;
        EXPECT_EQ(flags.screenLocked, c.flags.screenLocked) << index;
        EXPECT_EQ(flags.displayAsleep, c.flags.displayAsleep) << index;
        EXPECT_EQ(flags.onConsole, c.flags.onConsole) << index;
        EXPECT_EQ(isQuietMoment(flags), c.quiet) << index;
        const QuietMomentFlagsIfKnown known = quietMomentFlagsIfKnown(source);
        EXPECT_EQ(known.screenLocked, c.lockedIfKnown) << index;
        EXPECT_EQ(known.onConsole, c.onConsoleIfKnown) << index;
        // Sleep is read apart from the session, so it is known even when there is no session.
        EXPECT_EQ(known.displayAsleep, c.asleep) << index;
    }
}

TEST(DebugOptions, StartsOffAndAnnouncesOnlyChanges)
{
    DebugOptions options;
    EXPECT_FALSE(options.tintOverlay() || options.showStats() || options.showSurfaces()
        || options.showGrabZones() || options.santaHat() || options.shortTimers());
    EXPECT_EQ(options.fillPilesRequests() + options.clearPilesRequests() + options.newYearShowRequests()
            + options.lightningRequests(),
        0);

    QSignalSpy stats(&options, &DebugOptions::showStatsChanged);
    options.setShowStats(true);
    options.setShowStats(true);
    EXPECT_EQ(stats.count(), 1);

    QSignalSpy fill(&options, &DebugOptions::fillPilesRequestsChanged);
    QSignalSpy clear(&options, &DebugOptions::clearPilesRequestsChanged);
    options.setFillPilesRequests(options.fillPilesRequests() + 1);
    // Each kind of request has its own counter and signal; raising one must not set off another.
    EXPECT_EQ(fill.count(), 1);
    EXPECT_EQ(clear.count(), 0);
}

TEST(DebugOptions, RequestsAreActedOnOncePerNewValue)
{
    DebugOptions options;
    // The caller keeps the last value it acted on. Starting from the current one means that older
    // requests are not carried out late.
    int actedOn = options.fillPilesRequests();
    EXPECT_FALSE(takeRequest(options.fillPilesRequests(), actedOn));
    options.setFillPilesRequests(options.fillPilesRequests() + 1);
    options.setFillPilesRequests(options.fillPilesRequests() + 1);
    // Two requests made before anyone looked are answered by one action. takeRequest() moves
    // actedOn straight to 2, so the next call finds nothing new.
    EXPECT_TRUE(takeRequest(options.fillPilesRequests(), actedOn));
    EXPECT_FALSE(takeRequest(options.fillPilesRequests(), actedOn));
    EXPECT_EQ(actedOn, 2);
}

TEST(OptionKeyWatcher, ReadsTheKeysWhenCreatedAndRefreshed)
{
    platform::FakeModifierKeys keys;
    keys.optionDown = true;
    OptionKeyWatcher watcher(keys);
    EXPECT_TRUE(watcher.isHeld());
    QSignalSpy changed(&watcher, &OptionKeyWatcher::heldChanged);
    // The key is still down, so this refresh is silent and the count below is 1, from the release
    // alone.
    watcher.refresh();
    keys.optionDown = false;
    watcher.refresh();
    EXPECT_FALSE(watcher.isHeld());
    EXPECT_EQ(changed.count(), 1);
    // Shift counts as well as Alt.
    keys.shiftDown = true;
    // Alt was released above, so Shift alone has to turn the state on again.
    watcher.refresh();
    EXPECT_TRUE(watcher.isHeld());
    EXPECT_EQ(changed.count(), 2);
}

} // namespace kelvara::app
