// Santa's gifts, letters and wishes across the screens: what each world did reaches the diary and the
// panels, a gift opens as the rotation's kind, an owed gift comes back, and the care note is never lost.
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include "Engine/Christmas/SantaState.hpp"
#include "Kelvara/State/SantaDiary.hpp"

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

class GiftsTest : public DatedControllerTest {
protected:
    // Started, its settings applied and every screen's ground ready.
    void startOn(double date)
    {
        startAt(date);
        scheduler.advance(0);
        for (const char* key : { "A", "B" })
            fake(overlayOf(key)).sync();
    }

    void snapshot() { controller->applySnapshot(WindowSnapshot {}, false, {}); }

    // A gift resting in the world at (x, y), opened by the user.
    void openGiftOn(const std::string& key, double x = 600, double y = 700)
    {
        SantaGift gift;
        gift.x = x;
        gift.y = y;
        gift.state = SantaGift::State::open;
        world(key).santaState.gift = gift;
        world(key).santaState.giftsOpened += 1;
        snapshot();
    }
    GiftKind rotation() const { return SantaDiary::giftRotation(defaults); }
};

TEST_F(GiftsTest, GiftsComeAsLetterWishCardAndAgainLetter)
{
    panels.hasWishSlip = true;
    startOn(december16);
    // A letter without the letter's pictures: Santa's note, 76 pt above the gift, for 30 s.
    openGiftOn("B", 600, 700);
    ASSERT_EQ(panels.quotes.size(), 1u);
    EXPECT_EQ(panels.quotes[0].displayID, 12u);
    EXPECT_EQ(panels.quotes[0].seconds, 30);
    EXPECT_EQ(panels.quotes[0].point.x, 1280 + 600);
    EXPECT_EQ(panels.quotes[0].point.y, 700 - 76);
    EXPECT_EQ(rotation(), GiftKind::letter) << "the rotation moves only when the panel closes";
    panels.closeQuote();
    EXPECT_EQ(rotation(), GiftKind::wish);

    // The wish slip, on the screen of the gift.
    openGiftOn("B");
    EXPECT_TRUE(panels.wishSlip);
    EXPECT_EQ(panels.wishSlipFor, 12u);
    panels.wishSlip = false;
    panels.slipHandlers.sent(std::nullopt, Vec2 { 1500, 300 });
    EXPECT_EQ(rotation(), GiftKind::card);

    // Panels without a snow card: Santa's note stands in and the rotation goes on to the letter.
    openGiftOn("A");
    ASSERT_EQ(panels.quotes.size(), 2u);
    EXPECT_EQ(panels.quotes[1].displayID, 11u);
    panels.closeQuote();
    EXPECT_EQ(rotation(), GiftKind::letter);
    // A second close of the same card runs nothing.
    panels.closeQuote();
    EXPECT_EQ(rotation(), GiftKind::letter);
}

// A gift whose window never reaches the screen (a window manager that failed it) is not used up: it
// stays owed, the rotation stays, the window goes without its hooks and the user is told once. A gift
// whose window shows is used up.
TEST_F(GiftsTest, AGiftWhoseWindowNeverShowsStaysOwed)
{
    panels.hasWishSlip = true;
    SantaDiary::advanceGiftRotation(defaults); // the wish
    startOn(december16);
    panels.giftShown = false;
    defaults.setObject("santa.giftWaiting", true);
    openGiftOn("B");
    ASSERT_TRUE(panels.wishSlip);
    scheduler.advance(OverlayController::giftShowSeconds / 2);
    EXPECT_TRUE(defaults.boolValue("santa.giftWaiting")) << "owed until its window shows";
    EXPECT_EQ(panels.discarded, 0);
    scheduler.advance(OverlayController::giftShowSeconds);
    EXPECT_EQ(panels.discarded, 1);
    EXPECT_FALSE(panels.wishSlip);
    EXPECT_TRUE(defaults.boolValue("santa.giftWaiting"));
    EXPECT_EQ(rotation(), GiftKind::wish);
    ASSERT_EQ(userNotices.shown.size(), 1u);
    EXPECT_EQ(userNotices.shown[0].title, "Santa's gift could not open");

    // Once more: kept again, told no more.
    openGiftOn("B");
    scheduler.advance(OverlayController::giftShowSeconds * 2);
    EXPECT_EQ(panels.discarded, 2);
    EXPECT_EQ(userNotices.shown.size(), 1u);

    // Shown at last: used up, and dismissing the slip owes it again as the scroll.
    panels.giftShown = true;
    openGiftOn("B");
    scheduler.advance(OverlayController::giftShowSeconds);
    EXPECT_FALSE(defaults.boolValue("santa.giftWaiting"));
    EXPECT_EQ(panels.discarded, 2);
    panels.slipHandlers.dismissed();
    scheduler.advance(OverlayController::giftShowSeconds);
    EXPECT_TRUE(defaults.boolValue("santa.giftWaiting"));
}

// A letter is owed until its window shows, as the card and the slip are: a quit before then keeps it.
TEST_F(GiftsTest, ALetterIsOwedUntilItsWindowShows)
{
    panels.hasLetterArt = true;
    while (rotation() != GiftKind::letter)
        SantaDiary::advanceGiftRotation(defaults);
    startOn(december16);
    panels.giftShown = false;
    defaults.setObject("santa.giftWaiting", true);
    openGiftOn("B");
    ASSERT_TRUE(panels.letter);
    EXPECT_TRUE(panels.quotes.empty()) << "a letter, not a note";
    scheduler.advance(OverlayController::giftShowSeconds / 2);
    EXPECT_TRUE(defaults.boolValue("santa.giftWaiting")) << "owed until its window shows";
    panels.giftShown = true;
    scheduler.advance(OverlayController::giftShowSeconds);
    EXPECT_FALSE(defaults.boolValue("santa.giftWaiting"));
    EXPECT_EQ(panels.discarded, 0);
}

// A gift's panel that closes as the program quits, after the controller has gone, still moves the
// rotation on: the same kind of gift does not come twice.
TEST_F(GiftsTest, APanelClosingAfterTheControllerWentStillMovesTheRotationOn)
{
    startOn(december16);
    openGiftOn("B");
    ASSERT_EQ(panels.quotes.size(), 1u);
    EXPECT_EQ(rotation(), GiftKind::letter);
    controller.reset();
    panels.closeQuote();
    EXPECT_EQ(rotation(), GiftKind::wish);
}

TEST_F(GiftsTest, DismissedWishLeavesTheScrollOwedAndAfterARestartItComesBack)
{
    panels.hasWishSlip = true;
    defaults.setObject(SantaDiary::giftRotationKey, std::int64_t { 1 });
    startOn(december16);
    openGiftOn("A");
    ASSERT_TRUE(panels.wishSlip);
    panels.wishSlip = false;
    panels.slipHandlers.dismissed();
    EXPECT_TRUE(defaults.boolValue(OverlayController::giftWaitingKey));
    EXPECT_TRUE(defaults.boolValue(OverlayController::scrollWaitingKey));
    EXPECT_EQ(rotation(), GiftKind::wish);

    // The next run sets the scroll down on the home screen's world at its first snapshot, once.
    startOn(december16);
    world("A").santaState.gift.reset();
    snapshot();
    ASSERT_TRUE(world("A").santaState.gift.has_value());
    EXPECT_TRUE(world("A").santaState.gift->scroll);
    EXPECT_FALSE(world("B").santaState.gift.has_value());
}

TEST_F(GiftsTest, AnOwedGiftOfAScreenThatWentAwayComesBackOnTheHomeScreen)
{
    startOn(december16);
    // Santa drops the day's gift on B; B goes before it is opened.
    SantaGift gift;
    gift.x = 600;
    gift.y = 700;
    gift.state = SantaGift::State::resting;
    world("B").santaState.gift = gift;
    world("B").santaState.giftsDropped += 1;
    snapshot();
    EXPECT_FALSE(world("A").santaState.gift.has_value()) << "the owed gift lies on B";
    EXPECT_TRUE(defaults.boolValue(OverlayController::giftWaitingKey));
    EXPECT_EQ(defaults.stringValue(SantaDiary::lastGiftDayKey), std::optional<std::string>("2026-12-16"));
    EXPECT_FALSE(world("A").santaState.santaBringsGift);

    screens.list = { fakeScreen("A", 11, 0) };
    controller->rebuildOverlays();
    ASSERT_EQ(controller->overlays().size(), 1u);
    EXPECT_FALSE(world("A").santaState.gift.has_value());
    snapshot();
    ASSERT_TRUE(world("A").santaState.gift.has_value());
    EXPECT_FALSE(world("A").santaState.gift->scroll);
    // Opening it there brings the rotation's panel on that screen.
    world("A").santaState.giftsOpened += 1;
    snapshot();
    EXPECT_FALSE(defaults.boolValue(OverlayController::giftWaitingKey));
    ASSERT_EQ(panels.quotes.size(), 1u);
    EXPECT_EQ(panels.quotes[0].displayID, 11u);
}

TEST_F(GiftsTest, CountersReachTheDiaryOncePerChange)
{
    startOn(december16);
    world("A").bellState.victories = 2; // won twice between two snapshots
    world("B").santaState.visitGiftsDropped = 1;
    snapshot();
    snapshot();
    EXPECT_EQ(defaults.integerValue(SantaDiary::bellsRungKey), 2);
    EXPECT_TRUE(defaults.boolValue(OverlayController::giftWaitingKey));
    // A visit's gift leaves the day's gift to come.
    EXPECT_FALSE(defaults.stringValue(SantaDiary::lastGiftDayKey).has_value());
}

TEST_F(GiftsTest, CaughtWishGetsSantasReplyOrTheCareNoteOnce)
{
    panels.hasWishSlip = true;
    defaults.setObject(SantaDiary::giftRotationKey, std::int64_t { 1 });
    settings.setKeepWishes(true);
    startOn(december16);
    openGiftOn("A");
    panels.slipHandlers.sent(std::string("some days I can't go on"), Vec2 { 640, 500 });
    EXPECT_TRUE(defaults.boolValue(SantaDiary::careOwedKey));
    EXPECT_EQ(SantaDiary::savedWishes(defaults).size(), 1u);
    ASSERT_TRUE(world("A").santaState.wishStar.has_value());
    snapshot();
    EXPECT_TRUE(panels.quotes.empty()) << "no note while the star is on its way";

    world("A").santaState.wishStar.reset();
    world("A").santaState.wishesCaught += 1;
    snapshot();
    ASSERT_EQ(panels.quotes.size(), 1u);
    EXPECT_EQ(panels.quotes[0].seconds, 120);
    EXPECT_NE(panels.quotes[0].text.find("you matter"), std::string::npos);
    // Centred on the screen, below the reply band.
    EXPECT_EQ(panels.quotes[0].point.x, 640);
    EXPECT_FALSE(defaults.boolValue(SantaDiary::careOwedKey));

    // The next caught wish gets Santa's reply.
    world("A").santaState.wishesCaught += 1;
    snapshot();
    ASSERT_EQ(panels.quotes.size(), 2u);
    EXPECT_EQ(panels.quotes[1].seconds, 14);
}

TEST_F(GiftsTest, CareNoteThatCannotBeShownWaitsAlsoAcrossARestart)
{
    startOn(december16);
    defaults.setObject(SantaDiary::careOwedKey, true);
    // Caught while its screen is stopped: nothing shows, nothing is dropped.
    for (Overlay& overlay : controller->overlays())
        fake(overlay).running = false;
    world("A").santaState.wishesCaught += 1;
    snapshot();
    EXPECT_TRUE(panels.quotes.empty());
    EXPECT_TRUE(defaults.boolValue(SantaDiary::careOwedKey));

    // A restart: the first snapshot with a running screen shows it.
    startOn(december16);
    snapshot();
    ASSERT_EQ(panels.quotes.size(), 1u);
    EXPECT_EQ(panels.quotes[0].seconds, 120);
    EXPECT_FALSE(defaults.boolValue(SantaDiary::careOwedKey));
    snapshot();
    EXPECT_EQ(panels.quotes.size(), 1u);
}

TEST_F(GiftsTest, WishStarRisesInsideTheScreen)
{
    panels.hasWishSlip = true;
    struct Case {
        Vec2 point; // global, y down
        double x, y; // in B's world
    };
    const Case cases[] = {
        { { 1280 + 500, 400 }, 500, 400 },
        { { 100, 400 }, 40, 400 }, // left of B altogether
        { { 1280 + 1275, 10 }, 1240, 80 },
        { { 1280 + 600, 5000 }, 600, 760 },
    };
    for (const Case& c : cases) {
        defaults.setObject(SantaDiary::giftRotationKey, std::int64_t { 1 });
        startOn(december16);
        openGiftOn("B");
        panels.slipHandlers.sent(std::nullopt, c.point);
        ASSERT_TRUE(world("B").santaState.wishStar.has_value());
        EXPECT_EQ(world("B").santaState.wishStar->x, c.x);
        EXPECT_EQ(world("B").santaState.wishStar->startY, c.y);
    }
}

TEST_F(GiftsTest, SendSantaFliesOnTheHomeScreenInSeasonOnly)
{
    struct Case {
        double date;
        bool art;
        bool flies;
    };
    const Case cases[] = { { december16, true, true }, { june1, true, false }, { december16, false, false } };
    settings.setSantaAnyTime(false);
    for (const Case& c : cases) {
        santaArt = c.art;
        startOn(c.date);
        controller->sendSanta();
        EXPECT_EQ(world("A").santaState.santa.has_value(), c.flies);
        EXPECT_FALSE(world("B").santaState.santa.has_value());
        if (c.flies) {
            EXPECT_TRUE(world("A").santaState.santaBringsGift) << "the day's gift is due";
        }
    }
}

} // namespace
} // namespace kelvara::app::testing
