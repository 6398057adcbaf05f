/*
 * Exercises how a decorated tree is pressed, carried, dropped, hit by snowballs, edited, removed
 * and robbed of its star. The fixture puts one tree in a scripted world, and the tests either call
 * the tree functions directly or run the world's steps of 1/60 s, then read the tree state back.
 * That state is shared: the tree list, the held tree's id and offset, the splashes and the one
 * falling star have to stay consistent with each other. Pressing and splashing work with a tree's
 * index in the list, while picking up, editing, shuffling and removing take its id.
 */
#include "tests/Engine/Christmas/TreeFixtures.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <set>

namespace kelvara::testing {
namespace {

using State = ChristmasTree::State;
using Topper = ChristmasTree::Topper;
using Ornaments = ChristmasTree::Ornaments;

class TreePlay : public TreeWorld {
public:
    // This is an id, not a list index: ids start at 1, so the first tree has id 1 and index 0.
    std::uint32_t id = 0;

    void SetUp() override { id = add(); } // at x 480, base 903
};

TEST_F(TreePlay, APressFindsTheTreeOnlyWhereNoWindowInFrontCoversIt)
{
    // The result is an index into the tree list, so 0 means the first tree was found and nullopt
    // means a miss.
    EXPECT_EQ(treeAt(*world, 480, 800), 0u);
    EXPECT_EQ(treeAt(*world, 480, 903 - 261), std::nullopt); // above the tip
    // The window spans x 300 to 480, so it covers the press at 470 and leaves the one at 540 free.
    world->lastWindows.push_back(WindowRect::make(9, 300, 700, 180, 180, true, true));
    EXPECT_EQ(treeAt(*world, 470, 800), std::nullopt);
    EXPECT_EQ(treeAt(*world, 540, 800), 0u);
    // While this flag is set no tree can be pressed, even at a point that worked just before.
    world->snowPlayMelts = true;
    EXPECT_EQ(treeAt(*world, 540, 800), std::nullopt);
    world->snowPlayMelts = false;
    tree(id).hidden = true;
    EXPECT_EQ(treeAt(*world, 540, 800), std::nullopt);
}

TEST_F(TreePlay, ThePressGoesToTheTreeInFrontAndPastACoveredOne)
{
    // Covers x 300 to 800 and y 600 to 890. The second tree stands on its top edge, so a press at
    // y 550 is above the window and meets only that tree.
    const auto window = addWindow(9, 300, 600, 500, 290);
    const std::uint32_t front = add();
    standOn(front, *window, 500);
    // The window's tree is in front of the ground tree; the window itself hides the ground tree.
    EXPECT_EQ(treeAt(*world, 500, 550), 1u);
    EXPECT_EQ(treeAt(*world, 480, 700), std::nullopt);
    // With the window's tree gone, the window alone must still block the ground tree: 880 is
    // inside its bottom edge at 890, 895 is past it.
    world->treeState.trees.pop_back();
    EXPECT_EQ(treeAt(*world, 480, 880), std::nullopt);
    EXPECT_EQ(treeAt(*world, 480, 895), 0u); // the pot below the window's bottom edge
}

TEST_F(TreePlay, ATreeBehindTheDockIsCoveredWhereTheDockIs)
{
    const auto dock = addDock();
    // The last argument puts the tree behind the dock. The dock's top is at 830, so the press at
    // 870 is covered and the one at 800 reaches the part that rises above it.
    standOn(id, *dock, 720, true);
    ASSERT_EQ(tree(id).y, 886);
    EXPECT_EQ(treeAt(*world, 720, 870), std::nullopt);
    EXPECT_EQ(treeAt(*world, 720, 800), 0u);
    EXPECT_TRUE(dockCoversTree(*world, tree(id)));
    // The largest int stands for a tree that is on no window, which places it behind all of them
    // in the ordering.
    EXPECT_EQ(treeWindowOrder(*world, tree(id)), std::numeric_limits<int>::max());
}

TEST_F(TreePlay, PickingUpNeedsFreeHandsAndAStandingTree)
{
    // A ball in the hand blocks the pick-up, so it has to be released before the remaining checks
    // mean anything.
    world->toys.heldBallID = 99;
    EXPECT_FALSE(pickUpTree(*world, id, 480, 800));
    world->toys.heldBallID.reset();
    // No tree has this id, so the call must refuse and leave the hands free for the real pick-up
    // below.
    EXPECT_FALSE(pickUpTree(*world, id + 1, 480, 800));
    tree(id).snow = 0.5;
    world->time = 3;
    EXPECT_TRUE(pickUpTree(*world, id, 470, 800));
    const ChristmasTree& t = tree(id);
    EXPECT_EQ(t.state, State::held);
    EXPECT_EQ(t.surfaceID, std::nullopt);
    EXPECT_EQ(t.snow, 0);
    EXPECT_EQ(t.swayStrength, 0.08);
    EXPECT_EQ(world->treeState.heldTreeID, id);
    // The offset is the tree's base minus the pointer: 480 - 470 = 10 and 903 - 800 = 103.
    // Dragging adds it back, so the tree doesn't jump to the pointer.
    EXPECT_EQ(world->treeState.heldTreeOffset, (Vec2 { 10, 103 }));
    EXPECT_EQ(world->foxState.lastPlayTime, 3);
    EXPECT_EQ(effect->burstFlakes, 14 + 21); // the added puff, then the shaken snow
    EXPECT_FALSE(pickUpTree(*world, id, 470, 800)); // already held
}

TEST_F(TreePlay, ACarriedTreeStaysOnTheScreenBelowTheMenuBar)
{
    ASSERT_TRUE(pickUpTree(*world, id, 480, 800));
    // The pointer may leave the screen, but the tree is clamped. Sideways it stops half its width
    // from the edge, and its base stops at 25 + 260 = 285, which keeps the tip of a 260-point tree
    // at y 25.
    dragHeldTree(*world, -500, -500);
    EXPECT_DOUBLE_EQ(tree(id).x, addedWidth / 2);
    EXPECT_EQ(tree(id).y, 25 + 260);
    dragHeldTree(*world, 5000, 5000);
    EXPECT_DOUBLE_EQ(tree(id).x, 1440 - addedWidth / 2);
    EXPECT_EQ(tree(id).y, 900);
    removeTree(*world, id);
    // A held id that matches no tree is stale, and the next drag has to clear it instead of moving
    // something.
    world->treeState.heldTreeID = 77;
    dragHeldTree(*world, 0, 0);
    EXPECT_EQ(world->treeState.heldTreeID, std::nullopt);
}

TEST_F(TreePlay, DroppedDeepOverTheDockATreeGoesBehindItElseItFallsOntoTheDocksSnow)
{
    const auto dock = addDock(); // top at 830: behind it needs a base below 830 + 21
    ASSERT_TRUE(pickUpTree(*world, id, 480, 800));
    // The hold offset is 903 - 800 = 103, so this puts the base at 852, just past the limit of 851
    // for going behind the dock.
    dragHeldTree(*world, 700, 852 - 103);
    dropHeldTree(*world);
    EXPECT_EQ(world->treeState.heldTreeID, std::nullopt);
    EXPECT_EQ(tree(id).state, State::standing);
    EXPECT_TRUE(tree(id).behindDock);
    EXPECT_EQ(tree(id).swayStrength, 0.06);

    ASSERT_TRUE(pickUpTree(*world, id, 700, 800));
    dragHeldTree(*world, 700, 850 - 100);
    dropHeldTree(*world);
    EXPECT_EQ(tree(id).state, State::falling);
    // Half a second is enough for the short fall. The base then rests at 833, three points below
    // the dock's top edge at 830.
    steps(30);
    EXPECT_EQ(tree(id).state, State::standing);
    EXPECT_FALSE(tree(id).behindDock);
    EXPECT_EQ(tree(id).surfaceID, dockWindowID);
    EXPECT_EQ(tree(id).y, 833);
    EXPECT_EQ(dock->windowID, dockWindowID);
}

TEST_F(TreePlay, LosingThePointerDropsTheHeldTree)
{
    ASSERT_TRUE(pickUpTree(*world, id, 480, 800));
    // The tree was gripped at its own x, so the horizontal offset is 0 and the tree's x equals the
    // pointer's 600.
    world->updatePointer(600, 700, false, 1.0 / 60);
    EXPECT_EQ(tree(id).x, 600);
    // The third argument reports the pointer as lost. The coordinates sent with it must not
    // matter: the tree is let go and starts to fall.
    world->updatePointer(0, 0, true, 1.0 / 60);
    EXPECT_EQ(world->treeState.heldTreeID, std::nullopt);
    EXPECT_EQ(tree(id).state, State::falling);
}

TEST_F(TreePlay, AFastBallKnocksHardAndSetsTheTreeSwaying)
{
    world->time = 5;
    // The 0 is the tree's index. The ball has radius 9 and flies sideways at 1600 points a second,
    // and the last two numbers are the point of impact on the screen.
    splashTree(*world, 0, thrownBall(9, 1600, 0), 500, 700);
    const ChristmasTree& t = tree(id);
    EXPECT_EQ(t.knockStrength, 1);
    EXPECT_EQ(t.knockAge, 0);
    // The impact is stored relative to the tree's base and divided by its scale: 500 - 480 = 20
    // and 700 - 903 = -203. Kept this way, it stays on the same spot when the tree moves.
    EXPECT_DOUBLE_EQ(t.knockX, 20 / t.scale());
    EXPECT_DOUBLE_EQ(t.knockY, -203 / t.scale());
    EXPECT_DOUBLE_EQ(t.swayStrength, 0.07); // the added tree's own sway is still stronger
    EXPECT_EQ(t.lastTouched, 5);

    // Sway keeps the stronger of the old and new values, so the old one is cleared to see what the
    // ball gives by itself.
    tree(id).swayStrength = 0;
    splashTree(*world, 0, thrownBall(9, 1600, 0), 500, 700);
    EXPECT_GE(tree(id).swayStrength, 0.065);
    // Knock strength is replaced by each hit, unlike sway: the slow ball brings it down from 1 to
    // 0.5.
    splashTree(*world, 0, thrownBall(9, 120, 0), 500, 700);
    EXPECT_DOUBLE_EQ(tree(id).knockStrength, 0.5);
}

TEST_F(TreePlay, ASnowyTreeShedsSnowInsteadOfShowingASplash)
{
    // Larger balls shake off more: radius 9 takes 0.25, radius 20 takes 0.4 and radius 3 takes
    // 0.175. In the last row 0.1 - 0.25 would be negative, so the snow stops at 0, and even that
    // hit leaves no splash.
    const struct {
        double radius;
        double snow;
        double left;
    } cases[] = { { 9, 0.5, 0.25 }, { 20, 0.5, 0.1 }, { 3, 0.5, 0.325 }, { 9, 0.1, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        tree(id).snow = c.snow;
        splashTree(*world, 0, thrownBall(c.radius, 600, 0), 480, 800);
        EXPECT_NEAR(tree(id).snow, c.left, 1e-12);
        EXPECT_TRUE(world->treeState.treeSplashes.empty());
    }
}

TEST_F(TreePlay, TwelveSplashesAreKeptAndTheyAgeOutAfterFourSeconds)
{
    const double scale = tree(id).scale();
    // One more than the limit of twelve. Each hit is a point lower, so the front splash shows
    // which was dropped: the one at 700 is gone and 701 is now the oldest.
    for (int i = 0; i < 13; ++i)
        splashTree(*world, 0, thrownBall(8, 0, 0), 480, 700 + i);
    ASSERT_EQ(world->treeState.treeSplashes.size(), 12u);
    EXPECT_DOUBLE_EQ(world->treeState.treeSplashes.front().y, (701 - tree(id).y) / scale);
    const TreeSplash& s = world->treeState.treeSplashes.back();
    EXPECT_DOUBLE_EQ(s.radius, 10 / scale);
    EXPECT_DOUBLE_EQ(s.slide, 16 / scale); // the middle of 10...22 from the scripted random
    EXPECT_EQ(s.opacity(), 1);

    // 180 steps are 3 of the 4 seconds. Opacity falls over the last 1.5 s, so 1 s remaining gives
    // 1 / 1.5, and the slide has covered 0.75 to the power 0.7 of its length.
    steps(180);
    ASSERT_EQ(world->treeState.treeSplashes.size(), 12u);
    EXPECT_NEAR(world->treeState.treeSplashes[0].age, 3, 1e-9);
    EXPECT_NEAR(world->treeState.treeSplashes[0].opacity(), 1 / 1.5, 1e-9);
    EXPECT_NEAR(world->treeState.treeSplashes[0].currentY(),
        world->treeState.treeSplashes[0].y + 16 / scale * std::pow(0.75, 0.7), 1e-9);
    // One step past four seconds, so the result doesn't hang on rounding at the exact limit. The
    // knock's age goes on counting after the splashes are gone: 180 + 61 = 241 steps.
    steps(61);
    EXPECT_TRUE(world->treeState.treeSplashes.empty());
    EXPECT_NEAR(tree(id).knockAge, 241.0 / 60, 1e-9);
}

TEST_F(TreePlay, EditingChangesWhatItIsGivenAndRestartsTheSwayOnlyForABigChange)
{
    splashTree(*world, 0, thrownBall(9, 1600, 0), 480, 800);
    // Filled by hand so that the edit below has something to clear: a change of height must bring
    // the missing baubles back.
    tree(id).missingBaubles = { 1, 2 };
    steps(30);
    const double sway = tree(id).swayStrength;
    const double swayTime = tree(id).swayTime;
    // The arguments after the id are size, height, topper and ornaments, and nullopt leaves that
    // property as it is. Going from 260 to 270 is too small a change to restart the sway.
    editTree(*world, id, std::nullopt, 270, std::nullopt, std::nullopt);
    EXPECT_EQ(tree(id).height, 270);
    EXPECT_EQ(tree(id).swayStrength, sway);
    EXPECT_EQ(tree(id).swayTime, swayTime);
    EXPECT_TRUE(tree(id).missingBaubles.empty());
    EXPECT_EQ(tree(id).topper, Topper::star);

    // The topper is an optional inside an optional. A plain nullopt means no change, while this
    // outer value holding an empty inner one means take the topper off. The step from 270 to 300
    // is also large enough to restart the sway.
    editTree(
        *world, id, std::nullopt, 300, std::optional<std::optional<Topper>>(std::in_place), Ornaments(255));
    EXPECT_EQ(tree(id).swayStrength, 0.05);
    EXPECT_EQ(tree(id).swayTime, 0);
    EXPECT_EQ(tree(id).topper, std::nullopt);
    EXPECT_EQ(tree(id).ornaments.rawValue, 255);

    editTree(*world, id, ChristmasTree::Size::bonsai, std::nullopt, Topper::heart, std::nullopt);
    EXPECT_EQ(tree(id).height, 90);
    EXPECT_EQ(tree(id).topper, Topper::heart);
    editTree(*world, id, ChristmasTree::Size::bonsai, 1000, std::nullopt, std::nullopt);
    EXPECT_EQ(tree(id).height, 520); // the given height wins over the size, clamped

    tree(id).swayStrength = 0;
    editTree(*world, id, std::nullopt, 515, std::nullopt, std::nullopt);
    EXPECT_EQ(tree(id).swayStrength, 0.05); // a still tree sways at any change
    // No tree has this id. Nothing is checked afterwards, so the call only has to return normally.
    editTree(*world, id + 5, std::nullopt, 100, std::nullopt, std::nullopt);
}

TEST_F(TreePlay, ShufflingKeepsTheLightsAndShowsTwoToFiveKinds)
{
    std::set<std::int64_t> seen;
    std::set<int> kindCounts;
    std::set<Topper> toppers;
    // 200 rounds let each kind count from 2 to 5 and all six toppers turn up. The random source is
    // scripted, so the outcome is the same on every run.
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t seed = tree(id).seed;
        shuffleTreeDecorations(*world, id);
        const ChristmasTree& t = tree(id);
        EXPECT_TRUE(t.ornaments.contains(Ornaments::lights));
        // Ornaments are a bit set with one bit per kind, so the number of set bits is the number
        // of kinds, lights included.
        const int kinds = std::popcount(static_cast<std::uint64_t>(t.ornaments.rawValue));
        EXPECT_GE(kinds, 2);
        EXPECT_LE(kinds, 5);
        EXPECT_NE(t.seed, seed);
        kindCounts.insert(kinds);
        // Reading through the optional relies on a shuffle always leaving some topper on the tree.
        toppers.insert(*t.topper);
        seen.insert(t.ornaments.rawValue);
    }
    EXPECT_EQ(kindCounts, (std::set<int> { 2, 3, 4, 5 }));
    EXPECT_EQ(toppers.size(), 6u);
    EXPECT_GT(seen.size(), 20u);
    EXPECT_EQ(tree(id).swayStrength, 0.06);

    // The same source gives the same shuffles.
    TreeDesk again;
    // The first tree of a new desk gets id 1, and it needs the same 200 shuffles to have used up
    // the same random draws.
    again.add();
    for (int i = 0; i < 200; ++i)
        shuffleTreeDecorations(*again.world, 1);
    EXPECT_EQ(again.world->treeState.trees[0].seed, tree(id).seed);
    EXPECT_EQ(again.world->treeState.trees[0].ornaments, tree(id).ornaments);
}

TEST_F(TreePlay, RemovingATreeTakesItsSplashesHoldAndFallingStar)
{
    const std::uint32_t other = add();
    // One splash on each tree, so the removal can be seen to take only its own tree's splash.
    splashTree(*world, 0, thrownBall(8, 0, 0), 480, 800);
    splashTree(*world, 1, thrownBall(8, 0, 0), tree(other).x, 800);
    knockStarToward(*world, id, 700, 900);
    ASSERT_TRUE(world->treeState.fallingStar);
    ASSERT_TRUE(pickUpTree(*world, id, 480, 800));
    // The counter adds up over bursts, and the earlier add and pick-up have fed it. Clearing it
    // leaves just the removal's 24.
    effect->burstFlakes = 0;
    removeTree(*world, id);
    EXPECT_EQ(world->treeState.trees.size(), 1u);
    EXPECT_EQ(world->treeState.fallingStar, std::nullopt);
    EXPECT_EQ(world->treeState.heldTreeID, std::nullopt);
    ASSERT_EQ(world->treeState.treeSplashes.size(), 1u);
    EXPECT_EQ(world->treeState.treeSplashes[0].treeID, other);
    EXPECT_EQ(effect->burstFlakes, 24);
    // Removing the same id twice must do nothing the second time, and above all not take the other
    // tree.
    removeTree(*world, id);
    EXPECT_EQ(world->treeState.trees.size(), 1u);
}

TEST_F(TreePlay, AnUncaughtStarFliesToItsMarkAndReturnsToItsTree)
{
    knockStarToward(*world, id, 700, 896);
    EXPECT_EQ(tree(id).topper, std::nullopt);
    EXPECT_EQ(tree(id).swayStrength, 0.12);
    ASSERT_TRUE(world->treeState.fallingStar);
    const FallingStar start = *world->treeState.fallingStar;
    const double starHeight = 0.16 * 270 * tree(id).scale();
    EXPECT_DOUBLE_EQ(start.height, starHeight);
    // The star starts where it sat: 260 points above the base, and then 0.4 of its own height
    // higher.
    EXPECT_DOUBLE_EQ(start.y, tree(id).y - 260 - 0.4 * starHeight);
    EXPECT_EQ(start.x, 480);
    knockStarToward(*world, id, 100, 896); // no topper left, and one star flies already
    EXPECT_EQ(world->treeState.fallingStar->vx, start.vx);

    FallingStar last = start;
    for (int i = 0; i < 120 && world->treeState.fallingStar; ++i) {
        // The star is erased in the step that ends its flight, so a copy is taken before each
        // step. The last copy is therefore still above the mark at 896.
        last = *world->treeState.fallingStar;
        steps(1);
    }
    EXPECT_EQ(world->treeState.fallingStar, std::nullopt);
    EXPECT_LT(last.y, 896);
    EXPECT_NEAR(last.x, 700, 12);
    EXPECT_GT(last.spin, 0);
    EXPECT_EQ(tree(id).topper, Topper::star);
}

TEST_F(TreePlay, AStarIsLostWhenItsTreeGotAnotherTopper)
{
    knockStarToward(*world, id, 700, 896);
    // The returning star may fill only an empty place, so a topper set during the flight has to
    // survive its landing.
    editTree(*world, id, std::nullopt, std::nullopt, Topper::bow, std::nullopt);
    steps(120);
    EXPECT_EQ(tree(id).topper, Topper::bow);
}

TEST_F(TreePlay, TheCatchingFoxTakesTheStarAndPutsItBack)
{
    // The fox stands exactly at the star's mark and is already in the catching phase, which is
    // what turns a landing into a catch.
    Visitor fox;
    fox.phase = Visitor::Phase::catching;
    fox.x = 700;
    fox.y = 900;
    fox.treeID = id;
    fox.targetID = 4;
    world->foxState.visitor = fox;
    knockStarToward(*world, id, 700, 900);
    // Only the star is stepped here, not the whole world, so the fox stays in place and keeps the
    // phase given above.
    for (int i = 0; i < 120 && world->treeState.fallingStar; ++i)
        stepFallingStar(*world, 1.0 / 60);
    ASSERT_EQ(world->treeState.fallingStar, std::nullopt);
    // This is a copy. The star is put back through the copy, so the visitor stored in the world is
    // not what the last checks read.
    Visitor caught = *world->foxState.visitor;
    EXPECT_TRUE(caught.carryingStar);
    EXPECT_EQ(caught.starTreeID, id);
    EXPECT_EQ(caught.treeID, std::nullopt);
    EXPECT_EQ(caught.targetID, std::nullopt);
    EXPECT_EQ(caught.phase, Visitor::Phase::catching);
    // A caught star doesn't return by itself: the tree stays bare until the fox puts the star
    // back.
    EXPECT_EQ(tree(id).topper, std::nullopt);

    putCarriedStarBack(*world, caught);
    EXPECT_FALSE(caught.carryingStar);
    EXPECT_EQ(caught.starTreeID, std::nullopt);
    EXPECT_EQ(tree(id).topper, Topper::star);
}

TEST_F(TreePlay, TheFoxIsOfferedTheNewestStarredGroundTreeLeftAloneLongEnough)
{
    const std::uint32_t newer = add();
    // Both trees were added without a step between them, so the birth time is set by hand to make
    // this one the newest.
    tree(newer).born = 1;
    EXPECT_EQ(treeForFox(*world, false), std::nullopt); // both just touched
    // The second argument set to true skips the wait for a tree to be left alone. Further down it
    // also works without a visitor delay, where the false form finds nothing.
    EXPECT_EQ(treeForFox(*world, true)->id, newer);
    world->time = 300;
    EXPECT_EQ(treeForFox(*world, false)->id, newer);
    tree(newer).topper = Topper::bell;
    EXPECT_EQ(treeForFox(*world, false)->id, id);
    world->foxState.visitorDelaySeconds.reset();
    EXPECT_EQ(treeForFox(*world, false), std::nullopt);
    EXPECT_EQ(treeForFox(*world, true)->id, id);
    knockStarToward(*world, id, 600, 900);
    // With its star knocked off, the first tree no longer qualifies, and the other one wears a
    // bell.
    EXPECT_EQ(treeForFox(*world, true), std::nullopt);
}

TEST_F(TreePlay, WindowsInFrontOfATreeAreReportedForTheDrawing)
{
    const auto window = addWindow(9, 700, 500, 300, 300);
    // The list runs from front to back, so inserting at the beginning makes window 8 the
    // frontmost. It spans x 400 to 600 and crosses the ground tree at 480, while window 9 starts
    // at 700.
    world->lastWindows.insert(
        world->lastWindows.begin(), WindowRect::make(8, 400, 100, 200, 900, true, true));
    world->lastWindows.push_back(WindowRect::make(10, -100, 700, 130, 100, true, true)); // mostly off screen
    std::vector<std::uint32_t> ids;
    forEachWindowInFront(*world, tree(id), [&](const WindowRect& w) { ids.push_back(w.id); });
    EXPECT_EQ(ids, (std::vector<std::uint32_t> { 8 }));
    EXPECT_EQ(treeWindowOrder(*world, tree(id)), std::numeric_limits<int>::max());

    const std::uint32_t onWindow = add();
    standOn(onWindow, *window, 850);
    // The order is the index of the window the tree stands on: window 8 is at 0 and window 9 at 1.
    // Only windows with a lower index can be in front of this tree.
    EXPECT_EQ(treeWindowOrder(*world, tree(onWindow)), 1);
    ids.clear();
    forEachWindowInFront(*world, tree(onWindow), [&](const WindowRect& w) { ids.push_back(w.id); });
    EXPECT_TRUE(ids.empty()); // window 8 ends left of this tree's box
    EXPECT_FALSE(dockCoversTree(*world, tree(onWindow)));
}

TEST_F(TreePlay, AThrownBallFlyingIntoTheTreeSplashesOnIt)
{
    Snowball ball = thrownBall(9, 900, 0);
    ball.id = world->toys.nextBallID++;
    ball.thrown = true;
    // Starts 180 points left of the trunk and flies right at 900 points a second, or 15 a step, so
    // 30 steps are more than enough to reach the tree.
    ball.x = 300;
    ball.y = 760;
    world->toys.balls.push_back(ball);
    for (int i = 0; i < 30 && !world->toys.balls.empty(); ++i)
        steps(1);
    EXPECT_TRUE(world->toys.balls.empty());
    ASSERT_EQ(world->treeState.treeSplashes.size(), 1u);
    EXPECT_EQ(world->treeState.treeSplashes[0].treeID, id);
    EXPECT_LT(world->treeState.treeSplashes[0].x, 0); // struck on the side it came from
    EXPECT_GT(tree(id).knockStrength, 0.45);
}

// A thrown ball strikes the tree at the edge of its drawn outline (with the ball's reach of 3 points), at the
// tip, the widest branches and low down alike: never before it, and no further in than one half-step.
TEST_F(TreePlay, AThrownBallStrikesWhereTheDrawnOutlineIs)
{
    const ChristmasTree& t = tree(id);
    const TreeShape drawn = t.shape();
    // f runs from the tip at 0 down to the base at 1, so f = 0.25 on a 260-point tree is 195
    // points above the base.
    for (const double f : { 0.25, 0.5, drawn.widestAt, 0.8 * drawn.branchesEnd }) {
        world->toys.balls.clear();
        world->treeState.treeSplashes.clear();
        const double edge = std::max(6.0, drawn.halfWidth(f)) + 3;
        Snowball ball = thrownBall(9, -600, 0);
        ball.id = world->toys.nextBallID++;
        ball.thrown = true;
        // 20 points outside the expected edge, flying left at 10 points a step. The ball is thus
        // clearly outside at first and arrives well within ten steps.
        ball.x = t.x + edge + 20;
        ball.y = t.y - (1 - f) * t.height;
        world->toys.balls.push_back(ball);
        for (int i = 0; i < 10 && world->treeState.treeSplashes.empty(); ++i)
            steps(1);
        ASSERT_EQ(world->treeState.treeSplashes.size(), 1u) << f;
        // Splash positions are stored in the tree's own units, so the scale turns them back into
        // screen points before the comparison with the edge.
        const double hitX = world->treeState.treeSplashes[0].x * t.scale();
        EXPECT_LE(hitX, edge + 0.5) << f; // the ball sinks a point or so on its way in
        EXPECT_GT(hitX, edge - 5.5) << f; // 600 pt/s is 5 points a half-step
    }
}

TEST(TreeRandomTest, DrawsBelowABoundCoverTheRangeAndRepeatForASeed)
{
    TreeRandom random = TreeRandom::seeded(9);
    TreeRandom same = TreeRandom::seeded(9);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 600; ++i) {
        const std::uint32_t value = random.below(6);
        EXPECT_LT(value, 6u);
        // The twin draws once per round as well. A missed draw would put the two streams out of
        // step and every later comparison would be off.
        EXPECT_EQ(same.below(6), value);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    // A bound of 0 leaves no valid value, and the answer is defined as 0 instead of an error.
    EXPECT_EQ(random.below(0), 0u);
    EXPECT_EQ(random.below(1), 0u);
    // The system source can't be repeated, so only its range is checked.
    EXPECT_LT(TreeRandom::system().below(3), 3u);
}

} // namespace
} // namespace kelvara::testing
