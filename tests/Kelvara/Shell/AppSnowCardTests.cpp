// The snow card in the running program: a gift of the card kind opens the editor on the gift's screen
// with the user's settings, closing it lets the gift go, and the card's folder is emptied through the
// program's own cleaner.

#include "Engine/Christmas/SantaState.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "tests/Kelvara/Shell/AppDelegateFixture.hpp"

#include <QApplication>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

namespace {

class AppSnowCardTest : public AppDelegateTest {
protected:
    AppSnowCardTest() { desktopPanels = &realPanels; }
    ~AppSnowCardTest() override
    {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppDelegate& launch()
    {
        AppDelegate& app = makeDelegate();
        EXPECT_TRUE(app.finishLaunching());
        app.settings().setSantaName(QStringLiteral("Ada"));
        app.settings().setSnowWallpaper(QStringLiteral("w3-village"));
        app.settings().setCardFooter(false);
        defaults.setObject(SantaDiary::giftRotationKey, std::int64_t { 2 });
        return app;
    }

    // The user opens a gift lying on the screen's world.
    void openGiftOn(const std::string& key)
    {
        Simulation& world = appOverlay(key).view->world();
        SantaGift gift;
        gift.x = 600;
        gift.y = 700;
        gift.state = SantaGift::State::open;
        world.santaState.gift = gift;
        world.santaState.giftsOpened += 1;
        delegate->overlayController()->applySnapshot(WindowSnapshot {}, false, {});
    }

    DesktopPanels realPanels { screens, scheduler, {}, &motion };
};

} // namespace

TEST_F(AppSnowCardTest, ACardGiftOpensTheEditorWithTheSettingsAndClosingLetsTheGiftGo)
{
    launch();
    defaults.setObject(OverlayController::giftWaitingKey, true);
    const int clearedBefore = snowCardFolderCleared;
    openGiftOn("B");

    SnowCardController* card = realPanels.snowCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isOpen()) << "a card gift opens the card, not Santa's note";
    EXPECT_TRUE(realPanels.snowCardOpen());
    EXPECT_TRUE(realPanels.anyOpen());
    EXPECT_FALSE(realPanels.quoteCardOpen());
    ASSERT_NE(card->panel()->findChild<SnowCardEditor*>(), nullptr);
    EXPECT_EQ(card->model()->from(), QStringLiteral("Ada"));
    EXPECT_EQ(card->model()->wallpaperID(), QStringLiteral("w3-village"));
    EXPECT_FALSE(card->model()->footer());
    // Centred on the visible frame of the gift's screen B (x 1280, y 28, 1280 x 772).
    EXPECT_EQ(card->panel()->geometry().topLeft(), QPoint(1920 - 274, 28 + 386 - 374));
    EXPECT_EQ(snowCardFolderCleared, clearedBefore + 1) << "every card starts with an empty folder";
    EXPECT_EQ(SantaDiary::giftRotation(defaults), GiftKind::card) << "the gift is open while the card is";

    card->model()->close();
    EXPECT_FALSE(realPanels.snowCardOpen());
    EXPECT_EQ(snowCardFolderCleared, clearedBefore + 2);
    EXPECT_FALSE(defaults.boolValue(OverlayController::giftWaitingKey));
    EXPECT_EQ(SantaDiary::giftRotation(defaults), GiftKind::letter);
}

TEST_F(AppSnowCardTest, TheCardReadsTheSettingsAsTheyAreWhenItOpens)
{
    AppDelegate& app = launch();
    app.settings().setSantaName(QStringLiteral("Bea"));
    app.settings().setCardFooter(true);
    ASSERT_TRUE(realPanels.showSnowCard(nullptr, nullptr));
    SnowCardController* card = realPanels.snowCard();
    EXPECT_EQ(card->model()->from(), QStringLiteral("Bea"));
    EXPECT_TRUE(card->model()->footer());
    // Without an overlay the card stands on the main screen.
    EXPECT_EQ(card->panel()->geometry().topLeft(), QPoint(640 - 274, 28 + 386 - 374));
    card->close();
}

// Quitting with a card open keeps the gift owed: the program's teardown unplugs the card without
// counting the gift as opened.
TEST_F(AppSnowCardTest, QuittingWithTheCardOpenLeavesTheGiftOwedAndUnplugsTheCard)
{
    launch();
    openGiftOn("A");
    ASSERT_TRUE(realPanels.snowCardOpen());
    delegate->prepareToQuit();
    EXPECT_TRUE(defaults.boolValue(OverlayController::giftWaitingKey));
    delegate.reset();
    EXPECT_EQ(realPanels.snowCard(), nullptr);
    EXPECT_FALSE(realPanels.showSnowCard(nullptr, nullptr)) << "no program, no card";
    EXPECT_EQ(SantaDiary::giftRotation(defaults), GiftKind::card);
}

} // namespace kelvara::app::testing
