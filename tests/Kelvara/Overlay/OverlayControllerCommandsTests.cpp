/*
 * Sends the user's commands (tree, plough, firework, meteor shower, slingshot) to an overlay
 * controller with two fake screens and reads the outcome from the real worlds, the play state and
 * the stored defaults. Tests usually begin with startPlaying, which wires a movable pointer and
 * picture flags into the controller and gives each world a first window sync. The pointer's global
 * position then picks the screen for the commands that follow it. What a view would report, such
 * as a dropped slingshot or a ball pulled over the edge, is sent by calling its play handlers. The
 * last tests check the tip scene: whether the user is busy, whether play is allowed and where a
 * ball lies.
 */
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <ostream>
#include <string>

namespace kelvara::app::testing {

namespace {

// Compared as a whole string, so a change to the wording of the message has to be made here too.
constexpr const char* forest = "Three trees make a forest already! Click one to decorate it instead.";

// Two screens side by side (A at x 0, B at x 1280, both 1280 × 800), a pointer to move and slingshot
// pictures that load.
class CommandsTest : public OverlayControllerTest {
protected:
    // Replaces the fixture's controller with one that also knows the pointer and the slingshot's
    // pictures. Anything the controller or its overlays read while they are built, such as screen
    // frames or stored defaults, has to be set before this call.
    OverlayController& startPlaying()
    {
        // The factory copies this pointer into each overlay as it makes it, so it must be set
        // before the controller is built.
        factory.pointer = &pointer;
        // The old controller goes before the new one is wired to the same fakes, so two never
        // watch them at once.
        controller.reset();
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        services.pointer = &pointer;
        // The flag is read at each call and not copied now, so a test can change it before or
        // after the controller starts.
        services.slingshotArt = [this] { return slingshotArt; };
        services.treeArt = [this] { return treeArt; };
        services.foxArt = [this] { return foxArt; };
        controller
            = std::make_unique<OverlayController>(debug, settings, power, playState, std::move(services));
        controller->startWatching();
        // The first sync gives each world its ground. Without it a tree has nowhere to stand, as
        // the test with start() shows. It goes straight to the world, so it does not set off the
        // slingshot's restore.
        for (Overlay& overlay : controller->overlays())
            fake(overlay).sync();
        return *controller;
    }

    Simulation& worldOf(const std::string& key) { return overlayOf(key).view->world(); }

    // Writes what an earlier run would have left behind. The spot is a fraction of the world's
    // width, so 0.75 on a 1280 wide screen means 960. Without x the key stays absent, which is not
    // the same as a stored 0.
    void storeSlingshot(const std::string& display, std::optional<double> x)
    {
        defaults.setObject("slingshot.out", true);
        defaults.setObject("slingshot.display", display);
        if (x)
            defaults.setObject("slingshot.x", *x);
    }

    platform::FakePointer pointer;
    bool slingshotArt = true;
};

} // namespace

// ---- Trees

TEST_F(CommandsTest, AFourthTreeShowsTheForestMessageForFiveSecondsAndASuccessClearsIt)
{
    OverlayController& overlay = startPlaying();
    pointer.moveTo(1500, 400); // on B
    // Three trees are as many as one screen takes; the fourth is refused with the message.
    for (int i = 0; i < 3; ++i)
        overlay.addTree();
    EXPECT_EQ(worldOf("B").treeState.trees.size(), 3u);
    EXPECT_TRUE(worldOf("A").treeState.trees.empty());
    EXPECT_EQ(playState.playMessage(), std::nullopt);

    overlay.addTree();
    EXPECT_EQ(worldOf("B").treeState.trees.size(), 3u);
    EXPECT_EQ(playState.playMessage(), QString::fromUtf8(forest));
    // The two steps bracket the five seconds: the message still stands at 4.9 and is gone once the
    // clock reaches 5.0.
    scheduler.advance(4.9);
    EXPECT_EQ(playState.playMessage(), QString::fromUtf8(forest));
    scheduler.advance(0.1);
    EXPECT_EQ(playState.playMessage(), std::nullopt);

    // Shown again, then a tree added on A clears it at once.
    overlay.addTree();
    ASSERT_TRUE(playState.playMessage().has_value());
    // The limit counts for each screen on its own, so A still has room while B is full.
    pointer.moveTo(200, 400);
    overlay.addTree();
    EXPECT_EQ(worldOf("A").treeState.trees.size(), 1u);
    EXPECT_EQ(playState.playMessage(), std::nullopt);
    // Runs well past the five seconds of the message that was cleared early: nothing may come back
    // when its time would have ended.
    scheduler.advance(10);
    EXPECT_EQ(playState.playMessage(), std::nullopt);
}

TEST_F(CommandsTest, WithoutTheTreePicturesNoTreeIsAddedAndTheMessageSaysWhy)
{
    treeArt = false;
    OverlayController& overlay = startPlaying();
    // B's world has been synced and holds no trees, so the missing pictures are the one thing left
    // to stop the tree.
    pointer.moveTo(1500, 400);
    overlay.addTree();
    EXPECT_TRUE(worldOf("B").treeState.trees.empty());
    EXPECT_EQ(playState.playMessage(), PlayMessages::missingPictures(QStringLiteral("tree")));
}

TEST_F(CommandsTest, ATreeWithNoGroundToStandOnSaysThereIsNoRoom)
{
    // start() also passes no pointer service, so the controller has to choose a screen without
    // one.
    OverlayController& overlay = start(); // the worlds have not had their first window sync
    overlay.addTree();
    EXPECT_EQ(
        playState.playMessage(), QStringLiteral("No room for a tree at the bottom of this screen just now."));
}

TEST_F(CommandsTest, ATreeClickOpensThePanelBesideItAndPickingATreeUpHidesIt)
{
    startPlaying();
    FakeOverlay& b = fake(overlayOf("B"));
    // Tree 7 exists in no world here: the controller hands the id and the box on unchanged, and 12
    // is B's display number in the fixture.
    b.handlers.treeClicked(7, kelvara::Rect { 1400, 500, 80, 120 });
    EXPECT_TRUE(panels.treePanel);
    EXPECT_EQ(
        panels.treePanelFor, (FakePanels::TreePanelShown { 7, kelvara::Rect { 1400, 500, 80, 120 }, 12 }));
    b.handlers.treeGrabbed();
    EXPECT_FALSE(panels.treePanel);
}

// ---- The plough

TEST_F(CommandsTest, ThePloughDrivesOnTheDocksScreenWhereverThePointerIs)
{
    OverlayController& overlay = startPlaying();
    // Only B's view reports a Dock. With the pointer on A, a plough that followed the pointer or
    // the main screen would turn up in the wrong world.
    fake(overlayOf("B")).dock = scenario::sampleDock();
    pointer.moveTo(200, 400); // on A, the main screen
    overlay.sendPlough();
    EXPECT_TRUE(worldOf("B").toys.plough.has_value());
    EXPECT_FALSE(worldOf("A").toys.plough.has_value());
    EXPECT_TRUE(playState.ploughDriving());

    // Still driving while any world has one.
    fake(overlayOf("A")).handlers.ploughFinished();
    EXPECT_TRUE(playState.ploughDriving());
    // The world loses its plough before the view reports it. In the other order the handler would
    // still find one and leave the flag on.
    worldOf("B").toys.plough.reset();
    fake(overlayOf("B")).handlers.ploughFinished();
    EXPECT_FALSE(playState.ploughDriving());
}

TEST_F(CommandsTest, WithoutADockThePloughGoesToTheMainScreenElseTheFirstRunningOne)
{
    OverlayController& overlay = startPlaying();
    // The pointer is on B, so a plough on A shows that the main screen was chosen without regard
    // to it.
    pointer.moveTo(1500, 400);
    overlay.sendPlough();
    EXPECT_TRUE(worldOf("A").toys.plough.has_value());
    EXPECT_FALSE(worldOf("B").toys.plough.has_value());

    // Clearing A's plough first lets the last check tell whether the second command sent one there
    // again.
    worldOf("A").toys.plough.reset();
    overlayOf("A").view->setRunning(false);
    overlay.sendPlough();
    EXPECT_TRUE(worldOf("B").toys.plough.has_value());
    EXPECT_FALSE(worldOf("A").toys.plough.has_value());
}

// The five commands run one after another with no checks between them, so the checks afterwards
// cover their joint effect on both worlds.
TEST_F(CommandsTest, NoRunningScreenMeansNoCommandDoesAnything)
{
    OverlayController& overlay = startPlaying();
    for (Overlay& each : overlay.overlays())
        each.view->setRunning(false);
    overlay.sendPlough();
    overlay.addTree();
    overlay.toggleSlingshot();
    overlay.launchFirework();
    overlay.meteorShower();
    for (const char* key : { "A", "B" }) {
        const Simulation& world = worldOf(key);
        EXPECT_FALSE(world.toys.plough.has_value()) << key;
        EXPECT_TRUE(world.treeState.trees.empty()) << key;
        EXPECT_FALSE(world.toys.slingshot.has_value()) << key;
        EXPECT_TRUE(world.fireworks().isIdle()) << key;
        EXPECT_TRUE(world.starfall().queue.empty()) << key;
    }
    EXPECT_FALSE(playState.ploughDriving());
    EXPECT_EQ(playState.playMessage(), PlayMessages::notSnowing()) << "the user is told why nothing came";
    EXPECT_FALSE(defaults.storedObject("slingshot.out").has_value());
}

// ---- Fireworks and meteors

TEST_F(CommandsTest, AFireworkLaunchesOnThePointersScreenWithAnyEffectButNotWithTheWeatherOff)
{
    // Rain is set to show that a firework does not depend on snow; only the weather being off
    // holds it back.
    settings.setEffect(WeatherEffect::rain);
    OverlayController& overlay = startPlaying();
    pointer.moveTo(1500, 400);
    overlay.launchFirework();
    EXPECT_FALSE(worldOf("B").fireworks().isIdle());
    EXPECT_TRUE(worldOf("A").fireworks().isIdle());

    // The first firework is cleared so that an idle world afterwards can only mean that the second
    // launch was refused.
    worldOf("B").fireworks().clear();
    settings.setIsOn(false);
    overlay.launchFirework();
    EXPECT_TRUE(worldOf("A").fireworks().isIdle());
    EXPECT_TRUE(worldOf("B").fireworks().isIdle());
}

TEST_F(CommandsTest, APointerOffEveryScreenLaunchesOnTheMainScreen)
{
    OverlayController& overlay = startPlaying();
    // Both screens lie at x 0 to 2560 and y 0 to 800, so this point is on neither and A, the main
    // screen, has to take over.
    pointer.moveTo(-500, -500);
    overlay.launchFirework();
    EXPECT_FALSE(worldOf("A").fireworks().isIdle());
    EXPECT_TRUE(worldOf("B").fireworks().isIdle());
}

// Stars never fall through the settings (a stored starfall reads as snow), so the shower never comes.
TEST_F(CommandsTest, NoMeteorShowerUnderSnowOrAStoredStarfall)
{
    OverlayController& overlay = startPlaying();
    pointer.moveTo(1500, 400);
    overlay.meteorShower();
    // Written straight to the defaults, past the Settings object, as a stored value from another
    // run would be. The assertion that follows makes sure it is read as snow before the second
    // try.
    defaults.setObject("effect", std::string("starfall"));
    ASSERT_EQ(settings.effect(), WeatherEffect::snow);
    overlay.meteorShower();
    EXPECT_TRUE(worldOf("A").starfall().queue.empty());
    EXPECT_TRUE(worldOf("B").starfall().queue.empty());
}

// ---- The slingshot

TEST_F(CommandsTest, TheSlingshotIsRememberedWhenItComesOutAndWhenItMovesAndOnlyItsFlagWhenPutAway)
{
    OverlayController& overlay = startPlaying();
    pointer.moveTo(1500, 400);
    overlay.toggleSlingshot();
    Simulation& b = worldOf("B");
    ASSERT_TRUE(b.toys.slingshot.has_value());
    EXPECT_FALSE(worldOf("A").toys.slingshot.has_value());
    EXPECT_TRUE(playState.slingshotOut());
    // Bringing the slingshot out by hand also ends the restore, so a later window snapshot does
    // not place it again.
    EXPECT_TRUE(overlay.slingshotRestored);
    EXPECT_TRUE(defaults.boolValue("slingshot.out"));
    EXPECT_EQ(defaults.stringValue("slingshot.display"), "B");
    // The spot is kept as a share of the world's width and not in points.
    EXPECT_DOUBLE_EQ(defaults.doubleValue("slingshot.x"), b.toys.slingshot->x / b.width);

    // Carried along and dropped: the stored spot follows.
    b.toys.slingshot->x = 960;
    fake(overlayOf("B")).handlers.slingshotMoved();
    EXPECT_DOUBLE_EQ(defaults.doubleValue("slingshot.x"), 0.75);

    overlay.toggleSlingshot();
    // Putting away starts a phase and does not remove the slingshot at once, so it is still in the
    // world here while the play state already counts it as gone.
    ASSERT_TRUE(b.toys.slingshot.has_value());
    EXPECT_EQ(b.toys.slingshot->phase, Slingshot::Phase::sinking);
    EXPECT_FALSE(playState.slingshotOut());
    EXPECT_FALSE(defaults.boolValue("slingshot.out"));
    EXPECT_EQ(defaults.stringValue("slingshot.display"), "B");
    EXPECT_DOUBLE_EQ(defaults.doubleValue("slingshot.x"), 0.75);

    // A sinking slingshot does not count as standing: the next press brings one out at the kept spot.
    overlay.toggleSlingshot();
    ASSERT_TRUE(b.toys.slingshot.has_value());
    EXPECT_NE(b.toys.slingshot->phase, Slingshot::Phase::sinking);
    // The kept fraction turns back into points: 0.75 × 1280 = 960.
    EXPECT_DOUBLE_EQ(b.toys.slingshot->x, 960);
    EXPECT_TRUE(defaults.boolValue("slingshot.out"));
}

TEST_F(CommandsTest, TheStoredSpotIsUsedOnlyOnItsOwnScreen)
{
    storeSlingshot("B", 0.75);
    OverlayController& overlay = startPlaying();
    // Marks the restore as done, so the command below is the only thing that can bring the
    // slingshot out.
    overlay.slingshotRestored = true;
    pointer.moveTo(200, 400); // on A
    overlay.toggleSlingshot();
    Simulation& a = worldOf("A");
    ASSERT_TRUE(a.toys.slingshot.has_value());
    // The default is 0.2 × 1280 = 256. Had B's stored 0.75 been used on A, it would stand at 960.
    EXPECT_DOUBLE_EQ(a.toys.slingshot->x, 0.2 * a.width) << "the world's default spot without a Dock";
    EXPECT_EQ(defaults.stringValue("slingshot.display"), "A");
}

TEST_F(CommandsTest, WithoutItsPicturesTheSlingshotNeverComesOutButPuttingAwayStillWorks)
{
    slingshotArt = false;
    storeSlingshot("A", 0.5);
    OverlayController& overlay = startPlaying();
    // With no pictures the restore does nothing and stays pending: slingshotRestored is still
    // false after both calls.
    overlay.restoreSlingshot(overlayOf("A"));
    overlay.toggleSlingshot();
    EXPECT_FALSE(worldOf("A").toys.slingshot.has_value());
    EXPECT_FALSE(worldOf("B").toys.slingshot.has_value());
    EXPECT_FALSE(overlay.slingshotRestored);

    // Placed directly in the world, because the controller will not bring one out without
    // pictures. This gives the next toggle something to put away.
    ASSERT_TRUE(placeSlingshot(worldOf("B"), std::nullopt));
    overlay.toggleSlingshot();
    EXPECT_EQ(worldOf("B").toys.slingshot->phase, Slingshot::Phase::sinking);
    // The flag was stored as true at the start, so this shows that putting away writes it even
    // without pictures.
    EXPECT_FALSE(defaults.boolValue("slingshot.out"));
}

TEST_F(CommandsTest, ARefusedPlacementLeavesTheMemoryAsItWas)
{
    OverlayController& overlay = startPlaying();
    // The world itself now refuses the slingshot, although the pictures are there and the screen
    // runs.
    worldOf("A").toys.slingshotAllowed = false;
    pointer.moveTo(200, 400);
    overlay.toggleSlingshot();
    EXPECT_FALSE(worldOf("A").toys.slingshot.has_value());
    // A refused placement is not a restore, so a slingshot stored from an earlier run could still
    // come back later.
    EXPECT_FALSE(overlay.slingshotRestored);
    EXPECT_FALSE(playState.slingshotOut());
    // Counts writes and not values, so even writing the same value again would fail.
    for (const char* key : { "slingshot.out", "slingshot.display", "slingshot.x" })
        EXPECT_EQ(defaults.writesOf(key), 0) << key;
}

// One stored slingshot and the screen and spot where it should come back, with x as a fraction and
// restoredX in the world's points.
struct RestoreCase {
    const char* name;
    const char* display; // stored screen key
    std::optional<double> x;
    const char* restoredOn; // "": nowhere
    std::optional<double> restoredX; // none: the default spot
};

// GoogleTest finds this by argument lookup in the type's own namespace and prints the row's name
// in place of its raw bytes.
void PrintTo(const RestoreCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlingshotRestoreTest : public CommandsTest, public ::testing::WithParamInterface<RestoreCase> { };

// Every running overlay's call after a snapshot, in overlay order, as the poll makes them.
TEST_P(SlingshotRestoreTest, TheSlingshotComesBackWhereItStood)
{
    const RestoreCase& row = GetParam();
    // Stored before the controller is built, as the leftovers of an earlier run would be.
    storeSlingshot(row.display, row.x);
    OverlayController& overlay = startPlaying();
    // The order matters for a stored screen that is not there: the call for A then brings the
    // slingshot out on A, and the call for B must add no second one.
    overlay.restoreSlingshot(overlayOf("A"));
    overlay.restoreSlingshot(overlayOf("B"));
    for (const char* key : { "A", "B" }) {
        const Simulation& world = worldOf(key);
        // Made a std::string so that the text is compared; two plain char pointers would compare
        // addresses.
        if (std::string(row.restoredOn) != key) {
            EXPECT_FALSE(world.toys.slingshot.has_value()) << key;
            continue;
        }
        ASSERT_TRUE(world.toys.slingshot.has_value()) << key;
        EXPECT_DOUBLE_EQ(world.toys.slingshot->x, row.restoredX.value_or(0.2 * world.width));
    }
    EXPECT_TRUE(overlay.slingshotRestored);
    EXPECT_EQ(playState.slingshotOut(), *row.restoredOn != '\0');
    // After a restore the stored key names the screen the slingshot now stands on, so for the
    // unplugged screen it changes from C to A.
    EXPECT_EQ(
        defaults.stringValue("slingshot.display"), *row.restoredOn != '\0' ? row.restoredOn : row.display);
}

// The spots are fractions of 1280: 0.5 gives 640 and 0.25 gives 320. C's 0.9 is dropped because it
// belongs to another screen, and a missing spot must not be read as 0, the left edge. The row
// names become part of the test names, so they have to be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Slingshot, SlingshotRestoreTest,
    ::testing::Values(RestoreCase { "OnTheSecondScreenAtItsSpot", "B", 0.5, "B", 640 },
        RestoreCase { "OnTheMainScreenAtItsSpot", "A", 0.25, "A", 320 },
        RestoreCase { "UnpluggedScreenOnTheHomeScreenAtTheDefaultSpot", "C", 0.9, "A", std::nullopt },
        RestoreCase { "NoStoredSpotAtTheDefaultSpotNotTheLeftEdge", "B", std::nullopt, "B", std::nullopt }),
    [](const ::testing::TestParamInfo<RestoreCase>& row) { return std::string(row.param.name); });

TEST_F(CommandsTest, AnAppliedWindowSnapshotPutsTheStoredSlingshotBack)
{
    storeSlingshot("B", 0.25);
    OverlayController& overlay = startPlaying();
    EXPECT_FALSE(worldOf("B").toys.slingshot.has_value());
    // Even an empty snapshot sets off the restore for the running screens. B gets its slingshot at
    // 0.25 × 1280 = 320.
    overlay.applySnapshot(WindowSnapshot {}, false, {});
    ASSERT_TRUE(worldOf("B").toys.slingshot.has_value());
    EXPECT_DOUBLE_EQ(worldOf("B").toys.slingshot->x, 320);
    EXPECT_FALSE(worldOf("A").toys.slingshot.has_value());
    EXPECT_TRUE(playState.slingshotOut());
}

TEST_F(CommandsTest, NothingStoredOutEndsTheRestoreForTheRun)
{
    OverlayController& overlay = startPlaying();
    // With nothing stored as out, the first call already settles the matter for this controller.
    overlay.restoreSlingshot(overlayOf("A"));
    EXPECT_TRUE(overlay.slingshotRestored);
    storeSlingshot("A", 0.5); // too late: the restore is over
    overlay.restoreSlingshot(overlayOf("A"));
    EXPECT_FALSE(worldOf("A").toys.slingshot.has_value());
}

TEST_F(CommandsTest, ARestoreWaitsUntilTheWorldAllowsTheSlingshot)
{
    storeSlingshot("B", 0.5);
    OverlayController& overlay = startPlaying();
    worldOf("B").toys.slingshotAllowed = false;
    overlay.restoreSlingshot(overlayOf("B"));
    // A refusal by the world leaves the restore open, so a later call can try again.
    EXPECT_FALSE(overlay.slingshotRestored);
    EXPECT_FALSE(worldOf("B").toys.slingshot.has_value());

    worldOf("B").toys.slingshotAllowed = true;
    overlay.restoreSlingshot(overlayOf("B"));
    EXPECT_TRUE(overlay.slingshotRestored);
    ASSERT_TRUE(worldOf("B").toys.slingshot.has_value());
    EXPECT_DOUBLE_EQ(worldOf("B").toys.slingshot->x, 640);
}

// ---- A ball carried between screens

TEST_F(CommandsTest, ABallDraggedOutOfOneScreenIsHeldInTheNextAndReleasedThere)
{
    startPlaying();
    Simulation& a = worldOf("A");
    Simulation& b = worldOf("B");
    // Puts a ball of radius 14 into A's hand at 1200, 600, close to the right edge, as if the user
    // had picked it up there.
    ASSERT_TRUE(receiveHeldSnowball(a, 14, 0.5, 1200, 600));
    const std::size_t ballsOnA = a.toys.balls.size();
    pointer.moveTo(1300, 620);
    pointer.setLeftDown(true);
    // The view calls this when the held ball leaves its window. True means that another screen
    // took the ball, so it must be gone from A and not be copied.
    EXPECT_TRUE(fake(overlayOf("A")).handlers.carryOut());
    EXPECT_FALSE(a.toys.heldBallID.has_value());
    EXPECT_EQ(a.toys.balls.size(), ballsOnA - 1);
    ASSERT_TRUE(b.toys.heldBallID.has_value());
    const Snowball* ball = findBall(b, *b.toys.heldBallID);
    ASSERT_NE(ball, nullptr);
    EXPECT_DOUBLE_EQ(ball->radius, 14);
    // Global 1300, 620 less B's origin at 1280, 0 is 20, 620. The ball takes the pointer's place,
    // not the one it had in A.
    EXPECT_DOUBLE_EQ(ball->x, 20);
    EXPECT_DOUBLE_EQ(ball->y, 620);

    // The mouse-up comes to A's view; the ball is let go where it is held now.
    pointer.setLeftDown(false);
    fake(overlayOf("A")).handlers.releaseHeld();
    EXPECT_FALSE(b.toys.heldBallID.has_value());
    EXPECT_NE(findBall(b, ball->id), nullptr);
}

struct RefusalCase {
    const char* name;
    // A plain function pointer, so the rows' lambdas capture nothing and get what they change as
    // arguments. It returns void, as the ASSERT macros inside need.
    void (*prepare)(Simulation& destination, FakeOverlay& view);
};

void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

class CarryRefusalTest : public CommandsTest, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(CarryRefusalTest, ARefusedBallStaysInTheHandItWasIn)
{
    startPlaying();
    Simulation& a = worldOf("A");
    Simulation& b = worldOf("B");
    // Changes only B, the screen the ball is carried to. A stays ready to give it away, so the
    // refusal comes from the destination.
    GetParam().prepare(b, fake(overlayOf("B")));
    ASSERT_TRUE(receiveHeldSnowball(a, 14, 0.5, 1200, 600));
    // The id is copied while the ball is surely held; afterwards the very same ball must still be
    // in A's hand, not a new one like it.
    const std::uint32_t held = *a.toys.heldBallID;
    const std::size_t ballsOnB = b.toys.balls.size();
    pointer.moveTo(1300, 620);
    pointer.setLeftDown(true);
    EXPECT_FALSE(fake(overlayOf("A")).handlers.carryOut());
    EXPECT_EQ(a.toys.heldBallID, held);
    EXPECT_NE(findBall(a, held), nullptr);
    EXPECT_EQ(b.toys.balls.size(), ballsOnB);
}

// Each row gives B one reason to refuse: a ball already in the hand, snow play turned off, no
// space in the list, or a view that is not running.
INSTANTIATE_TEST_SUITE_P(Carry, CarryRefusalTest,
    ::testing::Values(RefusalCase { "TheOtherScreenHoldsABall",
                          [](Simulation& world, FakeOverlay&) {
                              ASSERT_TRUE(receiveHeldSnowball(world, 10, 0, 100, 600));
                          } },
        RefusalCase { "SnowPlayIsOffThere",
            [](Simulation&, FakeOverlay& view) { view.viewSettings.playWithSnow = false; } },
        RefusalCase { "ItsBallListIsFull",
            [](Simulation& world, FakeOverlay&) {
                // Melting a surplus ball makes no room at once.
                for (std::uint32_t id = 1000; world.toys.balls.size() < Simulation::maxBalls; ++id) {
                    Snowball ball;
                    ball.id = id;
                    // Spreads the balls out: id 1000 lies at 40, 1001 at 70, 1002 at 100. At
                    // radius 8 they are 16 wide, so neighbours do not touch.
                    ball.x = 40 + 30 * (id - 1000);
                    ball.y = 780;
                    ball.radius = 8;
                    ball.state = Snowball::State::resting;
                    world.toys.balls.push_back(ball);
                }
            } },
        RefusalCase { "ItIsNotRunning", [](Simulation&, FakeOverlay& view) { view.running = false; } }),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

TEST_F(CommandsTest, ABallHeldOverTheGapBetweenScreensStaysPut)
{
    // Moved before the start because an overlay takes its frame when it is made. A ends at 1280
    // and B now begins at 1400, so 1330 lies on neither.
    screens.list[1].frame.x = 1400; // 120 points of no screen between A and B
    startPlaying();
    Simulation& a = worldOf("A");
    ASSERT_TRUE(receiveHeldSnowball(a, 14, 0.5, 1200, 600));
    pointer.moveTo(1330, 620);
    pointer.setLeftDown(true);
    EXPECT_FALSE(fake(overlayOf("A")).handlers.carryOut());
    EXPECT_TRUE(a.toys.heldBallID.has_value());
}

// ---- What the first-run tips ask

TEST_F(CommandsTest, TheMainScreenCountsAsFullScreenOnlyWhileTheSnowHidesThere)
{
    settings.setHideOverFullScreen(false);
    OverlayController& overlay = startPlaying();
    // 11 is A, the main screen, and 12 is B. Both must hold: the setting is on and the display in
    // the set is the main one.
    overlay.fullScreenDisplays = { 11 };
    EXPECT_FALSE(overlay.mainScreenInFullScreen());
    settings.setHideOverFullScreen(true);
    EXPECT_TRUE(overlay.mainScreenInFullScreen());
    overlay.fullScreenDisplays = { 12 };
    EXPECT_FALSE(overlay.mainScreenInFullScreen());
}

TEST_F(CommandsTest, TipPointsComeFromTheScreenUnderThePointerFirstInGlobalPoints)
{
    const auto restingBall = [](std::uint32_t id, double x) {
        Snowball ball;
        ball.id = id;
        ball.x = x;
        ball.y = 700;
        ball.radius = 10;
        ball.byHand = true;
        ball.state = Snowball::State::resting;
        return ball;
    };
    // With B's origin at y 100, a flipped or forgotten vertical offset would change the result.
    screens.list[1].frame.y = 100; // B lower than A: y must not flip
    OverlayController& overlay = startPlaying();
    worldOf("A").toys.balls.push_back(restingBall(901, 300));
    pointer.moveTo(1500, 400); // on B, which has no ball: A's counts
    TipScene scene = overlay.tipScene();
    EXPECT_FALSE(scene.busy);
    EXPECT_TRUE(scene.playAllowed);
    // The point is the top of the ball: 700 less the radius 10 is 690, and A's origin adds
    // nothing.
    EXPECT_EQ(scene.handBall, (Vec2 { 300, 690 }));

    worldOf("B").toys.balls.push_back(restingBall(902, 500));
    scene = overlay.tipScene();
    // B's origin is added to the ball's top: 1280 + 500 = 1780 and 100 + 700 − 10 = 790. A still
    // has its ball, so this also shows that the pointer's screen comes first.
    EXPECT_EQ(scene.handBall, (Vec2 { 1780, 790 }));
    EXPECT_FALSE(scene.fox.has_value());
}

struct BusyCase {
    const char* name;
    void (*make)(CommandsTest& test, OverlayController& overlay);
};

void PrintTo(const BusyCase& row, std::ostream* out)
{
    *out << row.name;
}

// Opens the fixture's protected members to the rows' lambdas, which are not members. The lambdas
// cast back to this type, which is valid because the one test that runs them is of this class.
class TipBusyTest : public CommandsTest, public ::testing::WithParamInterface<BusyCase> {
public:
    platform::FakePointer& mouse() { return pointer; }
    FakePanels& floating() { return panels; }
    Settings& options() { return settings; }
    Simulation& world(const char* key) { return worldOf(key); }
};

TEST_P(TipBusyTest, NoTipWhileTheUserIsBusy)
{
    OverlayController& overlay = startPlaying();
    pointer.moveTo(200, 400);
    // Starts from a scene that is not busy, so the row's own change is what makes it busy.
    ASSERT_FALSE(overlay.tipScene().busy);
    GetParam().make(static_cast<TipBusyTest&>(*this), overlay);
    EXPECT_TRUE(overlay.tipScene().busy);
}

INSTANTIATE_TEST_SUITE_P(Tips, TipBusyTest,
    ::testing::Values(BusyCase { "AButtonIsDown",
                          [](CommandsTest& test, OverlayController&) {
                              static_cast<TipBusyTest&>(test).mouse().setLeftDown(true);
                          } },
        BusyCase { "APanelIsOpen",
            [](CommandsTest& test, OverlayController&) {
                static_cast<TipBusyTest&>(test).floating().treePanel = true;
            } },
        BusyCase { "ThePointersScreenHidesForFullScreen",
            [](CommandsTest& test, OverlayController& overlay) {
                // The setting alone is not enough; the pointer's screen, A with display 11, must
                // also be in the full-screen set.
                static_cast<TipBusyTest&>(test).options().setHideOverFullScreen(true);
                overlay.fullScreenDisplays = { 11 };
            } },
        BusyCase { "TheScreenIsLocked",
            [](CommandsTest&, OverlayController& overlay) { overlay.screenLocked = true; } },
        BusyCase { "AnotherScreenHoldsABall",
            [](CommandsTest& test, OverlayController&) {
                // The ball is held on B while the pointer is on A, so the check has to look at the
                // other worlds as well.
                ASSERT_TRUE(receiveHeldSnowball(static_cast<TipBusyTest&>(test).world("B"), 10, 0, 100, 600));
            } },
        BusyCase { "ASlingshotIsSinking",
            [](CommandsTest& test, OverlayController&) {
                Simulation& world = static_cast<TipBusyTest&>(test).world("B");
                // A slingshot that has been removed stays in the world while it sinks, and that
                // still counts as busy.
                ASSERT_TRUE(placeSlingshot(world, std::nullopt));
                removeSlingshot(world);
            } },
        BusyCase { "NoScreenRuns",
            [](CommandsTest&, OverlayController& overlay) {
                for (Overlay& each : overlay.overlays())
                    each.view->setRunning(false);
            } }),
    [](const ::testing::TestParamInfo<BusyCase>& row) { return std::string(row.param.name); });

TEST_F(CommandsTest, PlayIsAllowedOnlyWhileSnowFallsAndPilesWithPlayOn)
{
    OverlayController& overlay = startPlaying();
    EXPECT_TRUE(overlay.tipScene().playAllowed);
    // Aurora alone gives no snow to play with. With its snow switched on, play is allowed again,
    // until the play setting itself goes off.
    settings.setEffect(WeatherEffect::aurora);
    settings.setAuroraSnow(false);
    EXPECT_FALSE(overlay.tipScene().playAllowed);
    settings.setAuroraSnow(true);
    EXPECT_TRUE(overlay.tipScene().playAllowed);
    settings.setPlayWithSnow(false);
    EXPECT_FALSE(overlay.tipScene().playAllowed);
}

} // namespace kelvara::app::testing
