/*
 * Checks the errands on which a fox visits a tree: for its snow, its baubles or its star.
 * foxTreeVisit and sendFox choose a tree and an errand, and world->step then carries the fox
 * through walking, sniffing and jumping to the end of the errand. The fixture holds everything
 * else still, so that the fox's phase, position and treeID show the course of the errand. A step
 * lasts 1/60 s, which is how the step counts here relate to seconds.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

using Phase = Visitor::Phase;
using Errand = Visitor::TreeErrand;

// A resident fox sitting at x 300 at world time 100, and trees to visit.
class FoxErrands : public ToyWorld {
protected:
    // Tests with a second half call this again after making a new world, so it has to set up
    // everything the fox and the trees depend on.
    void SetUp() override
    {
        ToyWorld::SetUp();
        world->isSnowing = true; // trees keep their snow
        world->amount = 0;
        world->setResidentFox(true);
        world->time = 100;
        // Far beyond the world time of any test here, so no snow play check comes between the fox
        // and its errand.
        world->foxState.nextSnowPlayCheck = 1e9;
        Visitor v;
        v.x = 300;
        v.y = world->height;
        v.resident = true;
        v.phase = Phase::sitting;
        v.timer = 60;
        v.lookTimer = 60;
        world->foxState.visitor = v;
    }

    // Needs a visitor: when the fox may have left, test foxState.visitor first.
    Visitor& fox() { return *world->foxState.visitor; }

    // Plants a tree that qualifies for a visit at time 100: it has a star and baubles and was last
    // touched at time 0. Use the returned reference only until the next plant, since adding a tree
    // may move the others.
    ChristmasTree& plant(double x, double snow = 0)
    {
        ChristmasTree tree;
        tree.id = world->treeState.nextTreeID++;
        tree.height = 260;
        tree.topper = ChristmasTree::Topper::star;
        tree.ornaments = ChristmasTree::Ornaments::baubles;
        tree.seed = 7;
        tree.x = x;
        tree.y = world->height;
        tree.surfaceID = groundWindowID;
        tree.offset = x - world->ground->originX;
        tree.lastTouched = 0;
        tree.born = world->time;
        tree.snow = snow;
        world->treeState.trees.push_back(tree);
        return world->treeState.trees.back();
    }

    std::shared_ptr<Pile> addDock()
    {
        // The dock spans x 400 to 1000 with its top at y 880. The box and the pile must share this
        // rectangle, as the one hides things and the other holds the snow on top.
        const WindowRect rect { dockWindowID, 400, 880, 600, 76, true, false, false };
        world->dockBox = rect;
        return addVisiblePile(*world, rect);
    }

    // Returns the number of steps up to and including the one that changed the phase, or -1 if the
    // limit is reached. A fox that leaves the world counts as a change too, and this is tested
    // first because fox() needs a visitor.
    int stepsUntilPhaseChange(int limit = 2000)
    {
        const Phase before = fox().phase;
        for (int n = 1; n <= limit; ++n) {
            world->step();
            if (!world->foxState.visitor || fox().phase != before)
                return n;
        }
        return -1;
    }
};

} // namespace

TEST_F(FoxErrands, ASnowyTreeIsChosenFirstEvenBesideAStar)
{
    ChristmasTree& snowy = plant(600, 0.3);
    snowy.topper.reset();
    // Touched 11 s ago and shaken by a fox 46 s ago, so neither keeps the fox away.
    snowy.lastTouched = 89;
    snowy.lastFoxShake = 54;
    plant(1000);
    foxTreeVisit(*world);
    EXPECT_EQ(fox().treeID, world->treeState.trees[0].id);
    EXPECT_EQ(fox().treeErrand, Errand::snow);
    EXPECT_TRUE(fox().ownRounds);
    EXPECT_FALSE(fox().sent);
    EXPECT_EQ(fox().phase, Phase::walkingIn);
    EXPECT_DOUBLE_EQ(world->foxState.nextFoxTreeVisit, 100 + 65);
}

TEST_F(FoxErrands, TheEdgesOfQualifying)
{
    // Without ornaments and star, snow is the one reason left to visit this tree.
    ChristmasTree& tree = plant(600, 0.25);
    tree.ornaments = {};
    tree.topper.reset();
    foxTreeVisit(*world);
    EXPECT_EQ(fox().treeErrand, Errand::snow); // exactly 0.25 is enough

    world = makeWorld(effect);
    SetUp();
    plant(600).lastTouched = 90; // untouched for exactly 10 s
    foxTreeVisit(*world);
    EXPECT_FALSE(fox().treeID);
    EXPECT_DOUBLE_EQ(world->foxState.nextFoxTreeVisit, 120); // tried again 20 s later
    world->time = 110;
    // By now the tree has been untouched for 20 s and would do, but the next try is not due before
    // 120.
    foxTreeVisit(*world);
    EXPECT_FALSE(fox().treeID);
}

TEST_F(FoxErrands, AStarTreeInFrontOfTheDockIsVisitedOnlyForItsBaubles)
{
    addDock();
    ChristmasTree& tree = plant(700);
    // The tree stands on top of the dock, at its upper edge. Up there its star is no reason for a
    // visit, as the second half shows with the baubles removed.
    tree.surfaceID = dockWindowID;
    tree.y = 880;
    foxTreeVisit(*world);
    EXPECT_EQ(fox().treeErrand, Errand::baubles);

    world = makeWorld(effect);
    SetUp();
    addDock();
    ChristmasTree& bare = plant(700);
    bare.surfaceID = dockWindowID;
    bare.y = 880;
    bare.ornaments = {};
    foxTreeVisit(*world);
    EXPECT_FALSE(fox().treeID);
}

TEST_F(FoxErrands, AStarTreeWhoseBaublesTheDockHidesGetsTheStarErrandWithoutADraw)
{
    plant(700);
    // This box reaches from the top of the screen to its bottom between x 400 and 1000, so it
    // covers the ground tree at 700.
    world->dockBox = WindowRect { dockWindowID, 400, 0, 600, 956, true, false, false };
    effect->randomValue = 1; // a draw of (0, 1) would give 0.5: the baubles
    foxTreeVisit(*world);
    EXPECT_EQ(fox().treeErrand, Errand::star);
}

TEST_F(FoxErrands, TheSnowErrandShakesTheTreeAndTheSnowComesDownInPulses)
{
    plant(600, 0.3);
    foxTreeVisit(*world);
    ASSERT_EQ(fox().treeErrand, Errand::snow);
    const double potHalf = TreeShape(260.0).potHalfWidth;
    // The fox comes from x 300, so it stops on the left side of the tree and faces right.
    EXPECT_EQ(fox().standSide, -1);
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::sniffing);
    EXPECT_NEAR(fox().x, 600 - potHalf - 18, 0.5);
    EXPECT_EQ(fox().direction, 1);
    // 42 steps are 0.7 s of sniffing. The jump then brings the fox from 18 to 6 points off the pot
    // and takes 27 steps, or 0.45 s.
    EXPECT_NEAR(stepsUntilPhaseChange(), 42, 1);
    ASSERT_EQ(fox().phase, Phase::jumping);
    EXPECT_DOUBLE_EQ(fox().jumpTo.x, 600 - potHalf - 6);
    EXPECT_DOUBLE_EQ(fox().jumpHeight, 14);
    EXPECT_NEAR(stepsUntilPhaseChange(), 27, 1);
    EXPECT_EQ(fox().phase, Phase::celebrating);
    // The errand is over on landing, although the snow is still coming down.
    EXPECT_FALSE(fox().treeID);
    EXPECT_GT(fox().snowAmount, 0.55);
    EXPECT_DOUBLE_EQ(world->treeState.trees[0].lastFoxShake, world->time);
    for (int i = 0; i < 60; ++i)
        world->step();
    // After one more second half of the 0.3 has fallen, and the finished cascade has been removed.
    EXPECT_NEAR(world->treeState.trees[0].snow, 0.15, 1e-9);
    EXPECT_TRUE(world->treeState.treeCascades.empty());
}

TEST_F(FoxErrands, ATreeTheUserDragsWhileTheFoxSniffsEndsTheErrand)
{
    plant(600);
    foxTreeVisit(*world);
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::sniffing);
    // The touch falls within the coming step and so after the errand began, which the fox takes as
    // the user moving the tree.
    world->treeState.trees[0].lastTouched = world->time + 0.01;
    world->step();
    EXPECT_FALSE(fox().treeID);
    EXPECT_EQ(fox().phase, Phase::sitting); // a resident fox stays
}

TEST_F(FoxErrands, AfterADockTreeTheFoxJumpsDown40PtAwayButNotNearTheScreenSide)
{
    auto dock = addDock();
    // With 10 points of snow everywhere on the dock, both the tree and the fox's landing place are
    // at edgeY - 10.
    for (double& h : dock->heights())
        h = 10;
    ChristmasTree& tree = plant(700, 0.5);
    tree.surfaceID = dockWindowID;
    tree.y = dock->edgeY - 10;
    foxTreeVisit(*world);
    ASSERT_EQ(fox().treeErrand, Errand::snow);
    stepsUntilPhaseChange();
    // The first change ends the walk, the second the sniffing.
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::jumping);
    EXPECT_NEAR(fox().jumpTo.y, dock->edgeY - 10, 1e-9);
    EXPECT_DOUBLE_EQ(fox().jumpHeight, 45);
    while (fox().treeID)
        world->step();
    EXPECT_EQ(fox().phase, Phase::jumping);
    EXPECT_DOUBLE_EQ(fox().jumpTo.x, fox().jumpFrom.x - 40); // away from the tree it faced
    EXPECT_DOUBLE_EQ(fox().jumpTo.y, world->height);
    stepsUntilPhaseChange();
    EXPECT_EQ(fox().phase, Phase::celebrating);

    Visitor nearSide;
    nearSide.x = 50;
    nearSide.direction = 1;
    jumpBackDown(*world, nearSide);
    // 40 points back from 50 would be 10, too near the side, so the landing place is held at 30.
    EXPECT_DOUBLE_EQ(nearSide.jumpTo.x, 30);
}

TEST_F(FoxErrands, TheStarErrandEndsWithTheStarCarriedOffAndPutBackWhenTheFoxLeaves)
{
    plant(700);
    // The resident fox has to go first, so that the fox sent here is a visitor that leaves the
    // screen at the end.
    world->foxState.visitor.reset();
    world->setResidentFox(false);
    ASSERT_TRUE(sendFox(*world));
    ASSERT_EQ(fox().treeErrand, Errand::star);
    // Both loops share this count: the star must be taken within 3000 steps, or 50 s, and the fox
    // gone within 6000.
    int n = 0;
    while (world->foxState.visitor && !fox().carryingStar && n < 3000) {
        world->step();
        ++n;
    }
    ASSERT_TRUE(world->foxState.visitor);
    EXPECT_FALSE(world->treeState.trees[0].topper);
    world->step();
    EXPECT_EQ(fox().phase, Phase::walkingOut);
    EXPECT_DOUBLE_EQ(fox().walkSpeed, 190);
    EXPECT_EQ(fox().art().name, FoxArt::PoseName::star);
    // The tree in the world has no star at this moment, so a plain copy of it would lose the star
    // if the program ended now.
    const auto saved = savedTrees(*world);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].topper, ChristmasTree::Topper::star); // saved with the star it will get back
    while (world->foxState.visitor && n < 6000) {
        world->step();
        ++n;
    }
    EXPECT_FALSE(world->foxState.visitor);
    EXPECT_EQ(
        world->treeState.trees[0].topper, ChristmasTree::Topper::star); // no tree loses its star for good
}

TEST_F(FoxErrands, TheFoxWithTheStarRunsBackTheWayItCameUnlessTheDriftHasAGap)
{
    // Gives a new fox for each case, since stepTreeErrand changes the one it is given. It faces
    // right at x 1000, so it came from the left.
    const auto carrying = [this] {
        Visitor v;
        v.x = 1000;
        v.direction = 1;
        v.phase = Phase::catching;
        v.carryingStar = true;
        v.resident = true;
        v.y = world->height;
        return v;
    };
    Visitor v = carrying();
    stepTreeErrand(*world, v, 1.0 / 60);
    EXPECT_EQ(v.phase, Phase::walkingOut);
    EXPECT_EQ(v.direction, -1);
    EXPECT_TRUE(v.leaving);
    // The gap from 400 to 420 cuts the way back to the left, while the right side can be reached
    // from 1000 without crossing it.
    world->ground->spans = { Span { 0, 400 }, Span { 420, 1470 } };
    v = carrying();
    stepTreeErrand(*world, v, 1.0 / 60);
    EXPECT_EQ(v.direction, 1); // the nearer side
}
