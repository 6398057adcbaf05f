// The command set on the real overlay controller with fake screens: which screens each command reaches.

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/Pile.hpp"
#include "Kelvara/Shell/CommandTarget.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelvara::app::testing {

namespace {

// Stands in for the application: the controller once the test starts it, and a pointer it can move.
class ActionTarget final : public CommandTarget {
public:
    // Holds the settings by reference, so they have to outlive this target.
    explicit ActionTarget(const Settings& settings)
        : settings_(settings)
    {
    }

    // Null until a test sets the pointer, which is how the commands meet an application that has
    // no overlay yet.
    OverlayController* overlayController() override { return controller; }
    const Settings& currentSettings() const override { return settings_; }
    std::optional<Vec2> pointerLocation() override { return pointer; }
    void showOnboarding() override { ++welcomes; }
    void showTipsAgain() override { ++tips; }
    void checkForUpdates() override { ++updateChecks; }

    OverlayController* controller = nullptr;
    std::optional<Vec2> pointer;
    int welcomes = 0;
    int tips = 0;
    int updateChecks = 0;

private:
    const Settings& settings_;
};

// Adds the snow on the ground to the snow on the piles. A world without ground counts 0 for that
// part, so the sum still works before anything is laid out.
double totalSnow(Simulation& world)
{
    double total = world.ground ? world.ground->totalSnow() : 0;
    for (auto& [id, pile] : world.piles)
        total += pile->totalSnow();
    return total;
}

class AppActionsTest : public OverlayControllerTest {
protected:
    // Starts the controller with both screens' worlds laid out and filled with snow.
    void startWithSnow()
    {
        // The pointer is read after start() on each call, so a test that calls this again in a
        // loop does not rely on one it took earlier.
        start();
        target.controller = controller.get();
        for (const char* key : { "A", "B" }) {
            fake(overlayOf(key)).sync();
            overlayOf(key).view->world().fillPiles();
            // Snow has to be there first, or a later check for 0 would pass without the command
            // doing anything. A failed ASSERT leaves this helper only; the calling test goes on.
            ASSERT_GT(totalSnow(world(key)), 0) << key;
        }
    }
    Simulation& world(const std::string& key) { return overlayOf(key).view->world(); }

    // Declared before actions, because members are initialised in order of declaration and
    // makeActions needs a finished target.
    ActionTarget target { settings };
    AppActions actions = makeActions(target);
};

TEST_F(AppActionsTest, BeforeTheOverlayExistsTheSnowCommandsDoNothing)
{
    // The target's controller is still null here, since startWithSnow has not run. Each command
    // has to exist and has to cope with that null.
    for (const auto& command : { actions.clearSnow, actions.sendPlough, actions.sendSnowmen, actions.sendFox,
             actions.addTree, actions.sendSanta, actions.toggleSlingshot, actions.launchFirework,
             actions.meteorShower, actions.auroraSurge }) {
        ASSERT_TRUE(command);
        command();
    }
    // An empty list shows that no command made an overlay just to have something to act on.
    EXPECT_TRUE(factory.made.empty());
    EXPECT_EQ(target.welcomes + target.tips + target.updateChecks, 0);

    actions.showWelcome();
    actions.showTipsAgain();
    actions.checkForUpdates();
    EXPECT_EQ(target.welcomes, 1) << "the commands that need no overlay still run";
    EXPECT_EQ(target.tips, 1);
    EXPECT_EQ(target.updateChecks, 1);
}

TEST_F(AppActionsTest, ClearSnowEmptiesEveryScreenEvenAPausedOne)
{
    startWithSnow();
    // Paused after the fill, so B still holds its snow when the command comes.
    fake(overlayOf("B")).setRunning(false);
    actions.clearSnow();
    EXPECT_EQ(totalSnow(world("A")), 0);
    EXPECT_EQ(totalSnow(world("B")), 0) << "a paused screen is cleared too";
}

TEST_F(AppActionsTest, SnowmenAndTheFoxComeToTheScreenUnderThePointerOnly)
{
    startWithSnow();
    // B begins 1280 points to the right, so x = 1680 is 400 points into it.
    target.pointer = Vec2 { 1280 + 400, 300 }; // over screen B
    actions.sendSnowmen();
    actions.sendFox();
    EXPECT_TRUE(world("A").toys.arrivals.empty());
    EXPECT_FALSE(world("A").foxState.visitor.has_value());
    EXPECT_FALSE(world("B").toys.arrivals.empty());
    EXPECT_TRUE(world("B").foxState.visitor.has_value());
}

// Without its pictures the fox is not offered at all: it neither comes when sent, visits nor stays.
TEST_F(AppActionsTest, WithoutItsPicturesTheFoxNeitherComesVisitsNorStays)
{
    // Set before the start, together with the setting that would let the fox stay, so the missing
    // pictures are what keeps it away.
    foxArt = false;
    settings.setFoxStays(true);
    startWithSnow();
    target.pointer = Vec2 { 400, 300 };
    actions.sendFox();
    EXPECT_FALSE(world("A").foxState.visitor.has_value());
    EXPECT_FALSE(world("A").residentFox());
    EXPECT_FALSE(world("A").foxState.visitorDelaySeconds.has_value());
}

// A snow command that cannot act says why under the play tiles; one that acts clears the message.
TEST_F(AppActionsTest, ASnowmenOrFoxCommandThatCannotActSaysWhy)
{
    startWithSnow();
    target.pointer = Vec2 { 400, 300 };
    // A window over the whole bottom of screen A: no ground to walk on.
    fake(overlayOf("A")).syncWindows({ WindowRect::make(9, -10, 500, 1300, 300, true, true) });
    // The window spans x from -10 to 1290 and y from 500 to 800, past both sides of the 1280-point
    // screen and down to its bottom at 800. Without this check the messages below could have
    // another cause.
    ASSERT_FALSE(world("A").ground->hasSpans());
    actions.sendSnowmen();
    EXPECT_TRUE(world("A").toys.arrivals.empty());
    EXPECT_EQ(playState.playMessage(), PlayMessages::noGround());
    actions.sendFox();
    EXPECT_EQ(playState.playMessage(), PlayMessages::noGround());

    // With the window gone the ground has spans again, so the same command now succeeds and takes
    // the old message away.
    fake(overlayOf("A")).syncWindows({});
    actions.sendSnowmen();
    EXPECT_FALSE(world("A").toys.arrivals.empty());
    EXPECT_EQ(playState.playMessage(), std::nullopt);
    // The first group is still among the arrivals, so a second command is refused with its own
    // message.
    actions.sendSnowmen();
    EXPECT_EQ(playState.playMessage(), QStringLiteral("Snowmen are on their way already."));

    // Changed while the controller runs, and the next command already sees it: the pictures are
    // looked up when the fox is sent, not just at the start.
    foxArt = false;
    actions.sendFox();
    EXPECT_EQ(playState.playMessage(), PlayMessages::missingPictures(QStringLiteral("fox")));
    for (const char* key : { "A", "B" })
        fake(overlayOf(key)).setRunning(false);
    // With both screens paused there is no main screen to fall back on either, so the reason given
    // is that it is not snowing.
    actions.sendSnowmen();
    EXPECT_EQ(playState.playMessage(), PlayMessages::notSnowing());
}

// A panel across the bottom of screen A is its floor: the world ends at the panel's top and the snowmen
// and the fox come along it.
TEST_F(AppActionsTest, OnAScreenWhoseFloorIsAPanelSnowmenAndTheFoxCome)
{
    startWithSnow();
    target.pointer = Vec2 { 400, 300 };
    FakeOverlay& a = fake(overlayOf("A"));
    WindowSnapshot snapshot;
    // The panel covers y from 768 to 800. The floor is entered under A's display alone, which is
    // why B keeps its full height of 800 below.
    snapshot.windows = { TrackedWindow { 77, { 0, 768, 1280, 32 }, false, 20, 1, false, false } };
    snapshot.floors[a.displayID()] = 768;
    controller->applySnapshot(snapshot, false, {});
    EXPECT_EQ(world("A").height, 768);
    EXPECT_EQ(world("B").height, 800);
    ASSERT_TRUE(world("A").ground->hasSpans());
    actions.sendSnowmen();
    actions.sendFox();
    EXPECT_FALSE(world("A").toys.arrivals.empty());
    EXPECT_TRUE(world("A").foxState.visitor.has_value());
    EXPECT_EQ(playState.playMessage(), std::nullopt);
}

TEST_F(AppActionsTest, WithoutAPointerOrOverAPausedScreenTheMainScreenIsTheTarget)
{
    struct Case {
        const char* name;
        std::optional<Vec2> pointer;
        bool pauseB;
    };
    // The second point lies over B, which would be the target if it ran; the third lies over no
    // screen. All three fall back to A.
    for (const Case& c : { Case { "no pointer", std::nullopt, false },
             Case { "over a paused screen", Vec2 { 1280 + 400, 300 }, true },
             Case { "off every screen", Vec2 { -5000, -5000 }, false } }) {
        SCOPED_TRACE(c.name);
        startWithSnow();
        fake(overlayOf("B")).setRunning(!c.pauseB);
        target.pointer = c.pointer;
        actions.sendSnowmen();
        EXPECT_FALSE(world("A").toys.arrivals.empty());
        EXPECT_TRUE(world("B").toys.arrivals.empty());
    }
}

TEST_F(AppActionsTest, AuroraSurgeFlaresEveryRunningScreenOnlyWhileTheAuroraShows)
{
    struct Case {
        const char* name;
        bool isOn;
        WeatherEffect effect;
        bool surges;
    };
    for (const Case& c : { Case { "aurora on", true, WeatherEffect::aurora, true },
             Case { "aurora switched off", false, WeatherEffect::aurora, false },
             Case { "another effect", true, WeatherEffect::snow, false } }) {
        SCOPED_TRACE(c.name);
        // Both settings are in place before the start, so the controller begins with them and no
        // later change has to be waited for.
        settings.setIsOn(c.isOn);
        settings.setEffect(c.effect);
        startWithSnow();
        fake(overlayOf("B")).setRunning(false);
        // Zeroed in both worlds, so a surge of 1 can come from the command alone.
        world("A").aurora().surge = 0;
        world("B").aurora().surge = 0;
        actions.auroraSurge();
        EXPECT_EQ(world("A").aurora().surge, c.surges ? 1.0 : 0.0);
        EXPECT_EQ(world("B").aurora().surge, 0.0) << "a paused screen does not flare";
    }
}

TEST_F(AppActionsTest, CommandsOutliveTheApplicationHarmlessly)
{
    startWithSnow();
    AppActions copy = actions;
    auto gone = std::make_unique<ActionTarget>(settings);
    // The doomed target gets a working controller, so the snow would be cleared if the command
    // still reached it. A target without one would prove nothing.
    gone->controller = controller.get();
    AppActions orphaned = makeActions(*gone);
    // The commands in orphaned now outlive the object they were made from and have to notice that
    // before using it.
    gone.reset();
    orphaned.clearSnow();
    orphaned.showWelcome();
    EXPECT_GT(totalSnow(world("A")), 0) << "a command whose application is gone does nothing";

    copy.clearSnow();
    EXPECT_EQ(totalSnow(world("A")), 0) << "a copied set reaches the same application";
}

} // namespace

} // namespace kelvara::app::testing
