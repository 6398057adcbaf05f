/*
 * Follows leaves through their life: spawned above the screen or beyond the upwind edge, blown by
 * wind, gusts and pointer, landed on a pile, and then faded, thrown off or dropped again. Most
 * tests drive a separate Leaves object by hand with inputs taken from a small world, which
 * isolates one stage at a time. The last ones run whole worlds to check repeatability and the
 * handling of closed windows. Leaves move between two lists, leaves for the air and resting for
 * the piles, and the tests watch their sizes. Screen y grows downwards, so a negative vy means
 * rising.
 */
#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Sakura.hpp"

#include "support/Scenario.hpp"
#include "tests/Engine/Weathers/WeatherFixtures.hpp"
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = 1.0 / 60;

// GoogleTest builds a new fixture for each test, so changes to the piles or the pointer do not
// leak. The order of members matters: window is added to world during initialisation, so world
// must be declared first. These leaves are not the ones owned by the world and move only when a
// test steps them.
class LeavesTest : public ::testing::Test {
protected:
    std::unique_ptr<Simulation> world = makeWorld();
    // Edge at y 300, columns from x 408 to 792.
    std::shared_ptr<Pile> window
        = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    Leaves leaves;

    Leaf leafAt(Depth depth, double x, double y)
    {
        Leaf leaf = leaves.makeLeaf(depth, x, y);
        // Fixes the kind of fall, so that a test does not depend on the one makeLeaf gives.
        leaf.fall = LeafFall::flutter;
        return leaf;
    }

    // Lands a leaf directly, without letting it fall, and then sets its life on the last resting
    // entry. At least one leaf must be resting by then, because back() on an empty vector is
    // undefined. If the landing leaf was turned away, the life goes to the leaf that was already
    // last.
    void landOn(const Pile& pile, double x, double life)
    {
        Leaf leaf = leafAt(Depth::middle, x, pile.edgeY);
        leaves.landLeaf(leaf, pile);
        leaves.resting.back().life = life;
    }
};

int countDepth(const Leaves& leaves, Depth depth)
{
    int n = 0;
    for (const Leaf& leaf : leaves.leaves)
        n += leaf.depth == depth ? 1 : 0;
    return n;
}

} // namespace

TEST_F(LeavesTest, SwitchingOnReservesStorageAndTimesTheFirstGust)
{
    EXPECT_TRUE(leaves.isIdle());
    leaves.setFalling(true);
    EXPECT_FALSE(leaves.isIdle());
    EXPECT_GE(leaves.leaves.capacity(), Leaves::maxFalling);
    EXPECT_GE(leaves.resting.capacity(), Leaves::maxResting);
    EXPECT_GE(leaves.nextGust, 15);
    EXPECT_LT(leaves.nextGust, 25);
    // A gust is running when falling is switched off, which shows that switching off also ends it.
    leaves.startGust(1);
    leaves.setFalling(false);
    EXPECT_EQ(leaves.gustLeft, 0);
}

TEST_F(LeavesTest, MiddleLayerSpawnsAtTheSettingsRate)
{
    leaves.setFalling(true);
    // Puts the gust far beyond the ten seconds spawned here, so it cannot disturb the counts or
    // positions.
    leaves.nextGust = 1000;
    for (int i = 0; i < 600; ++i)
        leaves.spawn(withWind(world->foliageInputs(), 0));
    // 6.7 × 0.7 leaves a second for ten seconds.
    EXPECT_NEAR(countDepth(leaves, Depth::middle), 46.9, 1);
    // The far layer has its own rate: 5.2 × 0.7 leaves a second for ten seconds. The margin of 1
    // allows for the fraction of a leaf still owed at the end.
    EXPECT_NEAR(countDepth(leaves, Depth::far), 36.4, 1);
    for (const Leaf& leaf : leaves.leaves) {
        EXPECT_GE(leaf.x, -220);
        EXPECT_LE(leaf.x, world->width + 220);
        // Holds exactly because the test calls spawn without step, so no leaf has moved since it
        // was made.
        EXPECT_EQ(leaf.y, world->topInset - (leaf.depth == Depth::close ? 50 : 20));
    }
}

TEST_F(LeavesTest, WindBringsLeavesInFromBeyondTheUpwindEdgeAlreadyPartWayDown)
{
    leaves.setFalling(true);
    leaves.nextGust = 1000;
    for (int i = 0; i < 600; ++i)
        leaves.spawn(withWind(world->foliageInputs(), 100));
    const double top = world->topInset - 20;
    int lower = 0;
    for (const Leaf& leaf : leaves.leaves) {
        EXPECT_GE(leaf.x, -220);
        // Each layer has its own starting height, and a close leaf begins 30 higher. A leaf below
        // its starting height must have come in from the side.
        if (leaf.y > top + (leaf.depth == Depth::close ? -30 : 0)) {
            EXPECT_EQ(leaf.x, -220);
            ++lower;
        }
        // Leaves are born already drifting at 1.4 times the wind, scaled by depth: 77 for far, 140
        // for middle and 210 for close.
        EXPECT_DOUBLE_EQ(leaf.air,
            1.4 * 100
                * (leaf.depth == Depth::far           ? 0.55
                        : leaf.depth == Depth::middle ? 1
                                                      : 1.5));
    }
    // The middle range reaches left by 140 × (height − top) / 66.95, more than the screen is wide.
    EXPECT_GT(lower, countDepth(leaves, Depth::middle) / 2);
}

TEST_F(LeavesTest, FarAndCloseLeavesPassThroughPiles)
{
    // Both start 5 above the window's edge and have a second to cross it. They stay in the list
    // for the second half, where a resting count of 1 shows that the middle leaf alone landed.
    for (const Depth depth : { Depth::far, Depth::close }) {
        Leaf leaf = leafAt(depth, 500, 295);
        leaves.leaves.push_back(leaf);
    }
    for (int i = 0; i < 60; ++i)
        leaves.step(withWind(world->foliageInputs(), 0));
    EXPECT_TRUE(leaves.resting.empty());

    leaves.leaves.push_back(leafAt(Depth::middle, 500, 295));
    for (int i = 0; i < 60 && leaves.resting.empty(); ++i)
        leaves.step(withWind(world->foliageInputs(), 0));
    ASSERT_EQ(leaves.resting.size(), 1u);
    EXPECT_EQ(leaves.resting[0].place.pileID, 7u);
    EXPECT_GE(leaves.resting[0].life, 26);
    EXPECT_LE(leaves.resting[0].life, 34);
}

TEST_F(LeavesTest, SlowPointerNeverPushesAndAFastOneSwirls)
{
    Leaf leaf = leafAt(Depth::middle, 300, 200);
    leaf.kicked = false;
    // Copies start from the same state, so after one step the only difference between them is what
    // the pointer did.
    Leaves still = leaves;
    still.leaves.push_back(leaf);

    // foliageInputs is called again for each step, so the pointer has to be set before the call
    // that should see it.
    world->pointer.present = true;
    world->pointer.x = 300;
    world->pointer.y = 200 - 27.5;

    Leaves slow = still;
    // At 90 the pointer must have no effect at all, hence the exact comparisons with the copy
    // stepped without a pointer.
    world->pointer.vx = 90;
    slow.step(withWind(world->foliageInputs(), 0));
    world->pointer.present = false;
    still.step(withWind(world->foliageInputs(), 0));
    EXPECT_EQ(slow.leaves[0].vx, still.leaves[0].vx);
    EXPECT_EQ(slow.leaves[0].vy, still.leaves[0].vy);

    Leaves fast = leaves;
    fast.leaves.push_back(leaf);
    world->pointer.present = true;
    world->pointer.vx = 200;
    fast.step(withWind(world->foliageInputs(), 0));
    // 0.08 of the pointer's 200 pt/s, less 5 pt/s of swirl; lifted by 20 pt/s.
    EXPECT_NEAR(fast.leaves[0].vx - still.leaves[0].vx, 16 - 5, 1e-9);
    EXPECT_NEAR(fast.leaves[0].vy - still.leaves[0].vy, -20, 1e-9);
    EXPECT_TRUE(fast.leaves[0].kicked);
    EXPECT_NEAR(fast.leaves[0].plate.spin - still.leaves[0].plate.spin, 0.4, 1e-9);
}

TEST_F(LeavesTest, LeafLandingFastSlidesAndStops)
{
    Leaf leaf = leafAt(Depth::middle, 500, 300);
    leaf.vx = 200;
    leaves.landLeaf(leaf, *window);
    ASSERT_EQ(leaves.resting.size(), 1u);
    Lying& place = leaves.resting[0].place;
    EXPECT_EQ(place.slide, 40);
    // The offset is measured from the pile's first column: 500 - 408.
    EXPECT_EQ(place.offset, 92);
    // The pitch must be a whole multiple of pi: the leaf lies along the edge, pointing either way.
    EXPECT_EQ(
        std::fabs(place.pitch / 3.141592653589793), std::round(std::fabs(place.pitch / 3.141592653589793)));
    int steps = 0;
    while (place.slide != 0) {
        place.advance(dt);
        ++steps;
    }
    // Braking takes 110 / 60 = 1.83 a step, and 40 / 1.83 = 21.8, so the 22nd step stops it.
    // Adding up the falling speeds gives (880 - 423.5) / 60 = 7.61 of travel.
    EXPECT_EQ(steps, 22);
    EXPECT_NEAR(place.offset - 92, 7.61, 0.005);
}

TEST_F(LeavesTest, FullWindowPileGivesWayToTheNewLeafAtItsLeastLivedOne)
{
    // Lives lie between 29.4 and 30 except for number 33, which gets 30 - 0.5 - 20 = 9.5. It sits
    // in the middle of the list, so removing the first or the last entry would fail the check
    // below.
    for (int i = 0; i < 60; ++i)
        landOn(*window, 420 + i * 6, 30 - 0.1 * (i % 7) - (i == 33 ? 20 : 0));
    ASSERT_EQ(leaves.resting.size(), 60u);
    landOn(*window, 600, 30);
    EXPECT_EQ(leaves.resting.size(), 60u);
    for (const RestingLeaf& rest : leaves.resting)
        EXPECT_GT(rest.life, 25) << "the least-lived leaf is gone";

    // Other piles have their own caps.
    showGround(*world);
    // The ground holds 200, more than the 60 of a window, so the total is 260 and the next leaf
    // must replace another.
    for (int i = 0; i < 200; ++i)
        landOn(*world->ground, 10 + i * 7, 50);
    EXPECT_EQ(leaves.resting.size(), 260u);
    landOn(*world->ground, 5, 50);
    EXPECT_EQ(leaves.resting.size(), 260u);
}

// Fills the overall limit: 200 on the ground, 120 on the dock and 8 × 60 on windows make 800. A
// full pile can replace one of its own leaves, but the empty window has none to give up, so the
// new leaf is discarded and the other piles lose nothing.
TEST_F(LeavesTest, WithAllSlotsTakenElsewhereALeafOnAnEmptyPileVanishes)
{
    showGround(*world);
    auto dock = addVisiblePile(*world, WindowRect::make(dockWindowID, 300, 890, 800, 62, true, false));
    for (int i = 0; i < 200; ++i)
        landOn(*world->ground, 10 + i * 7, 50);
    for (int i = 0; i < 120; ++i)
        landOn(*dock, 310 + i * 6, 50);
    for (int w = 0; w < 8; ++w) {
        auto pile
            = addVisiblePile(*world, WindowRect::make(100 + w, 10 + 150 * w, 500, 140, 100, true, true));
        for (int i = 0; i < 60; ++i)
            landOn(*pile, pile->originX + i * 2, 20);
    }
    ASSERT_EQ(leaves.resting.size(), 800u);
    landOn(*window, 500, 30);
    EXPECT_EQ(leaves.resting.size(), 800u);
    for (const RestingLeaf& rest : leaves.resting)
        EXPECT_NE(rest.place.pileID, 7u);
}

TEST_F(LeavesTest, RestLineLiesAPointAboveTheSnow)
{
    // Columns are 4 wide and start at x 408, so 501 falls in column (501 - 408) / 4 = 23.
    // Positions outside the window use the bare edge.
    window->heights()[23] = 5;
    EXPECT_EQ(Leaves::restY(*window, 501), 300 - 5 - 1);
    EXPECT_EQ(Leaves::restY(*window, 100), 299);
    EXPECT_EQ(Leaves::restY(*window, 900), 299);
    // Near the rounded corner the base line sinks.
    EXPECT_GT(Leaves::restY(*window, 409), 299);
    EXPECT_EQ(Leaves::restY(*window, 409), window->columnTopY(0) - 1);
}

TEST_F(LeavesTest, ClearDuringAGustEmptiesEverythingAndKeepsCapacity)
{
    leaves.setFalling(true);
    for (int i = 0; i < 120; ++i)
        leaves.step(withWind(world->foliageInputs(), 0));
    landOn(*window, 500, 30);
    // The gust starts after the stepping, so it is certainly still running when clear is called.
    leaves.startGust(std::nullopt);
    ASSERT_GT(leaves.gustLeft, 0);
    ASSERT_FALSE(leaves.leaves.empty());
    leaves.clear();
    EXPECT_EQ(leaves.gustLeft, 0);
    EXPECT_TRUE(leaves.leaves.empty());
    EXPECT_TRUE(leaves.resting.empty());
    EXPECT_GE(leaves.leaves.capacity(), Leaves::maxFalling);
    EXPECT_GE(leaves.resting.capacity(), Leaves::maxResting);
}

TEST_F(LeavesTest, GustBlowsEveryFallingLeafItsWay)
{
    leaves.setFalling(true);
    for (int i = 0; i < 60; ++i)
        leaves.spawn(withWind(world->foliageInputs(), 0));
    // Makes the gust due at once. The wind in the next call blows left, and the gust must take the
    // same direction.
    leaves.nextGust = 0;
    leaves.spawn(withWind(world->foliageInputs(), -40));
    EXPECT_EQ(leaves.gustDirection, -1);
    // The full length is still left: the call that starts a gust does not also use up some of it.
    EXPECT_EQ(leaves.gustLeft, Leaves::gustSeconds);
    EXPECT_GE(leaves.nextGust, 20);
    for (const Leaf& leaf : leaves.leaves) {
        if (leaf.gust == 0)
            continue; // spawned after the gust began
        EXPECT_LE(leaf.gust, -90);
        EXPECT_GE(leaf.gust, -170);
    }
}

TEST_F(LeavesTest, ReducedMotionStartsNoGustAndRufflesNothing)
{
    showGround(*world);
    leaves.setFalling(true);
    leaves.startGust(1);
    // Turning reduced motion on must stop the running gust as well as prevent later ones.
    leaves.setReduceMotion(true);
    EXPECT_EQ(leaves.gustLeft, 0);
    for (int i = 0; i < 100; ++i)
        landOn(*world->ground, 10 + i * 13, 100);
    for (RestingLeaf& rest : leaves.resting) {
        rest.place.settled = 1;
        rest.place.age = 2;
    }
    // A full minute, while the first gust would be due within 25 seconds, so a gust that was not
    // suppressed would show.
    for (int i = 0; i < 60 * 60; ++i) {
        leaves.step(withWind(world->foliageInputs(), 200));
        ASSERT_EQ(leaves.gustLeft, 0);
    }
    // Leaves that landed meanwhile slide in; once all lie still, strong wind moves none.
    leaves.setFalling(false);
    // With nothing in the air, no leaf can land during the next ten seconds and bring a slide of
    // its own.
    leaves.leaves.clear();
    for (RestingLeaf& rest : leaves.resting) {
        rest.place.slide = 0;
        rest.place.rollTarget = rest.place.roll;
        rest.place.age = 2;
        rest.place.settled = 1;
    }
    for (int i = 0; i < 60 * 10; ++i)
        leaves.step(withWind(world->foliageInputs(), 200));
    for (const RestingLeaf& rest : leaves.resting)
        EXPECT_EQ(rest.place.slide, 0);

    // The same strong wind without reduced motion makes ground leaves skitter.
    leaves.setReduceMotion(false);
    bool skittered = false;
    for (int i = 0; i < 600 && !skittered; ++i) {
        leaves.step(withWind(world->foliageInputs(), 200));
        for (const RestingLeaf& rest : leaves.resting)
            skittered = skittered || (rest.place.pileID == groundWindowID && rest.place.slide > 0);
    }
    EXPECT_TRUE(skittered);
}

// The pointer passes about 9 above the resting leaf. One step must move the leaf from resting to
// leaves, rising and marked as kicked.
TEST_F(LeavesTest, FastPointerFlicksARestingLeafBackIntoTheAir)
{
    landOn(*window, 500, 30);
    world->pointer.present = true;
    world->pointer.x = 500;
    world->pointer.y = 290;
    world->pointer.vx = 200;
    leaves.step(withWind(world->foliageInputs(), 0));
    EXPECT_TRUE(leaves.resting.empty());
    ASSERT_EQ(leaves.leaves.size(), 1u);
    const Leaf& leaf = leaves.leaves[0];
    EXPECT_TRUE(leaf.kicked);
    EXPECT_LT(leaf.vy, 0);
    EXPECT_EQ(leaf.depth, Depth::middle);
}

TEST_F(LeavesTest, WindowHooksMoveThrowAndDropRestingLeaves)
{
    landOn(*window, 420, 30);
    landOn(*window, 600, 30);
    // The window grew on the left by 30: leaves keep their place on screen; then it shrank from the right.
    window->resizeShift = -30;
    leaves.followPiles(world->pileView());
    // The leaf at 420 starts with offset 12. A shift of -30 adds 30, giving 42, and takes the
    // other from 192 to 222.
    EXPECT_EQ(leaves.resting[0].place.offset, 42);
    // The shift has to be cleared first, or the next followPiles would apply it a second time.
    window->resizeShift = 0;
    window->innerWidth = 100;
    leaves.followPiles(world->pileView());
    // With 100 of width left, offset 42 still has a column under it but 222 does not, so that leaf
    // is thrown into the air.
    ASSERT_EQ(leaves.resting.size(), 1u);
    ASSERT_EQ(leaves.leaves.size(), 1u);
    EXPECT_GE(leaves.leaves[0].vx, 20);
    EXPECT_LE(leaves.leaves[0].vx, 50);
    EXPECT_TRUE(leaves.leaves[0].kicked);
    window->innerWidth = 384;

    // A share of 1 throws every leaf (chance 1.4).
    leaves.flingResting(*window, 1, 500, -100);
    EXPECT_TRUE(leaves.resting.empty());
    ASSERT_EQ(leaves.leaves.size(), 2u);
    // Half of the window's speed is passed on, with a spread of up to 60 sideways: 500 / 2 - 60 =
    // 190. Upwards it is -100 / 2 - 60 = -110 or faster.
    EXPECT_GE(leaves.leaves[1].vx, -60 + 250);
    EXPECT_LE(leaves.leaves[1].vy, -50 - 60);

    landOn(*window, 500, 30);
    // No visible stretch of the edge remains, so the leaf is removed and does not join the falling
    // ones.
    window->spans.clear();
    leaves.dropResting(*window);
    EXPECT_TRUE(leaves.resting.empty());
    EXPECT_EQ(leaves.leaves.size(), 2u) << "a leaf out of sight does not fall again";
}

TEST_F(LeavesTest, LeavesFallLandAndFadeInTheWorldDeterministically)
{
    // Runs a new world for 40 seconds with leaves, then up to 120 more for the last ones to go,
    // and returns the largest number that rested at once.
    const auto run = [](std::uint64_t& hash) {
        auto w = makeWorld();
        showGround(*w);
        w->isSnowing = false;
        w->leaves().setFalling(true);
        std::size_t mostResting = 0;
        for (int i = 0; i < 60 * 40; ++i) {
            w->advance(dt);
            mostResting = std::max(mostResting, w->leaves().resting.size());
        }
        // Mixes the bit patterns of the positions, so even a rounding difference in the last bit
        // changes the result. Shifting y keeps it from cancelling an equal x. It is taken before
        // falling is switched off, while there are still leaves to compare.
        hash = 1469598103934665603ULL;
        for (const Leaf& leaf : w->leaves().leaves)
            hash = (hash ^ std::bit_cast<std::uint64_t>(leaf.x) ^ (std::bit_cast<std::uint64_t>(leaf.y) << 1))
                * 1099511628211ULL;
        w->leaves().setFalling(false);
        for (int i = 0; i < 60 * 120 && !w->leaves().isIdle(); ++i)
            w->advance(dt);
        EXPECT_TRUE(w->leaves().isIdle());
        return mostResting;
    };
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    EXPECT_GT(run(first), 20u);
    run(second);
    EXPECT_EQ(first, second);
}

// With a time of zero, a speed found by dividing distance by time would be 0 / 0. Comparing with a
// zero vector also rules out NaN, which equals nothing.
TEST_F(LeavesTest, NoTimeGivesNoFallAndNoNonFiniteSpeed)
{
    Leaf leaf = leafAt(Depth::middle, 300, 200);
    const FallingPlate plate = leaf.plate;
    EXPECT_EQ(leaf.advance(0), Vec2 {});
    EXPECT_EQ(leaf.plate, plate);
    Sakura sakura;
    Petal petal = sakura.makePetal(Depth::middle, false, 300, 200);
    EXPECT_EQ(petal.advance(0), Vec2 {});
}

TEST(LeavesWindowSync, ClosedWindowsAndAVanishedDockLetTheirLeavesFall)
{
    scenario::ScenarioDef def;
    // The Dock is listed first, as the world receives it, so that a later list can leave it out.
    def.windows = scenario::sampleWindows();
    def.windows.insert(def.windows.begin(), scenario::sampleDock());
    scenario::Scenario run(def);
    Simulation& world = run.world();
    world.isSnowing = false;
    world.leaves().setFalling(true);
    world.sakura().setFalling(true);
    run.start(2);
    run.run(25);
    // Counts leaves and petals together, because both must follow the same window changes.
    const auto restingOn = [&](std::uint32_t id) {
        int count = 0;
        for (const RestingLeaf& rest : world.leaves().resting)
            count += rest.place.pileID == id ? 1 : 0;
        for (const RestingPetal& rest : world.sakura().resting)
            count += rest.place.pileID == id ? 1 : 0;
        return count;
    };
    // Both piles must hold something first, or the zeros after the change would prove nothing.
    ASSERT_GT(restingOn(102), 0);
    ASSERT_GT(restingOn(dockWindowID), 0);
    const std::size_t fallingBefore = world.leaves().leaves.size() + world.sakura().petals.size();

    // Window 102 closes and the Dock hides.
    run.setWindows({ def.windows[1], def.windows[3], def.windows[4] });
    run.poll();
    EXPECT_EQ(restingOn(102), 0);
    EXPECT_EQ(restingOn(dockWindowID), 0);
    EXPECT_GT(world.leaves().leaves.size() + world.sakura().petals.size(), fallingBefore);
}
