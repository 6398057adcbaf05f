// The gifts' panels behind the overlay's interface: a letter gift opens Santa's letter and a wish gift
// the wish slip, each on the gift's screen, and each counts as open until it closes.
#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Platform/Fakes/FakeClickMonitor.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <QApplication>

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

// Holds two fake screens side by side and an overlay on the right-hand one, so a panel that falls
// back to the main screen shows up as a wrong x.
class GiftPanelsTest : public ::testing::Test {
protected:
    GiftPanelsTest() { screens.list = { fakeScreen("A", 11, 0), fakeScreen("B", 12, 1280) }; }
    ~GiftPanelsTest() override
    {
        panels.letter().close();
        panels.wishSlip().dismissUnlessSending();
        // Widgets released with deleteLater go only when this event is delivered, and no event
        // loop runs here; delivering it now destroys them while the fixture's members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    platform::FakeScreenSource screens;
    FakeOverlay overlay { OverlaySpec {
        fakeScreen("B", 12, 1280), std::nullopt, 25, std::make_shared<SnowStore>() } };
    platform::FakeScheduler scheduler;
    platform::FakeClickMonitor letterClicks;
    platform::FakeClickMonitor wishClicks;
    // Declared last, so destroyed first: it holds references to the screens and scheduler and
    // pointers to both click monitors.
    DesktopPanels panels { screens, scheduler, { nullptr, nullptr, &letterClicks, &wishClicks }, nullptr };
};

TEST_F(GiftPanelsTest, ALetterGiftOpensTheLetterOnItsScreen)
{
    ASSERT_TRUE(panels.letterArtAvailable());
    int closes = 0;
    SantaLetters::Written letter;
    letter.greeting = "Dear Ada,";
    letter.body = { "Hello." };
    ASSERT_TRUE(panels.showLetter(letter, { 1500, 700 }, &overlay, [&closes] { ++closes; }));
    EXPECT_TRUE(panels.letterOpen());
    EXPECT_TRUE(panels.anyOpen());
    // Centred on the second screen's visible frame (1280 + 640, 28 + 386).
    EXPECT_EQ(panels.letter().panel()->geometry(), QRect(1920 - 260, 414 - 350, 520, 700));
    // The letter spans x 1660 to 2180 and y 64 to 764, so (10, 10) is a click outside it.
    letterClicks.click(10, 10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panels.letterOpen());
    EXPECT_EQ(closes, 1);
}

TEST_F(GiftPanelsTest, AWishGiftOpensTheSlipAndWithoutAnOverlayTheMainScreen)
{
    int dismissed = 0;
    WishSlipHandlers handlers;
    handlers.dismissed = [&dismissed] { ++dismissed; };
    ASSERT_TRUE(panels.showWishSlip(&overlay, handlers));
    EXPECT_TRUE(panels.wishSlipOpen());
    // Same centre as the letter: left 1920 - 260 = 1660, top 414 - 165 = 249.
    EXPECT_EQ(panels.wishSlip().panel()->geometry(), QRect(1920 - 260, 414 - 165, 520, 330));
    // Showing a second slip replaces the open one, whose dismissed handler must run exactly once.
    ASSERT_TRUE(panels.showWishSlip(nullptr, handlers));
    EXPECT_EQ(dismissed, 1);
    // Without an overlay the centre is screen A's, x 640, so the left edge is 380.
    EXPECT_EQ(panels.wishSlip().panel()->geometry(), QRect(640 - 260, 414 - 165, 520, 330));
}

} // namespace
} // namespace kelvara::app::testing
