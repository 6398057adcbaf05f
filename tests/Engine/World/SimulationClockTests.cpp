/*
 * Checks the world's clock and what one fixed step of a sixtieth of a second does. Advancing adds
 * frame time to an accumulator and runs the whole steps it holds, while prewarming runs steps
 * directly and leaves the accumulator alone. The other tests call single steps to follow wind,
 * surge and fog over time, or to see particles removed. A scripted effect counts the spawns, which
 * shows how many steps ran.
 */
#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvara;
using kelvara::testing::makeWorld;
using kelvara::testing::ScriptedEffect;

// A frame of 0.05 s is three steps. One of 0.5 s is cut to 0.1 s, or six steps, and the rest is
// dropped: the accumulator ends near zero, so a long pause is not caught up later. Negative times
// and those that are no number run nothing.
TEST(SimulationClock, AdvanceRunsWholeStepsAndCutsLongFrames)
{
    auto world = makeWorld();
    EXPECT_EQ(world->advance(0.05), 3);
    EXPECT_NEAR(world->pendingTime(), 0, 1e-12);
    EXPECT_EQ(world->advance(0.5), 6);
    EXPECT_NEAR(world->accumulator, 0, 1e-9);
    EXPECT_EQ(world->advance(-1), 0);
    EXPECT_EQ(world->advance(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A sixtieth has no exact binary form, so a plain sum could fall just short of a step and lose it.
// The count must still be 60, and the pending time must stay between zero and one step.
TEST(SimulationClock, SixtyFrameTimesRunSixtyStepsOnAFreshClock)
{
    auto world = makeWorld();
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        steps += world->advance(1.0 / 60);
        ASSERT_GE(world->pendingTime(), 0);
        ASSERT_LE(world->pendingTime(), 1.0 / 60);
    }
    EXPECT_EQ(steps, 60);
}

// The 0.01 s put in first is less than a step, so it causes no spawn itself: all 720 come from 12
// × 60. It must still be waiting afterwards.
TEST(SimulationClock, PrewarmRunsSevenHundredTwentyStepsWithoutTouchingTheAccumulator)
{
    auto effect = std::make_shared<ScriptedEffect>();
    auto world = makeWorld(effect);
    world->advance(0.01);
    world->prewarm(12);
    EXPECT_EQ(effect->spawns, 720);
    EXPECT_DOUBLE_EQ(world->accumulator, 0.01);
    EXPECT_NEAR(world->time, 12, 1e-9);
}

// The default world is 1470 points wide and 956 high, so the ground's edge lies on the bottom of
// the screen. Its snow may grow to 22, above the 18 allowed on windows.
TEST(SimulationClock, NewWorldHasItsDefaults)
{
    auto world = makeWorld();
    EXPECT_EQ(world->layers.cap, 1500);
    EXPECT_EQ(world->layers[Depth::middle].capacity, 3000);
    EXPECT_EQ(world->maxPileHeight(), 18);
    EXPECT_EQ(world->ground->windowID, groundWindowID);
    EXPECT_EQ(world->ground->heightLimit, 22);
    EXPECT_FALSE(world->ground->dropsOffEnds);
    EXPECT_TRUE(world->ground->slumpsOnlyInSight);
    EXPECT_EQ(world->ground->columnCount(), 368); // ceil(1470 / 4)
    EXPECT_EQ(world->ground->edgeY, 956);
    EXPECT_TRUE(world->piles.empty());
    EXPECT_EQ(world->toys.balls.capacity(), 33u);
    EXPECT_EQ(world->bellState.nextGiftKind, GiftKind::letter);
    EXPECT_EQ(world->santaDelaySeconds(), (SecondsRange { 10800, 14400 }));
    EXPECT_EQ(world->windowMask->mode, SnowOverWindows::light);
    EXPECT_EQ(world->aurora().nextSurge, 18);
    EXPECT_EQ(world->fireworksInputs().mask, world->windowMask.get());
    EXPECT_EQ(Simulation::particleStorageFor(2940, 1912), 12000);
    EXPECT_EQ(Simulation::particleStorageFor(1470, 956), 3000);
}

struct BlizzardCase {
    double slider;
    bool blowsLeft;
};

class BlizzardDirection : public ::testing::TestWithParam<BlizzardCase> { };

// The wind turns left only for a slider below −0.05. The limit itself still blows right, and the
// direction must hold in each step however the surge varies.
TEST_P(BlizzardDirection, FollowsTheSliderBeyondMinusFiveHundredths)
{
    auto world = makeWorld();
    world->blizzard = true;
    world->windSlider = GetParam().slider;
    for (int i = 0; i < 200; ++i) {
        world->step();
        ASSERT_EQ(world->wind < 0, GetParam().blowsLeft);
        ASSERT_GE(world->blizzardSurge, 0);
        ASSERT_LE(world->blizzardSurge, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(SimulationStep, BlizzardDirection,
    ::testing::Values(BlizzardCase { -0.06, true }, BlizzardCase { -0.05, false },
        BlizzardCase { 0.5, false }, BlizzardCase { -1, true }));

// Reduced motion narrows the surge from the full range of 0 to 1 to between 0.3 and 0.5, checked
// over 600 steps, or ten seconds.
TEST(SimulationStep, ReducedMotionCalmsTheSurge)
{
    auto world = makeWorld();
    world->blizzard = true;
    world->reduceMotion = true;
    for (int i = 0; i < 600; ++i) {
        world->step();
        ASSERT_GE(world->blizzardSurge, 0.3);
        ASSERT_LE(world->blizzardSurge, 0.5);
    }
}

// Each step covers 1/150 of the remaining distance, so the fog alone would only come ever closer
// to its target: after 2000 steps about 0.000002 would be left. The snap makes the exact
// comparisons with 1 and 0 possible.
TEST(SimulationStep, FogRisesByAHundredFiftiethAndSnapsToItsTarget)
{
    auto world = makeWorld();
    world->blizzard = true;
    world->step();
    EXPECT_DOUBLE_EQ(world->fogLevel, 1.0 / 150);
    for (int i = 0; i < 2000 && world->fogLevel != 1; ++i) {
        const double before = world->fogLevel;
        world->step();
        // The step that snaps does not follow the formula and is left out of the check.
        if (world->fogLevel != 1) {
            ASSERT_DOUBLE_EQ(world->fogLevel, before + (1 - before) / 150);
        }
    }
    EXPECT_EQ(world->fogLevel, 1.0);
    EXPECT_NE(world->fogDrift, 0);

    // Stopping the snow is enough to turn the fog's target to 0, even while the blizzard stays on.
    world->isSnowing = false;
    world->step();
    EXPECT_DOUBLE_EQ(world->fogLevel, 1 - 1.0 / 150);
    for (int i = 0; i < 3000; ++i)
        world->step();
    EXPECT_EQ(world->fogLevel, 0.0);
}

TEST(SimulationStep, WithoutBlizzardTheFogClearsAndTheWindIsSteady)
{
    auto world = makeWorld();
    world->fogLevel = 0.5;
    world->windSlider = 1;
    world->step();
    EXPECT_DOUBLE_EQ(world->fogLevel, 0.5 - 0.5 / 150);
    EXPECT_EQ(world->blizzardSurge, 0);
    // At full slider the wind may waver, but it has to stay between 41 and 139.
    EXPECT_NEAR(world->wind, 90, 49);
}

// The particles go straight into the store, past the admission rules. The one to keep stands among
// those to remove, so filling a gap from the end can bring in another particle that has to go in
// the same step.
TEST(SimulationStep, ParticlesLeavingTheScreenAreRemoved)
{
    auto world = makeWorld(std::make_shared<ScriptedEffect>());
    auto& far = world->layers.store(Depth::far).particles;
    far.push_back(Particle::make(100, 1017, 1, 1, 0, 0, 0.2, 0)); // past height + 60
    far.push_back(Particle::make(-321, 100, 1, 1, 0, 0, 0.2, 0));
    far.push_back(Particle::make(1811, 100, 1, 1, 0, 0, 0.2, 0));
    far.push_back(Particle::make(700, 100, 1, 1, 0, 0, 0.2, 0)); // stays
    // Lies well inside the screen, so only its fade can remove it.
    Particle faded = Particle::make(100, 100, 1, 0.001, 0, 0, 0.2, 0);
    faded.fade = 1;
    far.push_back(faded);
    world->step();
    ASSERT_EQ(world->layers[Depth::far].count(), 1);
    EXPECT_EQ(world->layers[Depth::far].particles[0].x, 700);
}
