// Santa's visits and the jingle bells as the settings, the season, the day's gift and the open panels
// write them into every screen's world.
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include "Engine/Christmas/BellState.hpp"
#include "Engine/Christmas/SantaState.hpp"
#include "Engine/Toys/SnowToys.hpp"

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

// Starts the controller at a chosen date and checks the Santa and bell values it writes into the
// worlds of screens A and B. The tests change settings, stored defaults, picture flags or open
// panels, let the controller apply them, and then read the worlds. A changed setting needs
// settle() before the checks. Changes to defaults, panels, pictures or a world's own state are
// followed by reapply(), which alters a setting to make the controller look at them again.
class ChristmasSwitchesTest : public DatedControllerTest {
protected:
    ChristmasSwitchesTest() { wallTime = december16; }

    // Runs what the scheduler has due now without moving its time on, so a changed setting reaches
    // the worlds before they are checked.
    void settle() { scheduler.advance(0); }
    // Applies the settings once more, as any applied setting does.
    void reapply()
    {
        // The new speed has to differ from the old one to count as a change: 0.5 becomes 0.6, and
        // any other speed becomes 0.5. Repeated calls therefore keep alternating.
        settings.setSpeed(settings.speed() == 0.5 ? 0.6 : 0.5);
        settle();
    }
};

TEST_F(ChristmasSwitchesTest, SantaVisitsOnlyTheHomeScreenWhenEveryConditionHolds)
{
    struct Case {
        const char* name;
        bool isOn, santaVisits, art, anyTime;
        double date;
        bool visits;
    };
    // The first row meets every condition and the next four each break one of them. The last row
    // shows that "any time" lifts the limit of the season.
    const Case cases[] = {
        { "all in December", true, true, true, false, december16, true },
        { "weather off", false, true, true, false, december16, false },
        { "visits off", true, false, true, false, december16, false },
        { "pictures missing", true, true, false, false, december16, false },
        { "June", true, true, true, false, june1, false },
        { "June, any time", true, true, true, true, june1, true },
    };
    for (const Case& c : cases) {
        settings.setIsOn(c.isOn);
        settings.setSantaVisits(c.santaVisits);
        settings.setSantaAnyTime(c.anyTime);
        // Set before startAt, so the controller finds the pictures present or missing when it
        // starts.
        santaArt = c.art;
        startAt(c.date);
        EXPECT_EQ(world("A").santaState.santaVisits, c.visits) << c.name;
        // B gets no visits even in the rows where all conditions hold, because A is the home
        // screen.
        EXPECT_FALSE(world("B").santaState.santaVisits) << c.name;
    }
}

TEST_F(ChristmasSwitchesTest, SwitchingVisitsAndBellsReachesEveryWorld)
{
    settings.setSantaVisits(true);
    settings.setBellsShow(true);
    startAt(december16);
    for (const char* key : { "A", "B" })
        EXPECT_TRUE(world(key).bellState.bellsEnabled) << key;
    // Unlike the bells, which are on for both screens, visits are on for A alone.
    EXPECT_TRUE(world("A").santaState.santaVisits);

    settings.setSantaVisits(false);
    settings.setBellsShow(false);
    settle();
    for (const char* key : { "A", "B" }) {
        EXPECT_FALSE(world(key).santaState.santaVisits) << key;
        EXPECT_FALSE(world(key).bellState.bellsEnabled) << key;
    }

    settings.setSantaVisits(true);
    settings.setBellsShow(true);
    settle();
    EXPECT_TRUE(world("A").santaState.santaVisits);
    for (const char* key : { "A", "B" })
        EXPECT_TRUE(world(key).bellState.bellsEnabled) << key;

    // Out of season the bells stay away unless Santa may come any time.
    wallTime = june1;
    settings.setSantaAnyTime(false);
    settle();
    EXPECT_FALSE(world("A").bellState.bellsEnabled);
    settings.setSantaAnyTime(true);
    settle();
    EXPECT_TRUE(world("B").bellState.bellsEnabled);
}

TEST_F(ChristmasSwitchesTest, ShortTimersShortenTheDelayBetweenFlights)
{
    startAt(december16);
    // 10800 to 14400 seconds is three to four hours between flights. Short timers cut that to 60
    // to 90 seconds.
    EXPECT_EQ(world("A").santaDelaySeconds().lower, 10800);
    EXPECT_EQ(world("A").santaDelaySeconds().upper, 14400);
    debug.setShortTimers(true);
    settle();
    EXPECT_EQ(world("B").santaDelaySeconds().lower, 60);
    EXPECT_EQ(world("B").santaDelaySeconds().upper, 90);
}

TEST_F(ChristmasSwitchesTest, TheDaysGiftComesOnlyWhileNothingIsOwedOrOpen)
{
    startAt(december16);
    EXPECT_TRUE(world("A").santaState.santaBringsGift) << "no gift day stored";

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool brings;
    };
    // The controller's day is 2026-12-16, so a gift stored for the 15th leaves today's free and
    // one stored for the 16th uses it up. The quote card does not hold the gift back, though it
    // does stop the bells from winning.
    const Case cases[] = {
        { "a gift yesterday", [&] { defaults.setObject("santa.lastGiftDay", std::string("2026-12-15")); },
            true },
        { "a gift today", [&] { defaults.setObject("santa.lastGiftDay", std::string("2026-12-16")); },
            false },
        { "a gift owed", [&] { defaults.setObject("santa.giftWaiting", true); }, false },
        { "the letter open", [&] { panels.letter = true; }, false },
        { "the wish slip open", [&] { panels.wishSlip = true; }, false },
        { "the snow card open", [&] { panels.snowCard = true; }, false },
        { "only the quote card open", [&] { panels.quoteCard = true; }, true },
    };
    for (const Case& c : cases) {
        // Stored values and panels outlast a row, so all of them are put back first; otherwise a
        // gift owed in one row would block the rows after it.
        defaults.removeObject("santa.lastGiftDay");
        defaults.removeObject("santa.giftWaiting");
        panels.letter = panels.wishSlip = panels.snowCard = panels.quoteCard = false;
        c.arrange();
        // Stored values and panels are not settings, so a setting has to change before the
        // controller reads them again.
        reapply();
        for (const char* key : { "A", "B" })
            EXPECT_EQ(world(key).santaState.santaBringsGift, c.brings) << c.name << " on " << key;
    }
}

TEST_F(ChristmasSwitchesTest, BellsWinOnlyWithSantasPicturesNoGiftOwedAndNoPanelOpen)
{
    startAt(december16);
    EXPECT_TRUE(world("A").bellState.bellsWin);
    panels.quoteCard = true;
    reapply();
    EXPECT_FALSE(world("A").bellState.bellsWin);
    // Each obstacle is taken away before the next is put in place, so every failed win has a
    // single cause.
    panels.quoteCard = false;
    defaults.setObject("santa.giftWaiting", true);
    reapply();
    EXPECT_FALSE(world("B").bellState.bellsWin);
    defaults.removeObject("santa.giftWaiting");
    santaArt = false;
    reapply();
    EXPECT_FALSE(world("A").bellState.bellsWin);
    // Missing pictures stop Santa's visits as well as the win.
    EXPECT_FALSE(world("A").santaState.santaVisits);
}

TEST_F(ChristmasSwitchesTest, BellsHangAsDecorationOnTheHomeScreenUntilASlingshotStands)
{
    settings.setPlayWithSnow(true);
    startAt(december16);
    for (Overlay& overlay : controller->overlays())
        fake(overlay).sync();
    EXPECT_TRUE(world("A").bellState.bellsDecoration);
    EXPECT_FALSE(world("B").bellState.bellsDecoration);
    // The slingshot is placed on B, yet the decoration goes from A: the controller looks for one
    // on all screens, not just on the screen with the bells.
    ASSERT_TRUE(placeSlingshot(world("B"), std::nullopt));
    reapply();
    EXPECT_FALSE(world("A").bellState.bellsDecoration);
}

TEST_F(ChristmasSwitchesTest, AVictoryAnywhereBlocksTheBellsEverywhere)
{
    startAt(december16);
    EXPECT_FALSE(world("A").bellState.bellsBlocked);
    // One falling bell, with nothing else set, is enough to count as a victory. It is put on B
    // alone, so A can be blocked only through the controller.
    world("B").bellState.fallingBells.emplace_back();
    reapply();
    EXPECT_TRUE(world("A").bellState.bellsBlocked);
    EXPECT_TRUE(world("B").bellState.bellsBlocked);
}

TEST_F(ChristmasSwitchesTest, TheHintIsShownOnceAndRemembered)
{
    startAt(december16);
    EXPECT_TRUE(world("A").bellState.bellsHintPending);
    // A hint time in B's world means the hint has been shown there. The next application finds it,
    // stores bells.hintShown and withdraws the pending hint from A too.
    world("B").bellState.bellsHintAt = 3.0;
    reapply();
    EXPECT_FALSE(world("A").bellState.bellsHintPending);
    EXPECT_TRUE(defaults.boolValue("bells.hintShown"));
    // Shown once: after the hint has gone no world asks for it again.
    world("B").bellState.bellsHintAt.reset();
    reapply();
    EXPECT_FALSE(world("A").bellState.bellsHintPending);
}

TEST_F(ChristmasSwitchesTest, TheCornerStarShowsOnTheDayOfAWishWhileTheBellsDo)
{
    settings.setBellsShow(true);
    // The wish day is stored as text and has to be the controller's current day; the 15th is
    // already too old on the 16th.
    defaults.setObject("wish.day", std::string("2026-12-16"));
    startAt(december16);
    EXPECT_TRUE(world("A").santaState.wishCornerStar);
    defaults.setObject("wish.day", std::string("2026-12-15"));
    reapply();
    EXPECT_FALSE(world("A").santaState.wishCornerStar);
    defaults.setObject("wish.day", std::string("2026-12-16"));
    // The day matches again here, so the hidden bells alone take the star away.
    settings.setBellsShow(false);
    settle();
    EXPECT_FALSE(world("A").santaState.wishCornerStar);
}

TEST_F(ChristmasSwitchesTest, TheNextGiftKindFollowsTheStoredRotation)
{
    startAt(december16);
    EXPECT_EQ(world("A").bellState.nextGiftKind, GiftKind::letter);
    // Stored position 2 gives the card. With nothing stored, or with text that is no number, the
    // rotation begins at the letter.
    defaults.setObject("santa.giftRotation", std::int64_t { 2 });
    reapply();
    EXPECT_EQ(world("A").bellState.nextGiftKind, GiftKind::card);
    defaults.setObject("santa.giftRotation", std::string("junk"));
    reapply();
    EXPECT_EQ(world("A").bellState.nextGiftKind, GiftKind::letter);
}

} // namespace
} // namespace kelvara::app::testing
