/*
 * Drives FirstTipsController on a fake clock and records the bubbles it asks for. Tests change the
 * fixture's scene, icon place, snowman count or shortcut, advance the clock, and then compare the
 * recorded bubbles with the progress saved in the fake defaults. Timing is central: the controller
 * looks at the scene every 4 seconds, so a tip appears on the first tick at or after the moment it
 * becomes due. Showing a tip and recording it as done are separate things, and several tests check
 * one without the other.
 */
#include "Kelvara/Tips/FirstTipsController.hpp"

#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara::app {
namespace {

using TipGeometry::Pointing;
using Strings = std::vector<std::string>;

// The arguments of one show call, kept so that tests can inspect bubbles after they have gone.
struct Shown {
    TipContent content;
    Pointing pointing;
    Vec2 point;
    double seconds;
};

// Hides itself after its seconds on the same fake clock, as the real bubble does.
class FakeBubble final : public TipBubbleHost {
public:
    explicit FakeBubble(platform::FakeScheduler& scheduler)
        : scheduler_(scheduler)
    {
    }
    void show(const TipContent& content, Pointing pointing, Vec2 point, double seconds) override
    {
        // Cancels the previous bubble's timer, which would otherwise hide the new bubble early.
        // Passing false keeps the replacement out of fadedOut.
        hide(false);
        shows.push_back({ content, pointing, point, seconds });
        showing_ = true;
        hideTimer_ = scheduler_.startOneShot(seconds, [this] { hide(true); });
    }
    void hide(bool animated) override
    {
        // 0 means that no timer is set.
        if (hideTimer_ != 0)
            scheduler_.cancel(hideTimer_);
        hideTimer_ = 0;
        // Counts only an animated hide of a bubble that was up, so hiding twice adds one at most.
        if (showing_ && animated)
            ++fadedOut;
        showing_ = false;
    }
    bool isShowing() const override { return showing_; }

    // Grows with each show and is not cleared by hide, so indexes follow the order of showing.
    std::vector<Shown> shows;
    int fadedOut = 0;

private:
    platform::FakeScheduler& scheduler_;
    platform::Scheduler::TimerID hideTimer_ = 0;
    bool showing_ = false;
};

class FirstTipsControllerTest : public testing::Test {
protected:
    FirstTipsControllerTest()
    {
        // The scene is read anew on each call, so a test can change it between ticks.
        tips.setScene([this] { return scene; });
        scene.playAllowed = true;
    }

    // Runs the clock to the given second since the fixture was made.
    void runTo(double seconds) { scheduler.advance(seconds - scheduler.now()); }
    Strings stored() const
    {
        // A missing key gives an empty list, so tests can compare without checking for presence
        // first.
        return defaults.stringArrayValue(FirstTipsController::shownKey).value_or(Strings {});
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const Shown& shown : bubble.shows)
            result.push_back(shown.content.title);
        return result;
    }

    // Declaration order matters: the bubble refers to the scheduler and the controller to
    // everything above it, so tips is built last and destroyed first.
    platform::FakeDefaults defaults;
    platform::FakeScheduler scheduler;
    FakeBubble bubble { scheduler };
    TipScene scene;
    int snowmen = 0;
    // An icon along the top edge. Its centre is x = 1800 + 12 = 1812 and its lower edge y = 28,
    // which is where the expected point (1812, 30) comes from.
    StatusItemPlace place { StatusItemPlace::Kind::visible, { 1800, 0, 24, 28 } };
    std::string shortcut;
    // The callbacks read the fixture's fields when called, so later changes to snowmen, place or
    // shortcut take effect. The fixed point (960, 34) is used when there is no icon to point at.
    FirstTipsController tips { { defaults, scheduler, bubble, [this] { return scheduler.now(); },
        [this] { return snowmen; }, [this] { return place; },
        [] {
            return Vec2 { 960, 34 };
        },
        [this] { return shortcut; } } };
};

TEST_F(FirstTipsControllerTest, FirstTipWaitsFifteenSecondsThenPointsAboveTheFox)
{
    scene.fox = Vec2 { 500, 900 };
    tips.start();
    // The 15 seconds have passed by now, but the next tick only falls at 16.
    runTo(15.9);
    EXPECT_TRUE(bubble.shows.empty());
    runTo(16);
    ASSERT_EQ(bubble.shows.size(), 1u);
    EXPECT_EQ(bubble.shows[0].content.title, "Say hello to the fox");
    EXPECT_EQ(bubble.shows[0].content.character, "fox");
    EXPECT_EQ(bubble.shows[0].pointing, Pointing::down);
    // Six points higher on a y-down desktop.
    EXPECT_EQ(bubble.shows[0].point, (Vec2 { 500, 894 }));
    EXPECT_EQ(bubble.shows[0].seconds, 8);
    EXPECT_EQ(stored(), (Strings { "fox" }));
}

TEST_F(FirstTipsControllerTest, TipsComeOneAtATimeFortySecondsApart)
{
    // Fox first, then the snowman while the ball is still in the hand.
    scene.fox = Vec2 { 500, 900 };
    scene.handBall = Vec2 { 300, 1000 };
    tips.start();
    runTo(16);
    ASSERT_EQ(titles(), (std::vector<std::string> { "Say hello to the fox" }));
    // The ball in the hand already counts the snowball as done.
    EXPECT_EQ(stored(), (Strings { "fox", "snowball" }));
    // Only 36 seconds after the first tip at 16; the 40 second gap ends at 56, which is also a
    // tick.
    runTo(52);
    EXPECT_EQ(bubble.shows.size(), 1u);
    runTo(56);
    ASSERT_EQ(titles(), (std::vector<std::string> { "Say hello to the fox", "Build a snowman" }));
    // The snowman tip sits 26 points above the ball: 1000 - 26 = 974.
    EXPECT_EQ(bubble.shows[1].point, (Vec2 { 300, 974 }));
    EXPECT_EQ(stored(), (Strings { "fox", "snowball", "snowman" }));
}

TEST_F(FirstTipsControllerTest, NothingIsDecidedWhileABubbleIsUp)
{
    scene.deepSnow = Vec2 { 100, 1000 };
    tips.showMenuBarTip(false);
    bubble.hide(false);
    tips.start();
    // Shown by the test and not by the controller, which must still wait for it. It lasts 1000
    // seconds, so it is up on each tick until it is hidden below.
    bubble.show({ "Someone else", "", "", "snowflake", "cyan", false, false }, Pointing::none, {}, 1000);
    runTo(100);
    // One menu bar tip and the foreign bubble; the deep snow added nothing.
    EXPECT_EQ(bubble.shows.size(), 2u);
    EXPECT_TRUE(stored().empty());
    bubble.hide(false);
    // The next tick after hiding is enough, as both the opening wait and the gap after the menu
    // bar tip are long over.
    runTo(104);
    EXPECT_EQ(bubble.shows.back().content.title, "Make a snowball");
}

// With the tray along the bottom the bubble stands over the icon and points down to it.
TEST_F(FirstTipsControllerTest, ATipForAnIconAtTheBottomPointsDownToIt)
{
    // The last field marks the icon as being at the bottom. The point is 2 above the icon's top
    // edge: 1052 - 2 = 1050.
    place = { StatusItemPlace::Kind::visible, Rect { 1800, 1052, 24, 28 }, true };
    tips.showMenuBarTip(false);
    EXPECT_EQ(bubble.shows.back().content.title, "Here I am!");
    EXPECT_EQ(bubble.shows.back().pointing, Pointing::down);
    EXPECT_EQ(bubble.shows.back().point, (Vec2 { 1812, 1050 }));
}

TEST_F(FirstTipsControllerTest, PlayNotAllowedSkipsTheSnowTipsButNotTheFoxOrPanel)
{
    scene.playAllowed = false;
    scene.deepSnow = Vec2 { 100, 1000 };
    scene.handBall = Vec2 { 200, 1000 };
    tips.start();
    // Deep snow and a ball in the hand give no tip here, and the panel tip is not due until the
    // tick at 180.
    runTo(176);
    EXPECT_TRUE(bubble.shows.empty());
    scene.fox = Vec2 { 500, 900 };
    // The fox and the panel tip are both possible on this tick. The fox goes first, and the panel
    // follows 40 seconds later at 220.
    runTo(180);
    runTo(220);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Say hello to the fox", "There's more in here" }));
    // The panel tip points up from 2 points under the icon.
    EXPECT_EQ(bubble.shows[1].pointing, Pointing::up);
    EXPECT_EQ(bubble.shows[1].point, (Vec2 { 1812, 30 }));
    EXPECT_TRUE(bubble.shows[1].content.face);
    // The snowball is recorded because a ball is in the hand, even though its tip was never shown.
    EXPECT_EQ(stored(), (Strings { "fox", "panel", "snowball" }));
}

TEST_F(FirstTipsControllerTest, PanelTipFollowsWhereTheIconIs)
{
    struct Case {
        StatusItemPlace::Kind kind;
        bool bubbleShown;
        bool recorded;
    };
    // A tucked away icon counts the tip as done without a bubble, while a hidden menu bar leaves
    // it unrecorded.
    for (const Case c : { Case { StatusItemPlace::Kind::visible, true, true },
             Case { StatusItemPlace::Kind::tuckedAway, false, true },
             Case { StatusItemPlace::Kind::menuBarHidden, false, false } }) {
        // Each case has its own defaults, clock and bubble, so no progress or elapsed time carries
        // over.
        platform::FakeDefaults store;
        platform::FakeScheduler clock;
        FakeBubble shown { clock };
        const StatusItemPlace where { c.kind, { 10, 0, 20, 20 } };
        FirstTipsController controller { { store, clock, shown, [&] { return clock.now(); }, [] { return 0; },
            [&] { return where; }, [] { return Vec2 {}; }, [] { return ""; } } };
        controller.setScene([] { return TipScene {}; });
        controller.start();
        clock.advance(176);
        EXPECT_TRUE(shown.shows.empty());
        // One more tick brings the clock to 180, when the panel tip is decided.
        clock.advance(4);
        EXPECT_EQ(shown.shows.size(), c.bubbleShown ? 1u : 0u) << static_cast<int>(c.kind);
        EXPECT_EQ(FirstTipsController::readShown(store).count(FirstTips::Tip::panel), c.recorded ? 1u : 0u)
            << static_cast<int>(c.kind);
    }
}

TEST_F(FirstTipsControllerTest, OpeningThePanelHidesTheBubbleAndMarksThePanelDone)
{
    tips.start();
    tips.showMenuBarTip(false);
    tips.panelOpened();
    EXPECT_FALSE(bubble.isShowing());
    EXPECT_EQ(bubble.fadedOut, 1);
    EXPECT_TRUE(defaults.boolValue(FirstTipsController::panelOpenedKey));
    // Well past 180, when the panel tip would have come had the panel not been opened.
    runTo(400);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Here I am!" }));
    EXPECT_EQ(stored(), (Strings { "panel" }));
}

TEST_F(FirstTipsControllerTest, SnowmenCountOnlyWhenBuiltSinceTheLastRestart)
{
    // The count at restart is the baseline, so these three snowmen do not count as progress.
    snowmen = 3;
    tips.restart();
    runTo(8);
    EXPECT_TRUE(stored().empty());
    snowmen = 4;
    runTo(12);
    // Going from 3 to 4 marks both snow steps done on the tick at 12, without showing either tip.
    EXPECT_EQ(stored(), (Strings { "snowball", "snowman" }));
    EXPECT_TRUE(bubble.shows.empty());
}

TEST_F(FirstTipsControllerTest, PollingStopsWhenAllAreDoneAndRestartBeginsAgain)
{
    defaults.setObject(FirstTipsController::shownKey, Strings { "fox", "snowball", "snowman" });
    defaults.setObject(FirstTipsController::panelOpenedKey, true);
    tips.start();
    // The first tick sees that the panel was opened, adds the fourth and last tip to the list and
    // stops the polling.
    runTo(4);
    EXPECT_EQ(stored(), (Strings { "fox", "panel", "snowball", "snowman" }));
    EXPECT_FALSE(tips.polling());
    EXPECT_EQ(scheduler.pending(), 0u);

    // Both keys go, and the clock counts 15 s from the restart.
    runTo(1000);
    scene.fox = Vec2 { 1, 2 };
    tips.restart();
    EXPECT_TRUE(tips.polling());
    EXPECT_FALSE(defaults.storedObject(FirstTipsController::shownKey).has_value());
    EXPECT_FALSE(defaults.storedObject(FirstTipsController::panelOpenedKey).has_value());
    runTo(1012);
    EXPECT_TRUE(bubble.shows.empty());
    // Polling begins again at 1000, so ticks fall at 1004, 1008, 1012 and 1016, and the last is
    // the first one 15 seconds or more after the restart.
    runTo(1016);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Say hello to the fox" }));
}

TEST_F(FirstTipsControllerTest, RestartWhilePollingKeepsOneTimerAndResetsTheClock)
{
    tips.start();
    runTo(10);
    scene.deepSnow = Vec2 { 100, 1000 };
    tips.restart();
    // A second timer would make the controller look at the scene twice as often.
    EXPECT_EQ(scheduler.pending(), 1u);
    // Ticks still fall on 12, 16, 20, 24 of the old timer; 15 s from the restart is 25.
    runTo(24);
    EXPECT_TRUE(bubble.shows.empty());
    // The first tick after 25. The tip stands 8 points above the snow, at 1000 - 8 = 992.
    runTo(28);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Make a snowball" }));
    EXPECT_EQ(bubble.shows[0].point, (Vec2 { 100, 992 }));
}

TEST_F(FirstTipsControllerTest, MenuBarTipBlocksTipsForFortySecondsAndIsNotRecorded)
{
    scene.fox = Vec2 { 5, 5 };
    tips.start();
    runTo(10);
    tips.showMenuBarTip(false);
    // The menu bar tip at 10 holds other tips back until 50. Without it the fox would have come at
    // 16; now it comes on the next tick, 52.
    runTo(48);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Here I am!" }));
    runTo(52);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Here I am!", "Say hello to the fox" }));
    // Only the fox is stored; the menu bar tip leaves no trace in the progress.
    EXPECT_EQ(stored(), (Strings { "fox" }));
}

TEST_F(FirstTipsControllerTest, MenuBarTipSaysWhereTheIconIs)
{
    struct Case {
        bool fullScreen;
        StatusItemPlace::Kind kind;
        std::string shortcut;
        std::string title;
        std::string message;
        Pointing pointing;
        Vec2 point;
        double seconds;
    };
    const Vec2 top { 960, 34 };
    // Full screen takes precedence over the icon's place: the first case has a visible icon, yet
    // its bubble points nowhere and uses the fixed point. The shortcut changes only the message of
    // the tucked away case.
    const Case cases[] = {
        { true, StatusItemPlace::Kind::visible, "", "The snow is waiting for you",
            "It starts falling when you leave full screen.", Pointing::none, top, 7 },
        { false, StatusItemPlace::Kind::visible, "", "Here I am!",
            "Click me any time for snowmen, the fox, Santa and Settings.", Pointing::up, { 1812, 30 }, 7 },
        { false, StatusItemPlace::Kind::menuBarHidden, "", "I'm in the hidden bar",
            "Show your panel or menu bar and click me there for snowmen, the fox, Santa and Settings.",
            Pointing::none, top, 8 },
        { false, StatusItemPlace::Kind::tuckedAway, "", "I've been tucked away",
            "There is no tray showing my icon. Open Kelvara again any time to see Settings.", Pointing::none,
            top, 9 },
        { false, StatusItemPlace::Kind::tuckedAway, "Ctrl+Alt+Meta+S", "I've been tucked away",
            "There is no tray showing my icon. Press Ctrl+Alt+Meta+S to turn the snow on or off, or open "
            "Kelvara "
            "again for Settings.",
            Pointing::none, top, 9 },
    };
    for (const Case& c : cases) {
        place.kind = c.kind;
        shortcut = c.shortcut;
        // Called again while the previous bubble is still up; the new one replaces it at once.
        tips.showMenuBarTip(c.fullScreen);
        const Shown& shown = bubble.shows.back();
        EXPECT_EQ(shown.content.title, c.title);
        EXPECT_EQ(shown.content.message, c.message) << c.title;
        EXPECT_EQ(shown.pointing, c.pointing) << c.title;
        EXPECT_EQ(shown.point, c.point) << c.title;
        EXPECT_EQ(shown.seconds, c.seconds) << c.title;
        EXPECT_EQ(shown.content.tint, "cyan");
    }
    // The indexes follow the order of the cases above, so inserting a case moves them.
    EXPECT_EQ(bubble.shows[0].content.character, "snowman");
    EXPECT_TRUE(bubble.shows[1].content.face);
    EXPECT_TRUE(bubble.shows[3].content.appIcon);
    EXPECT_TRUE(stored().empty());
}

TEST_F(FirstTipsControllerTest, StoredProgressIsReadTolerantlyAndWrittenSorted)
{
    // Unknown and empty names are dropped and the repeated panel counts once.
    defaults.setObject(FirstTipsController::shownKey, Strings { "panel", "bogus", "fox", "panel", "" });
    EXPECT_EQ(FirstTipsController::readShown(defaults),
        (std::set<FirstTips::Tip> { FirstTips::Tip::fox, FirstTips::Tip::panel }));
    // A string where a list belongs is read as no progress at all.
    defaults.setObject(FirstTipsController::shownKey, std::string("snowball"));
    EXPECT_TRUE(FirstTipsController::readShown(defaults).empty());

    FirstTipsController::writeShown(
        defaults, { FirstTips::Tip::snowman, FirstTips::Tip::fox, FirstTips::Tip::snowball });
    EXPECT_EQ(stored(), (Strings { "fox", "snowball", "snowman" }));
}

TEST_F(FirstTipsControllerTest, BusyOrUnsetSceneShowsNothing)
{
    // An empty function takes the place of the scene set by the fixture. Then not even the panel
    // tip appears, although 400 seconds is well past its time.
    tips.setScene({});
    tips.start();
    runTo(400);
    EXPECT_TRUE(bubble.shows.empty());
    // A busy scene holds back even the fox, which is otherwise the first tip to show.
    scene.busy = true;
    scene.fox = Vec2 { 1, 1 };
    tips.setScene([this] { return scene; });
    runTo(800);
    EXPECT_TRUE(bubble.shows.empty());
}

} // namespace
} // namespace kelvara::app
