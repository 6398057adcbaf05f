// The weather view's pointer input on fakes: where it takes clicks, the cursor, presses and their
// ends, and the grab log lines.
#include "tests/Kelvara/View/WeatherViewFixture.hpp"

#include "Kelvara/View/WindowSnapshot.hpp"

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvara::app::testing {
namespace {

// The box is half-open: its left and top edges belong to it, its right and bottom edges do not.
// For the gift at 600 with width 60, x = 600 hits and x = 660 misses. A coordinate that is not a
// number fails these comparisons and so is outside.
bool inside(Vec2 p, Rect r)
{
    return r.minX() <= p.x && p.x < r.maxX() && r.minY() <= p.y && p.y < r.maxY();
}

// A gift, bells and a fox at fixed boxes, counting what is done to them.
class FakePresses final : public WorldPresses {
public:
    // The boxes are public and can be changed, so a test can lay one over another before it
    // hovers. As they stand they do not overlap, and (630, 830) and (250, 860) are the middles of
    // the gift and the fox.
    Rect gift { 600, 800, 60, 60 };
    Rect bells { 900, 300, 50, 50 };
    Rect fox { 200, 820, 100, 80 };
    bool foxIsHere = true;
    int giftsOpened = 0;
    int bellsRung = 0;
    int pets = 0;
    int petsEnded = 0;

    // The hit tests count nothing, so a hover may ask them as often as it likes; the counters move
    // only when something is opened, rung or stroked.
    bool giftHit(const Simulation&, Vec2 p) const override { return inside(p, gift); }
    void openGift(Simulation&) override { ++giftsOpened; }
    bool bellsHit(const Simulation&, Vec2 p) const override { return inside(p, bells); }
    void ringBells(Simulation&, Vec2) override { ++bellsRung; }
    bool foxHit(const Simulation&, Vec2 p) const override { return foxIsHere && inside(p, fox); }
    void petFox(Simulation&, Vec2) override { ++pets; }
    void endFoxPet(Simulation&) override { ++petsEnded; }
};

// The "kelvara.snow-play" lines written while it lives.
class SnowPlayLog {
public:
    // Clears what an earlier test left in the shared list, then keeps the handler it replaces so
    // that the destructor can put it back.
    SnowPlayLog()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&SnowPlayLog::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("kelvara.snow-play.info=true"));
    }
    // Without handing the old handler back, messages of later tests would go on landing in the
    // list.
    ~SnowPlayLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    // The list is static because Qt's message handler is a plain function pointer and cannot carry
    // an object. Two logs alive at once would therefore share, and clear, the same lines.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> stored;
        return stored;
    }

private:
    // While installed this receives the messages of all categories. Those of others are dropped,
    // not passed on to the previous handler. The null test comes first because building a string
    // from a null pointer is undefined.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category != nullptr && std::string(context.category) == "kelvara.snow-play")
            lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

// Gives each test a shown view of 1470 by 956 points, the fake presses and an even layer of snow
// on the ground. Tests then move the mouse with hover() and call the view's mouse methods
// themselves.
class PointerTest : public WeatherViewTest {
protected:
    void SetUp() override
    {
        view = makeShownView(1470, 956, {}, &presses);
        // Has to come before the fill below, which dereferences the world's ground.
        view->update({}, false, false, {}, {}, 0, 0); // lays out the ground
        Simulation& world = view->simulation();
        // Each column gets the same depth of 15, so a test may scoop at whatever x suits it. The y
        // kept in the next line is 13 above the bottom, which is 2 below the snow's surface.
        std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
        ground = world.height - 13;
    }
    // Moves the mouse and runs the hover test of a tick.
    void hover(double x, double y)
    {
        pointAt(x, y);
        // The hover test takes a position in the view, or nothing when the pointer is outside, and
        // from it decides catching, click-through and cursor. A press needs this to have run
        // first, as the window takes no clicks until then.
        view->updateHover(view->pointerInView());
    }
    // A ball resting on the ground at x, made by a scoop and a release.
    void restBallAt(double x)
    {
        Simulation& world = view->simulation();
        ASSERT_TRUE(scoopSnowball(world, x, ground));
        releaseSnowball(world);
        // The steps give the released ball time to fall and settle, so that the position a test
        // reads afterwards is where it lies.
        for (int i = 0; i < 120; ++i)
            world.step();
        ASSERT_FALSE(world.toys.balls.empty());
    }

    // Declared before the view, which is given its address: members are destroyed in reverse
    // order, so the view goes first and does not outlive what it points to.
    FakePresses presses;
    std::unique_ptr<WeatherView> view;
    // A height inside the snow layer, for hovering and scooping, not the level of the ground
    // itself.
    double ground = 0;
};

// The point (700, 400) is open air: far above the snow and outside the gift, bells and fox boxes.
// Other tests use it as the place where nothing can be taken.
TEST_F(PointerTest, OverNothingTheWindowStaysClickThrough)
{
    hover(700, 400);
    EXPECT_FALSE(view->catching());
    EXPECT_TRUE(window.ignores);
    EXPECT_TRUE(window.cursors.empty()); // nothing changed, nothing applied
    view->mouseDown();
    EXPECT_FALSE(view->grabbing());
}

TEST_F(PointerTest, OverSnowItTakesClicksWithTheOpenHand)
{
    hover(700, ground);
    EXPECT_TRUE(view->catching());
    EXPECT_FALSE(window.ignores);
    EXPECT_EQ(window.cursor(), CursorShape::openHand);
    // Leaving the snow has to undo both changes, the click-through and the cursor; otherwise the
    // overlay would keep swallowing clicks meant for what lies below it.
    hover(700, 400);
    EXPECT_FALSE(view->catching());
    EXPECT_TRUE(window.ignores);
    EXPECT_EQ(window.cursor(), CursorShape::arrow);
}

TEST_F(PointerTest, APositionThatIsNotANumberNeverReachesTheWorld)
{
    hover(700, ground);
    // Starts from a catching view, so that the later false shows a change and not just the initial
    // state.
    ASSERT_TRUE(view->catching());
    pointer.state.x = std::numeric_limits<double>::quiet_NaN();
    tick(*view);
    const Simulation& world = view->simulation();
    EXPECT_FALSE(world.pointer.present);
    // Besides being marked absent, the world's pointer must keep finite numbers, since a NaN would
    // spread through any arithmetic done with it.
    EXPECT_TRUE(std::isfinite(world.pointer.x) && std::isfinite(world.pointer.y));
    EXPECT_FALSE(view->catching()) << "the window lets clicks through again";
    EXPECT_TRUE(window.ignores);

    pointer.state.x = 700;
    pointer.state.y = std::numeric_limits<double>::infinity();
    clock.time += 1.0 / 60.0;
    // No tick or hover runs after the infinite y is set, so the press itself meets the bad
    // position.
    view->mouseDown();
    EXPECT_FALSE(view->grabbing());
}

TEST_F(PointerTest, ScoopingFromTheBottomLogsTheGrab)
{
    // The log must exist before the press, because it collects only what is written during its
    // life.
    SnowPlayLog log;
    hover(700, ground);
    view->mouseDown();
    EXPECT_TRUE(view->grabbing());
    EXPECT_TRUE(view->simulation().toys.heldBallID);
    EXPECT_EQ(view->lastGrab(), "scooped a snowball from the bottom");
    // The same grab text appears with two prefixes: "last grab: " in the stats note and "grab: "
    // in the log line.
    EXPECT_EQ(view->statsNote(), "last grab: scooped a snowball from the bottom");
    EXPECT_EQ(window.cursor(), CursorShape::closedHand);
    EXPECT_EQ(
        SnowPlayLog::lines(), (std::vector<std::string> { "grab: scooped a snowball from the bottom" }));

    // Hover changes nothing while the ball is held.
    hover(700, 400);
    // An empty hand at this point would give up the clicks, as the first test shows. With a ball
    // held they must stay with the window, or the release would go elsewhere and the ball would
    // stay in the hand.
    EXPECT_TRUE(view->catching());
    view->mouseUp();
    EXPECT_FALSE(view->grabbing());
    EXPECT_FALSE(view->simulation().toys.heldBallID);
    EXPECT_FALSE(view->catching());
    EXPECT_TRUE(window.ignores);
    EXPECT_EQ(window.cursor(), CursorShape::arrow);
}

TEST_F(PointerTest, ScoopingFromAWindowNamesIt)
{
    SnowPlayLog log;
    TrackedWindow window4711;
    window4711.id = 4711;
    window4711.frame = { 300, 400, 500, 300 };
    window4711.holdsSnow = true;
    const std::vector<TrackedWindow> windows { window4711 };
    // The update makes the pile for the window, and at(4711) in the next line throws if there is
    // none.
    view->update(windows, false, false, {}, {}, 0, 1);
    Pile& pile = *view->simulation().piles.at(4711);
    std::fill(pile.heights().begin(), pile.heights().end(), 12.0);
    // The window's top edge is at y = 400 and its snow is 12 deep, so y = 398 lies 2 above the
    // edge, inside the snow. x = 550 is the middle of a frame running from 300 to 800.
    hover(550, 398);
    ASSERT_TRUE(view->catching());
    view->mouseDown();
    EXPECT_EQ(view->lastGrab(), "scooped a snowball from the window 4711");
    EXPECT_EQ(
        SnowPlayLog::lines(), (std::vector<std::string> { "grab: scooped a snowball from the window 4711" }));
}

TEST_F(PointerTest, PickingUpARestingBallSaysSo)
{
    restBallAt(500);
    const Snowball& ball = view->simulation().toys.balls.front();
    // The position is copied out first, because the ball is a reference into the world's list and
    // the press changes the world.
    const double x = ball.x;
    const double y = ball.y;
    // Made after the ball has been placed, so the list holds just what the press writes.
    SnowPlayLog log;
    hover(x, y);
    ASSERT_TRUE(view->catching());
    view->mouseDown();
    EXPECT_EQ(view->lastGrab(), "picked up a snowball");
    EXPECT_EQ(SnowPlayLog::lines(), (std::vector<std::string> { "grab: picked up a snowball" }));
}

TEST_F(PointerTest, WithPlayOffSnowNeitherTakesClicksNorShowsAHand)
{
    // The spot is the one that catches in the open hand test, so the switch alone makes the
    // difference.
    view->playWithSnow = false;
    hover(700, ground);
    EXPECT_FALSE(view->catching());
    EXPECT_TRUE(window.ignores);
}

TEST_F(PointerTest, TheGiftShowsThePointingHandAndOpensOnPress)
{
    hover(630, 830);
    EXPECT_TRUE(view->catching());
    EXPECT_EQ(window.cursor(), CursorShape::pointingHand);
    view->mouseDown();
    EXPECT_EQ(presses.giftsOpened, 1);
    EXPECT_TRUE(view->giftPress());
    EXPECT_FALSE(view->grabbing()); // the snow under the gift stays
    view->mouseUp();
    EXPECT_FALSE(view->giftPress());
    // The pointer is still over the gift, and the fake gift still answers as hit. So it is the end
    // of the press that gives the clicks back, and only a later hover test can take them again.
    EXPECT_TRUE(window.ignores);
}

TEST_F(PointerTest, BellsOverTheGiftRingAndTheGiftStaysShut)
{
    // With equal boxes both hit tests say yes at (630, 830), which makes the result depend purely
    // on the order in which the view asks.
    presses.bells = presses.gift;
    hover(630, 830);
    view->mouseDown();
    EXPECT_EQ(presses.bellsRung, 1);
    EXPECT_EQ(presses.giftsOpened, 0);
}

TEST_F(PointerTest, TheFoxShowsThePetCursorAndIsStroked)
{
    hover(250, 860);
    EXPECT_TRUE(view->catching());
    EXPECT_TRUE(view->overFoxShown());
    EXPECT_EQ(window.cursor(), CursorShape::openPet);
    view->mouseDown();
    EXPECT_TRUE(view->petting());
    EXPECT_EQ(presses.pets, 1);
    EXPECT_EQ(window.cursor(), CursorShape::pressedPet);

    // Off the fox and far from the visitor: the stroking ends but the press goes on.
    pointAt(900, 200);
    // petting() stands for the whole press, not for contact with the fox. Dragging off ends the
    // stroke once and dragging back starts a second one within the same press.
    view->mouseDragged();
    EXPECT_EQ(presses.petsEnded, 1);
    EXPECT_EQ(window.cursor(), CursorShape::arrow);
    EXPECT_TRUE(view->petting());
    pointAt(260, 850);
    view->mouseDragged();
    EXPECT_EQ(presses.pets, 2);

    view->mouseUp();
    EXPECT_FALSE(view->petting());
    EXPECT_FALSE(view->catching());
    EXPECT_FALSE(view->overFoxShown());
    // One end came from dragging off the fox and one from the release, which matches the two
    // strokes begun.
    EXPECT_EQ(presses.petsEnded, 2);
}

TEST_F(PointerTest, MovingOntoTheFoxFromSnowSwitchesToThePetCursor)
{
    hover(700, ground);
    EXPECT_EQ(window.cursor(), CursorShape::openHand);
    hover(250, 860);
    EXPECT_EQ(window.cursor(), CursorShape::openPet);
    hover(700, ground);
    EXPECT_EQ(window.cursor(), CursorShape::openHand);
    EXPECT_FALSE(view->overFoxShown());
}

TEST_F(PointerTest, OutsideTheWindowThereIsNoPointer)
{
    // The view is half-open like the boxes: with a width of 1470, x = 1470 is already outside,
    // while 1469.5 is still in.
    pointAt(1470, 10);
    EXPECT_FALSE(view->pointerInView());
    pointAt(1469.5, 955.5);
    ASSERT_TRUE(view->pointerInView());
    // The window now starts at global x = 1470, so the mouse at 1500 is at 1500 - 1470 = 30 in the
    // view.
    window.frameRect = { 1470, 0, 1470, 956 };
    pointAt(1500, 20);
    const auto p = view->pointerInView();
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (Vec2 { 30, 20 }));
    // Without a window there is nothing to measure from, so the same mouse position gives no
    // pointer.
    view->moveToWindow(nullptr);
    EXPECT_FALSE(view->pointerInView());
}

TEST_F(PointerTest, PointerLeavingClearsCatching)
{
    hover(700, ground);
    ASSERT_TRUE(view->catching());
    view->updateHover(std::nullopt);
    EXPECT_FALSE(view->catching());
    EXPECT_TRUE(window.ignores);
}

TEST_F(PointerTest, StoppingDuringADragReleasesTheBall)
{
    hover(700, ground);
    view->mouseDown();
    ASSERT_TRUE(view->simulation().toys.heldBallID);
    // No mouseUp follows here, so stopping must let go of the ball by itself. The pointer is still
    // over the snow, which means catching ends because of the stop and not because of where the
    // mouse is.
    view->setRunning(false);
    EXPECT_FALSE(view->simulation().toys.heldBallID);
    EXPECT_FALSE(view->grabbing());
    EXPECT_FALSE(view->catching());
    EXPECT_TRUE(window.ignores);
    EXPECT_EQ(window.cursor(), CursorShape::arrow);
}

TEST_F(PointerTest, CancelClearsEveryPressState)
{
    hover(630, 830);
    view->mouseDown();
    ASSERT_TRUE(view->giftPress());
    view->cancelPress();
    EXPECT_FALSE(view->giftPress());
    EXPECT_FALSE(view->treePress());
    EXPECT_FALSE(view->draggingTree());
    EXPECT_FALSE(view->slingPress());
    EXPECT_FALSE(view->catching());

    // A new press right after a cancel must work as usual. Its cancel ends the stroke as a release
    // would, and the count of one shows that cancelling the gift press ended none.
    hover(250, 860);
    view->mouseDown();
    view->cancelPress();
    EXPECT_FALSE(view->petting());
    EXPECT_FALSE(view->overFoxShown());
    EXPECT_EQ(presses.petsEnded, 1);
}

TEST_F(PointerTest, PressThatMatchesNothingLeavesCatchingForTheNextTick)
{
    hover(700, ground);
    // The snow goes after the hover, so catching is out of date when the press comes and finds
    // nothing to grab. A release with no press begun leaves catching alone; the next hover
    // corrects it.
    std::fill(view->simulation().ground->heights().begin(), view->simulation().ground->heights().end(), 0.0);
    view->mouseDown();
    EXPECT_FALSE(view->grabbing());
    view->mouseUp();
    EXPECT_TRUE(view->catching());
    hover(700, ground);
    EXPECT_FALSE(view->catching());
}

TEST_F(PointerTest, RightClickWithoutAPouchPullGoesOn)
{
    // The return value tells whether the click was used up. False lets it travel on.
    EXPECT_FALSE(view->rightMouseDown());
}

// Each test starts with the button already down on a tree, after a hover that caught it. What
// follows decides between a click and a carry.
class TreePress : public PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        const TreeAddResult added = addTree(view->simulation());
        ASSERT_EQ(added.kind, TreeAddResult::Kind::added);
        id = added.id;
        const ChristmasTree& tree = view->simulation().treeState.trees.front();
        x = tree.x;
        y = tree.y - 60; // on the tree, with the ground's snow behind it
        // Both callbacks are set before the press, so nothing the view reports during it can be
        // missed.
        view->onTreeClicked = [this](std::uint32_t treeID, Rect box) { clicks.emplace_back(treeID, box); };
        view->onTreeGrabbed = [this] { ++grabs; };
        hover(x, y);
        ASSERT_TRUE(view->catching());
        view->mouseDown();
    }
    std::uint32_t id = 0;
    double x = 0;
    double y = 0;
    std::vector<std::pair<std::uint32_t, Rect>> clicks;
    int grabs = 0;
};

TEST_F(TreePress, ReleasedAfterFourPointsIsAClick)
{
    ASSERT_TRUE(view->treePress());
    EXPECT_EQ(view->treePress()->id, id);
    EXPECT_FALSE(view->grabbing()); // the snow behind the tree is not scooped
    // The offsets count per axis: 4 across and 4 up is about 5.7 in a straight line, yet it stays
    // a click, while 4.5 along one axis starts a carry in the next test.
    pointAt(x + 4, y - 4);
    view->mouseDragged();
    EXPECT_FALSE(view->draggingTree());
    view->mouseUp();
    ASSERT_EQ(clicks.size(), 1u);
    const ChristmasTree& tree = view->simulation().treeState.trees.front();
    EXPECT_EQ(clicks[0].first, id);
    // The reported box is in global points, hence the window's frame as an argument.
    EXPECT_EQ(clicks[0].second, treeClickBox(tree.x, tree.y, tree.height, window.frameRect));
    EXPECT_EQ(grabs, 0);
    EXPECT_FALSE(view->treePress());
    EXPECT_TRUE(window.ignores);
}

TEST_F(TreePress, MovedFurtherItIsPickedUpAndDroppedAtMouseUp)
{
    pointAt(x + 4.5, y);
    view->mouseDragged();
    EXPECT_TRUE(view->draggingTree());
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(view->simulation().treeState.heldTreeID, id);
    EXPECT_EQ(window.cursor(), CursorShape::closedHand);
    // A carry ends without a click report, so one press gives either a click or a grab, not both.
    view->mouseUp();
    EXPECT_FALSE(view->draggingTree());
    EXPECT_FALSE(view->simulation().treeState.heldTreeID);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TreePress, StoppingDropsTheCarriedTree)
{
    // Movement straight down counts as well as sideways: 10 points are past the limit.
    pointAt(x, y + 10);
    view->mouseDragged();
    ASSERT_TRUE(view->simulation().treeState.heldTreeID);
    view->setRunning(false);
    EXPECT_FALSE(view->simulation().treeState.heldTreeID);
    EXPECT_FALSE(view->treePress());
    EXPECT_FALSE(view->catching());
}

TEST_F(PointerTest, WithPlayOffTreesStillTakePresses)
{
    // The switch concerns snow alone; a tree at the same kind of spot is still caught and pressed.
    view->playWithSnow = false;
    ASSERT_EQ(addTree(view->simulation()).kind, TreeAddResult::Kind::added);
    const ChristmasTree& tree = view->simulation().treeState.trees.front();
    hover(tree.x, tree.y - 60);
    EXPECT_TRUE(view->catching());
    view->mouseDown();
    EXPECT_TRUE(view->treePress());
}

// Places a slingshot at x = 500 and steps the world until it stands, which the assertion confirms
// before a test asks for its pouch.
class SlingshotPress : public PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        Simulation& world = view->simulation();
        ASSERT_TRUE(placeSlingshot(world, 500));
        for (int i = 0; i < 90; ++i)
            world.step();
        ASSERT_EQ(world.toys.slingshot->phase, Slingshot::Phase::standing);
        view->onSlingshotMoved = [this] { ++moved; };
    }
    int moved = 0;
};

TEST_F(SlingshotPress, ThePouchIsLoadedPulledAndLetGo)
{
    Simulation& world = view->simulation();
    const Vec2 pouch = world.toys.slingshot->pouchPosition(false);
    hover(pouch.x, pouch.y);
    ASSERT_TRUE(view->catching());
    EXPECT_EQ(window.cursor(), CursorShape::openHand);
    view->mouseDown();
    EXPECT_EQ(view->slingPress(), WeatherView::SlingPress::pouch);
    EXPECT_EQ(window.cursor(), CursorShape::closedHand);
    EXPECT_TRUE(world.toys.slingshot->loadedBallID);
    // The pull goes 50 to the left and 40 down from the resting pouch, so that the release has
    // something to fire with.
    pointAt(pouch.x - 50, pouch.y + 40);
    view->mouseDragged();
    view->mouseUp();
    EXPECT_FALSE(view->slingPress());
    // The callback also runs after a shot, not just after the slingshot has been carried.
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(window.ignores);
    EXPECT_FALSE(world.toys.slingshot->loadedBallID); // fired
}

TEST_F(SlingshotPress, RightClickEndsAPouchPullButNotACarry)
{
    Simulation& world = view->simulation();
    const Vec2 pouch = world.toys.slingshot->pouchPosition(false);
    hover(pouch.x, pouch.y);
    view->mouseDown();
    EXPECT_TRUE(view->rightMouseDown());
    EXPECT_FALSE(view->slingPress());
    EXPECT_FALSE(view->catching());

    hover(world.toys.slingshot->x, world.toys.slingshot->y - 30); // the stem
    ASSERT_TRUE(view->catching());
    view->mouseDown();
    ASSERT_EQ(view->slingPress(), WeatherView::SlingPress::frame);
    EXPECT_FALSE(view->rightMouseDown());
    EXPECT_EQ(view->slingPress(), WeatherView::SlingPress::frame);
    view->mouseUp();
    // The cancelled pull and the carry let go in place make one report together.
    EXPECT_EQ(moved, 1);
}

// The box is centred on the tree's x and ends at its foot. Widths scale from the nearest sample
// height: 260 uses 270, 100 uses 90, and 135, halfway between 90 and 180, goes to 180. For 260 the
// width is about 190.76, so the left edge is 1970 - 95.38 = 1874.62.
TEST(TreeClickBox, StandsOnTheFootInGlobalPoints)
{
    const Rect box = treeClickBox(500, 900, 260, Rect { 1470, 0, 1470, 956 });
    const double width = 198.099 * 260 / 270;
    EXPECT_NEAR(box.width, width, 1e-9);
    EXPECT_NEAR(box.x, 1470 + 500 - width / 2, 1e-9);
    EXPECT_DOUBLE_EQ(box.y, 900 - 260);
    EXPECT_DOUBLE_EQ(box.height, 260);
    EXPECT_NEAR(treeClickBox(0, 0, 100, {}).width, 71.73 * 100 / 90, 1e-9);
    EXPECT_NEAR(treeClickBox(0, 0, 135, {}).width, 130.986 * 135 / 180, 1e-9);
    EXPECT_NEAR(treeClickBox(0, 0, 400, {}).width, 288.56, 1e-9);
}

} // namespace
} // namespace kelvara::app::testing
