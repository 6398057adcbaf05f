/*
 * Checks where trees may stand and what moves them afterwards: windows, the Dock, snow depth,
 * balls and neighbours. Trees are added by the engine's own search or set on a chosen pile, then
 * the surroundings change and the whole world is stepped, or a single function is called on tree
 * index 0. y grows downwards, and a pot in front sinks 3 pt, so a standing tree's y is the surface
 * minus the snow depth plus 3. A tree keeps an offset from its pile's origin, which is how it
 * follows a moving window.
 */
#include "tests/Engine/Christmas/TreeFixtures.hpp"

#include <cmath>

namespace kelvara::testing {
namespace {

using State = ChristmasTree::State;

class TreePlacement : public TreeWorld { };

TEST_F(TreePlacement, TreesFillTheGroundFromAThirdAcrossAndAFourthIsTooMany)
{
    // The search starts at 1440 / 3 = 480 and tries places 6 pt further out on both sides, so the
    // next two trees end up 198 pt to the left and right.
    const std::uint32_t first = add();
    EXPECT_EQ(tree(first).x, 480);
    // The second needs w + 4 = 194.76 pt: 192 to the left is too close, 198 is the first that fits.
    const std::uint32_t second = add();
    EXPECT_EQ(tree(second).x, 282);
    const std::uint32_t third = add();
    EXPECT_EQ(tree(third).x, 678);
    EXPECT_EQ(addTree(*world), TreeAddResult::tooMany());
    // The limit is checked before the melting: the answer stays tooMany, although melting alone
    // would give noRoom.
    world->snowPlayMelts = true;
    EXPECT_EQ(addTree(*world), TreeAddResult::tooMany());
    EXPECT_EQ(world->treeState.trees.size(), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>({ first, second, third }), std::vector<std::uint32_t>({ 1, 2, 3 }));
}

TEST_F(TreePlacement, AnAddedTreeIsAMediumStarredTreeStandingInTheSnow)
{
    for (double& h : world->ground->heights())
        h = 10;
    world->time = 12;
    const ChristmasTree& t = tree(add());
    EXPECT_EQ(t.height, 260);
    EXPECT_EQ(t.size(), ChristmasTree::Size::medium);
    EXPECT_EQ(t.topper, ChristmasTree::Topper::star);
    EXPECT_EQ(t.ornaments.rawValue, 3);
    EXPECT_EQ(t.state, State::standing);
    EXPECT_EQ(t.surfaceID, groundWindowID);
    EXPECT_EQ(t.offset, 480);
    EXPECT_EQ(t.y, 900 - 10 + 3); // the pot sinks 3 pt into the snow
    EXPECT_EQ(t.swayStrength, 0.07);
    EXPECT_TRUE(std::isinf(t.knockAge));
    EXPECT_EQ(t.born, 12);
    EXPECT_EQ(world->foxState.lastPlayTime, 12);
    EXPECT_EQ(effect->burstFlakes, 14);
}

TEST_F(TreePlacement, SeedsComeFromTheTreeSourceNotTheWorldsStream)
{
    const std::uint32_t a = tree(add()).seed;
    const std::uint32_t b = tree(add()).seed;
    EXPECT_NE(a, b);

    // A second desk seeds its tree source with the same number, so its first tree must get the
    // same seed.
    TreeDesk again;
    EXPECT_EQ(addTree(*again.world).id, 1u);
    EXPECT_EQ(again.world->treeState.trees[0].seed, a);
}

TEST_F(TreePlacement, NoRoomWhileSnowPlayMeltsOrWithNoSnowToStandOn)
{
    world->snowPlayMelts = true;
    EXPECT_EQ(addTree(*world), TreeAddResult::noRoom());
    world->snowPlayMelts = false;
    world->ground->spans.clear();
    EXPECT_EQ(addTree(*world), TreeAddResult::noRoom());
    EXPECT_TRUE(world->treeState.trees.empty());
    // A refused tree uses up no id.
    EXPECT_EQ(world->treeState.nextTreeID, 1u);
}

TEST_F(TreePlacement, ABallNearTheSpotBlocksANewTreeButNotARefit)
{
    const std::uint32_t id = add();
    Snowball ball;
    ball.id = world->toys.nextBallID++;
    ball.x = 490;
    ball.y = 890;
    ball.radius = 10;
    ball.state = Snowball::State::resting;
    world->toys.balls.push_back(ball);
    refitTree(*world, 0);
    EXPECT_EQ(tree(id).x, 480);

    // The tree needs 10 + 95.38 = 105.38 pt between the centres. At 384 it has 106, while one step
    // nearer, at 390, it has just 100.
    removeTree(*world, id);
    // Clear of the ball by its radius and half the tree: 96 pt to the left.
    EXPECT_EQ(tree(add()).x, 384);
    // A melting ball no longer blocks the spot.
    world->toys.balls[0].state = Snowball::State::melting;
    world->treeState.trees.clear();
    EXPECT_EQ(tree(add()).x, 480);
}

TEST_F(TreePlacement, AWindowOverTheCoreBoxPushesANewTreeAsideButOneOverTheTipDoesNot)
{
    world->lastWindows.push_back(WindowRect::make(7, 400, 600, 160, 60, true, true)); // above 0.9 h
    EXPECT_EQ(tree(add()).x, 480);
    world->treeState.trees.clear();
    // This window reaches down beside the branches and is centred on 480, so both ways round are
    // equally long. The left one wins: 480 - 138 = 342.
    world->lastWindows.push_back(WindowRect::make(8, 400, 700, 160, 150, true, true));
    EXPECT_EQ(tree(add()).x, 342);
}

TEST_F(TreePlacement, AWindowsTreeFollowsItAndFallsOntoTheFirstSnowItCrossesWhenItCloses)
{
    const auto top = addWindow(5, 300, 400, 400, 300);
    const auto below = addWindow(6, 350, 600, 300, 200);
    const std::uint32_t id = add();
    standOn(id, *top, 500);
    EXPECT_EQ(tree(id).y, 403);
    EXPECT_EQ(tree(id).offset, 500 - top->originX);

    // The window moves 30 pt right: the tree keeps its offset.
    top->relayout(
        WindowRect::make(5, 330, 400, 400, 300, true, true), true, world->cornerInset, world->cornerRadius);
    // The spans are the visible parts of the top edge; they are set again so that the moved window
    // shows its full width.
    top->spans.assign(1, Span { top->originX, top->maxX() });
    steps(1);
    EXPECT_EQ(tree(id).x, 530);

    closeWindow(5);
    // Adding the tree already threw flakes; the reset leaves only those of the landing.
    effect->burstFlakes = 0;
    steps(1);
    EXPECT_EQ(tree(id).state, State::falling);
    double lastVY = 0;
    // Stops at the landing or after two seconds. lastVY is read before each step, so it keeps the
    // speed from before the landing.
    for (int i = 0; i < 120 && tree(id).state == State::falling; ++i) {
        lastVY = tree(id).vy;
        steps(1);
        EXPECT_LE(tree(id).vy, 1600);
    }
    EXPECT_GT(lastVY, 1500.0 / 60);
    const ChristmasTree& t = tree(id);
    EXPECT_EQ(t.state, State::standing);
    // At x 530 the tree is over window 6, so it stops on that edge at 600 and does not fall on to
    // the ground at 900.
    EXPECT_EQ(t.surfaceID, 6u);
    EXPECT_EQ(t.y, 603);
    EXPECT_EQ(t.swayStrength, 0.06);
    EXPECT_EQ(effect->burstFlakes, 8);
}

TEST_F(TreePlacement, FallingStartsAtGravityAndIsCappedAtItsTopSpeed)
{
    const std::uint32_t id = add();
    ChristmasTree& t = tree(id);
    t.state = State::falling;
    t.surfaceID.reset();
    t.y = -5000;
    t.vy = 0;
    fallTree(*world, 0, 1.0 / 60);
    EXPECT_DOUBLE_EQ(tree(id).vy, 25);
    // The speed changes before the position: 1500 / 60 gives 25, and that new speed already moves
    // the tree by 25 / 60.
    EXPECT_DOUBLE_EQ(tree(id).y, -5000 + 25.0 / 60);
    tree(id).vy = 1590;
    fallTree(*world, 0, 1.0 / 60);
    // 1590 + 25 would be 1615, so the limit applies.
    EXPECT_EQ(tree(id).vy, 1600);
}

TEST_F(TreePlacement, AtTheBottomATreeOverTheDockGoesBehindItAndElsewhereStandsOnTheGround)
{
    world->ground->spans.clear();
    world->visiblePiles.clear();
    const auto dock = addDock();
    world->visiblePiles.clear(); // the Dock's snow is out of reach: the tree falls past it
    const std::uint32_t over = add();
    ASSERT_TRUE(tree(over).behindDock); // the only place left
    const std::uint32_t beside = world->treeState.nextTreeID;
    // Copied because the search has no second place to offer. The copy is separate from the
    // vector, whose elements may move when it grows.
    ChristmasTree other = tree(over);
    other.id = world->treeState.nextTreeID++;
    world->treeState.trees.push_back(other);
    for (const auto& [id, x] : { std::pair { over, 700.0 }, std::pair { beside, 200.0 } }) {
        ChristmasTree& t = tree(id);
        t.state = State::falling;
        t.surfaceID.reset();
        t.behindDock = false;
        t.x = x;
        t.y = 300;
        t.vy = 0;
    }
    // A fall of 600 pt at this gravity takes about 0.9 s, so one second is enough for both trees.
    steps(60);
    EXPECT_EQ(tree(over).state, State::standing);
    EXPECT_TRUE(tree(over).behindDock);
    EXPECT_EQ(tree(over).surfaceID, dockWindowID);
    // The pot stands 56 pt below the Dock's top edge (0.2 * 260 + 4), but never lower than the
    // Dock's own 70 pt.
    EXPECT_EQ(tree(over).y, 830 + std::min(0.2 * 260 + 4, 70.0));
    EXPECT_EQ(tree(beside).surfaceID, groundWindowID);
    EXPECT_FALSE(tree(beside).behindDock);
    EXPECT_EQ(tree(beside).y, 903); // landed at the bottom, then sunk into the (bare) ground like any pot
    EXPECT_EQ(dock->windowID, dockWindowID);
}

TEST_F(TreePlacement, ATreeOnACoveredWindowWaitsHiddenOnItsEdgeAndComesBack)
{
    const auto window = addWindow(5, 300, 400, 400, 300);
    for (double& h : window->heights())
        h = 6;
    const std::uint32_t id = add();
    standOn(id, *window, 500);
    EXPECT_EQ(tree(id).y, 397);
    // With no visible span the pile still exists, so the tree is hidden and waits; a fall needs
    // the pile itself to go.
    window->spans.clear();
    steps(1);
    EXPECT_TRUE(tree(id).hidden);
    EXPECT_EQ(tree(id).y, 400);
    EXPECT_EQ(tree(id).state, State::standing);
    window->spans.assign(1, Span { window->originX, window->maxX() });
    steps(1);
    EXPECT_FALSE(tree(id).hidden);
    EXPECT_EQ(tree(id).y, 397);
    EXPECT_EQ(tree(id).x, 500);
}

TEST_F(TreePlacement, ThePotStandsOnTheHighestSnowUnderItsMiddle)
{
    const std::uint32_t id = add();
    auto& heights = world->ground->heights();
    // The two columns are 25.7 and 46.3 pt from the middle and the limit is 0.7 * 51.4, about 36,
    // so the deeper snow further out is ignored.
    heights[static_cast<std::size_t>(*world->ground->column(480 + 0.5 * 51.4))] = 12; // inside 0.7 p
    heights[static_cast<std::size_t>(*world->ground->column(480 + 0.9 * 51.4))] = 30; // outside it
    steps(1);
    EXPECT_EQ(tree(id).y, 900 - 12 + 3);
}

TEST_F(TreePlacement, TheOnceASecondRefitMovesATreeOutOfANeighboursWay)
{
    const std::uint32_t a = add();
    const std::uint32_t b = add();
    tree(b).x = 500;
    // The offset must change along with x, since the tree's place is worked out from it.
    tree(b).offset = 500;
    // Makes the check due at the next step instead of up to a second later.
    world->treeState.nextTreeFitCheck = 0;
    steps(1);
    // The first tree in the list moves to the nearest x clear of the other, 4 pt at a time.
    const double gap = std::fabs(tree(a).x - tree(b).x);
    // The tree at 480 goes left to 304, which is 196 pt from its neighbour; 308 would leave 192,
    // less than the 194.76 needed.
    EXPECT_GE(gap, addedWidth + 4);
    EXPECT_LT(gap, addedWidth + 8);
}

TEST_F(TreePlacement, ATreeMovesBehindTheDockAndBackOnlyFromTheDock)
{
    const auto dock = addDock();
    const std::uint32_t id = add();
    standOn(id, *dock, 720);
    EXPECT_EQ(tree(id).y, 833);
    setTreeBehindDock(*world, id, true);
    EXPECT_TRUE(tree(id).behindDock);
    EXPECT_EQ(tree(id).y, 830 + 0.2 * 260 + 4);
    EXPECT_EQ(tree(id).swayStrength, 0.05);
    setTreeBehindDock(*world, id, false);
    EXPECT_FALSE(tree(id).behindDock);
    EXPECT_EQ(tree(id).y, 833);

    standOn(id, *world->ground, 200);
    // The request has no effect on a tree that stands on the ground.
    setTreeBehindDock(*world, id, true);
    EXPECT_FALSE(tree(id).behindDock);
}

TEST_F(TreePlacement, SpotsOnTheDockMustStayOnItsSnowAndBelowTheMenuBar)
{
    world->ground->spans.clear();
    const auto dock = addDock(400, 830, 640, 70);
    const std::uint32_t id = add();
    // Behind the Dock is tried before on it.
    EXPECT_TRUE(tree(id).behindDock);
    EXPECT_EQ(tree(id).x, dock->originX + dock->innerWidth / 2);

    // A Dock too short for the tree's headroom (its tip and topper must clear the menu bar).
    TreeDesk tall;
    tall.world->ground->spans.clear();
    tall.addDock(400, 250, 640, 70);
    // On the Dock the tip would be at 253 - 260 = -7, above the screen. Behind it the tip is at
    // 306 - 260 = 46, which leaves only 21 pt below the menu bar for the topper.
    EXPECT_EQ(addTree(*tall.world), TreeAddResult::noRoom());
}

} // namespace
} // namespace kelvara::testing
