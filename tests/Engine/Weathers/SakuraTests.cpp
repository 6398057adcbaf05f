/*
 * Checks the falling petals: the steady fall, the showers that the wind brings in from one side,
 * single petals and blossoms, and the rest on a pile. spawn only adds petals and runs the shower
 * clock, so tests that call it alone see each petal as it was made. step also moves, ages and
 * disturbs them. landPetal turns a falling petal into a resting one with a limited life. Most
 * tests use a Sakura of their own beside the world, which supplies only inputs and a pile; the
 * last one runs the world's own until it is idle.
 */
#include "Engine/Weathers/Sakura.hpp"

#include "tests/Engine/Weathers/WeatherFixtures.hpp"
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = 1.0 / 60;

class SakuraTest : public ::testing::Test {
protected:
    std::unique_ptr<Simulation> world = makeWorld();
    std::shared_ptr<Pile> window
        = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    // Separate from world->sakura(), so stepping it does not advance the world, and the world does
    // not step it.
    Sakura sakura;

    // Runs a whole shower without the steady fall; returns its petals (those carrying a push).
    std::vector<Petal> shower(double wind, std::optional<double> side)
    {
        sakura.amount = 0.7;
        sakura.startShower();
        if (side)
            sakura.showerSide = *side;
        // Puts the next shower far beyond the 200 steps, about 3.3 seconds, so that the petals all
        // belong to the one started here.
        sakura.nextShower = 1000;
        std::vector<Petal> made;
        for (int i = 0; i < 200; ++i) {
            // Emptied before each spawn, so that no petal is collected twice.
            sakura.petals.clear();
            sakura.spawn(withWind(world->foliageInputs(), wind));
            for (const Petal& petal : sakura.petals) {
                if (petal.gust != 0)
                    made.push_back(petal);
            }
        }
        return made;
    }
};

} // namespace

TEST_F(SakuraTest, ShowerAddsTwentyEightPetalsASecondFromUpwind)
{
    const auto petals = shower(30, std::nullopt);
    // A shower lasts 2.5 seconds: 28 * 2.5 = 70 petals. The 200 steps run past its end.
    EXPECT_NEAR(static_cast<double>(petals.size()), 70, 1);
    for (const Petal& petal : petals) {
        // Wind to the right brings petals in from beyond the left edge, already moving right, with
        // their whole speed stored as the gust.
        EXPECT_GE(petal.x, -80);
        EXPECT_LE(petal.x, -10);
        EXPECT_GE(petal.vx, 140);
        EXPECT_LE(petal.vx, 240);
        EXPECT_EQ(petal.gust, petal.vx);
        EXPECT_GE(petal.y, world->topInset);
        EXPECT_LE(petal.y, world->topInset + 0.45 * world->height);
    }
}

TEST_F(SakuraTest, LightWindKeepsTheShowersOwnSide)
{
    // A side of 1 is the right and -1 the left. Wind of 15 is too weak to overrule it, while the
    // -25 further down does, although the shower was set to the left.
    const auto petals = shower(15, 1.0);
    ASSERT_FALSE(petals.empty());
    for (const Petal& petal : petals) {
        EXPECT_GE(petal.x, world->width + 10);
        EXPECT_LE(petal.vx, -140);
    }
    const auto blown = shower(-25, -1.0);
    for (const Petal& petal : blown)
        EXPECT_GE(petal.x, world->width + 10) << "wind from the right brings the shower from the right";
}

TEST_F(SakuraTest, ShowersComeAfterTwelveToTwentySecondsAndThenEveryTwentyFiveToFortyFive)
{
    sakura.setFalling(true);
    EXPECT_GE(sakura.nextShower, 12);
    EXPECT_LT(sakura.nextShower, 20);
    std::vector<double> starts;
    for (int i = 0; i < 60 * 200; ++i) {
        // showerLeft runs down during a shower, so a rise from one step to the next marks a start.
        const double before = sakura.showerLeft;
        sakura.spawn(withWind(world->foliageInputs(), 0));
        sakura.petals.clear();
        if (sakura.showerLeft > before)
            starts.push_back(i * dt);
    }
    // Even the longest waits give four starts in 200 seconds: 20, 65, 110 and 155.
    ASSERT_GE(starts.size(), 4u);
    EXPECT_GE(starts[0], 12 - dt);
    EXPECT_LT(starts[0], 20);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 25 - 2 * dt);
        EXPECT_LE(starts[i] - starts[i - 1], 45 + 2 * dt);
    }
}

TEST_F(SakuraTest, SteadyFallRate)
{
    sakura.setFalling(true);
    sakura.nextShower = 1000;
    for (int i = 0; i < 600; ++i)
        sakura.spawn(withWind(world->foliageInputs(), 0));
    int middle = 0;
    for (const Petal& petal : sakura.petals) {
        middle += petal.depth == Depth::middle ? 1 : 0;
        EXPECT_GE(petal.x, -260);
        EXPECT_LE(petal.x, world->width + 260);
    }
    // The middle depth gets 20.5 petals a second at full amount; at 0.7 over ten seconds that is
    // 143.5. Nothing lands or leaves, because step is never called.
    EXPECT_NEAR(middle, 20.5 * 0.7 * 10, 1);
}

TEST_F(SakuraTest, ReducedMotionStillsBlossomsAndWhirlsAndStopsShowers)
{
    sakura.setFalling(true);
    sakura.startShower();
    sakura.setReduceMotion(true);
    // Switching to reduced motion ends a shower that is already running, not just later ones.
    EXPECT_EQ(sakura.showerLeft, 0);
    int blossoms = 0;
    for (int i = 0; i < 3000; ++i) {
        // With no value given for the blossom, the petal's own draw decides, so both kinds turn up
        // in the 3000.
        const Petal petal = sakura.makePetal(Depth::middle, std::nullopt, 0, 0);
        blossoms += petal.isBlossom ? 1 : 0;
        if (petal.isBlossom)
            EXPECT_EQ(petal.yawRate, 0);
        else
            EXPECT_FALSE(petal.isWhirling());
    }
    EXPECT_GT(blossoms, 50);
    // Makes a shower due at once, so that the 600 steps show it being held back and not merely
    // still waiting.
    sakura.nextShower = 0;
    for (int i = 0; i < 600; ++i)
        sakura.spawn(withWind(world->foliageInputs(), 0));
    EXPECT_EQ(sakura.showerLeft, 0);

    sakura.setReduceMotion(false);
    int whirling = 0;
    for (int i = 0; i < 1000; ++i)
        whirling += sakura.makePetal(Depth::middle, false, 0, 0).isWhirling() ? 1 : 0;
    // About three petals in ten whirl. The spread for 1000 draws is near 14.5, so a margin of 60
    // is some four times that.
    EXPECT_NEAR(whirling, 300, 60);
}

TEST_F(SakuraTest, PetalDrawsFollowMassInertiaAngleSpin)
{
    // The copy repeats the draws in the same order and ranges, so a draw added, removed or moved
    // in this stretch breaks the exact comparisons. Passing false for the blossom makes size the
    // first draw.
    SplitMix64 copy = sakura.rng;
    const Petal petal = sakura.makePetal(Depth::middle, false, 0, 0);
    const double size = copy.uniform(10, 15);
    const double fall = copy.uniform(43, 69);
    const double mass = copy.uniform(1.6, 2.2);
    const double inertiaFactor = copy.uniform(1, 2.6);
    EXPECT_EQ(petal.size, size);
    EXPECT_EQ(petal.fallSpeed, fall);
    EXPECT_EQ(petal.plate.mass, mass);
    EXPECT_EQ(petal.plate.inertia, FallingPlate(mass, inertiaFactor, 0, 0, 0, -0.5).inertia);
    // A petal of size 12 falling at 60 gets 0.62 * 12 / 2 / 60 = 0.062. Larger petals thus tumble
    // on a slower clock and faster ones on a quicker one.
    EXPECT_EQ(petal.timeScale, 0.62 * size / 2 / fall);
    EXPECT_FALSE(petal.isBlossom);
    EXPECT_LT(petal.variant, 6);
}

TEST_F(SakuraTest, BlossomSwingsAndSinksAroundItsFallSpeed)
{
    Petal blossom = sakura.makePetal(Depth::middle, true, 0, 0);
    EXPECT_EQ(blossom.plate, FallingPlate {});
    EXPECT_LT(blossom.variant, 3);
    EXPECT_EQ(blossom.curl, 0);
    // Fixing size and yaw makes the swing predictable: its peak is half the size, 22 / 2 = 11 to
    // each side.
    blossom.size = 22;
    blossom.yawRate = 0;
    blossom.yaw = 0;
    double leftmost = 0;
    double rightmost = 0;
    for (int i = 0; i < 600; ++i) {
        const Vec2 fall = blossom.advance(dt);
        leftmost = std::min(leftmost, fall.x);
        rightmost = std::max(rightmost, fall.x);
        EXPECT_GE(fall.y, 0.92 * blossom.fallSpeed - 1e-9);
        EXPECT_LE(fall.y, 1.08 * blossom.fallSpeed + 1e-9);
        // The phase is wrapped into one turn instead of growing for as long as the blossom falls.
        EXPECT_GE(blossom.rockPhase, 0);
        EXPECT_LE(blossom.rockPhase, 2 * 3.141592653589793);
    }
    // The loose margin is there because samples 1/60 second apart need not hit the exact peak of
    // the swing.
    EXPECT_NEAR(leftmost, -11, 0.05);
    EXPECT_NEAR(rightmost, 11, 0.05);
}

TEST_F(SakuraTest, RestingPetalLivesAtMostFifteenSecondsAndFadesAtTheEnd)
{
    for (int i = 0; i < 50; ++i) {
        // x runs from 420 to 763, on the window, and 50 petals stay below the cap of a pile, so
        // each one can land.
        Petal petal = sakura.makePetal(Depth::middle, std::nullopt, 420 + i * 7, 300);
        sakura.landPetal(petal, *window);
    }
    ASSERT_EQ(sakura.resting.size(), 50u);
    for (const RestingPetal& rest : sakura.resting) {
        EXPECT_GE(rest.life, 8);
        EXPECT_LE(rest.life, 15);
        EXPECT_LE(std::fabs(rest.place.slide), 30);
    }
    int steps = 0;
    while (!sakura.resting.empty() && steps < 2000) {
        // Full until the last 1.5 seconds, then in proportion: a petal with 0.75 left has opacity
        // 0.5.
        for (const RestingPetal& rest : sakura.resting)
            EXPECT_EQ(rest.opacity(), rest.life >= 1.5 ? 1 : rest.life / 1.5);
        sakura.step(withWind(world->foliageInputs(), 0));
        ++steps;
    }
    EXPECT_TRUE(sakura.resting.empty());
    EXPECT_LE(steps, 15 * 60 + 1);
}

TEST_F(SakuraTest, PetalsRestAPointAndAHalfAboveTheSnowAndFillEachPileToItsCap)
{
    window->heights()[23] = 5;
    // x 501 lies in column 23, as columns are 4 points wide and start at 408. Five points of snow
    // and the gap of 1.5 make 6.5. The x of 50 is beside the pile and gets the bare edge, 300 -
    // 1.5.
    EXPECT_EQ(Sakura::restY(*window, 501), 300 - 6.5);
    EXPECT_EQ(Sakura::restY(*window, 50), 298.5);

    // One petal more than a pile takes; the last must be turned away without pushing out an
    // earlier one or growing the list.
    for (int i = 0; i < 101; ++i) {
        Petal petal = sakura.makePetal(Depth::middle, false, 410 + i * 3, 300);
        sakura.landPetal(petal, *window);
    }
    EXPECT_EQ(sakura.resting.size(), 100u);
}

TEST_F(SakuraTest, PointerAt110PointsASecondDisturbsNoPetal)
{
    Petal petal = sakura.makePetal(Depth::middle, false, 300, 200);
    // The copies share one generator state and the same petals, so any difference between them
    // after equal steps can come only from the pointer.
    Sakura still = sakura;
    still.petals.push_back(petal);
    Sakura pushed = still;
    Petal resting = sakura.makePetal(Depth::middle, false, 500, 300);
    still.landPetal(resting, *window);
    pushed.landPetal(resting, *window);

    world->pointer.present = true;
    world->pointer.x = 300;
    world->pointer.y = 190;
    world->pointer.vx = 110;
    // The inputs are built anew for each step, so every change to the world's pointer reaches the
    // next one. The first step tries the falling petal, the second the resting one.
    pushed.step(withWind(world->foliageInputs(), 0));
    world->pointer.x = 500;
    world->pointer.y = 297;
    pushed.step(withWind(world->foliageInputs(), 0));
    world->pointer.present = false;
    still.step(withWind(world->foliageInputs(), 0));
    still.step(withWind(world->foliageInputs(), 0));
    ASSERT_EQ(pushed.petals.size(), 1u);
    EXPECT_EQ(pushed.petals[0].vx, still.petals[0].vx);
    EXPECT_EQ(pushed.petals[0].vy, still.petals[0].vy);
    EXPECT_EQ(pushed.resting.size(), 1u);

    world->pointer.present = true;
    world->pointer.y = 297;
    // The pointer still stands at x 500 over the resting petal. At 130 it flicks what 110 left
    // alone, so the limit lies between the two.
    world->pointer.vx = 130;
    pushed.step(withWind(world->foliageInputs(), 0));
    EXPECT_TRUE(pushed.resting.empty()) << "a faster pointer flicks it";
}

TEST_F(SakuraTest, RunsInTheWorldUntilIdle)
{
    showGround(*world);
    world->isSnowing = false;
    world->sakura().setFalling(true);
    std::size_t mostResting = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        world->advance(dt);
        mostResting = std::max(mostResting, world->sakura().resting.size());
        ASSERT_LE(world->sakura().petals.size(), Sakura::maxFalling);
    }
    EXPECT_GT(mostResting, 30u);
    world->sakura().setFalling(false);
    // The limit of three minutes leaves time for petals to fall and for the resting ones to live
    // out up to 15 seconds, and it ends the loop if idle never comes.
    for (int i = 0; i < 60 * 180 && !world->sakura().isIdle(); ++i)
        world->advance(dt);
    EXPECT_TRUE(world->sakura().isIdle());
}
