/*
 * Checks the rain from its first drop to the last trace of mist: spawning by depth, wind,
 * splashes, melting of snow, and the way back to idle. Some tests place drops or droplets by hand
 * and call rain.step for a known number of steps, which isolates one rule. Others step the whole
 * world, since the inputs, the melting and the decision to skip an idle rain are seen there. Drops
 * that hit a pile turn into a ring and droplets, which age out on their own, and mist lingers
 * longest. Several expectations depend on the fixed step of 1/60 second.
 */
#include "tests/Engine/Weathers/WeatherFixtures.hpp"
#include "tests/Engine/World/WorldFixtures.hpp"

#include "Engine/Weathers/Rain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = Simulation::fixedStep;

class RainTest : public ::testing::Test {
protected:
    // Declared before the world, which is built from it. The taller and narrower worlds in some
    // tests share the same effect.
    std::shared_ptr<ScriptedEffect> effect = std::make_shared<ScriptedEffect>();
    std::unique_ptr<Simulation> world = makeWorld(effect);
    Rain& rain = world->rain();

    void SetUp() override { world->isSnowing = false; }

    double rateScale = 1; // the world's is 1 at this width

    void stepRain(int steps, double wind = 0)
    {
        // The inputs are built once and reused for all the steps, with the rate replaced by the
        // fixture's own value so that a test can set extreme rates without touching the world.
        RainInputs in = withWind(world->rainInputs(), wind);
        in.rateScale = rateScale;
        for (int i = 0; i < steps; ++i)
            rain.step(in);
    }

    std::array<int, 3> dropsByDepth() const
    {
        std::array<int, 3> counts {};
        for (const RainDrop& d : rain.drops)
            ++counts[static_cast<std::size_t>(depthIndex(d.depth))];
        return counts;
    }

    // A middle drop that crosses y 300 at x 500 in the next step.
    static RainDrop dropAbove(double y, Depth depth)
    {
        // At 900 points a second a drop falls 15 points a step, so one placed at 290 reaches 305
        // and crosses an edge at 300. The endY far below keeps it from ending on its own first.
        RainDrop d;
        d.x = 500;
        d.y = y;
        d.prevY = y;
        d.vy = 900;
        d.depth = depth;
        d.endY = 10000;
        return d;
    }
};

bool mistShows(const Rain& rain)
{
    // Faded blobs stay in the vector with alpha 0, so its size cannot tell whether mist is to be
    // seen.
    return std::any_of(rain.mist.begin(), rain.mist.end(), [](const MistBlob& b) { return b.alpha > 0; });
}

} // namespace

TEST_F(RainTest, SwitchingOnPreparesStorageAndSchedulesTheFirstBolt)
{
    EXPECT_TRUE(rain.isIdle());
    // Building the world and its rain must not use up a draw, or the rain would no longer start
    // from its seed.
    EXPECT_EQ(rain.rng.state, Rain::seed);
    rain.setRaining(true);
    EXPECT_FALSE(rain.isIdle());
    EXPECT_TRUE(rain.storageReady);
    // Storage is reserved up front to the caps, so that filling up to them needs no reallocation.
    EXPECT_GE(rain.drops.capacity(), Rain::maxDrops);
    EXPECT_GE(rain.droplets.capacity(), Rain::maxDroplets);
    EXPECT_GE(rain.impacts.capacity(), Rain::maxImpacts);
    EXPECT_GE(rain.boltStorage.points.capacity(), Rain::maxBoltPoints);
    EXPECT_GE(rain.nextBolt, 3);
    EXPECT_LT(rain.nextBolt, 6);

    // Switching on again draws nothing and keeps the schedule.
    const SplitMix64 before = rain.rng;
    const double next = rain.nextBolt;
    rain.setRaining(true);
    EXPECT_EQ(rain.rng.state, before.state);
    EXPECT_EQ(rain.nextBolt, next);
}

TEST_F(RainTest, ASecondOfRainSpawnsByDepth)
{
    // A tall world, so that no drop leaves within the second.
    auto tall = std::make_unique<Simulation>(1500, 3000, effect, nullptr, 1470, 100000, 25);
    Rain& r = tall->rain();
    r.lightning = false;
    r.setRaining(true);
    for (int i = 0; i < 60; ++i)
        r.step(withWind(tall->rainInputs(), 0));
    std::array<int, 3> counts {};
    for (const RainDrop& d : r.drops) {
        ++counts[static_cast<std::size_t>(depthIndex(d.depth))];
        EXPECT_GE(d.key, 0);
        EXPECT_LT(d.key, 1);
        EXPECT_GE(d.x, -220);
        EXPECT_LT(d.x, 1470 + 220);
        EXPECT_DOUBLE_EQ(d.vx, 0);
    }
    // The tolerance of one drop covers the fraction still waiting in the carry. At 15.4 drops a
    // second the close depth earns about 0.26 a step, so a drop appears roughly every fourth step.
    EXPECT_NEAR(counts[0], 161, 1);
    EXPECT_NEAR(counts[1], 168, 1);
    EXPECT_NEAR(counts[2], 15.4, 1);
    // Only the fraction of a drop may remain between steps. A carry of 1 or more would be a drop
    // owed but not made.
    for (const double carry : r.spawnCarry) {
        EXPECT_GE(carry, 0);
        EXPECT_LT(carry, 1);
    }
}

TEST_F(RainTest, SpawnedDropsStartAboveTheScreenAndEndByDepth)
{
    rain.lightning = false;
    rain.setRaining(true);
    // One step earns about 161 / 60 = 2.7 far drops and 2.8 middle ones, enough for the check that
    // some exist.
    stepRain(1);
    ASSERT_FALSE(rain.drops.empty());
    for (const RainDrop& d : rain.drops) {
        // The start height is read from prevY because a new drop has already been moved once by
        // the end of its first step.
        EXPECT_GE(d.prevY, -40);
        EXPECT_LT(d.prevY, world->topInset);
        if (d.depth == Depth::far) {
            EXPECT_GE(d.endY, 0.45 * world->height);
            EXPECT_LT(d.endY, world->height);
        } else {
            // Drops that are not far fall past the bottom edge by 60 points before they end, while
            // far ones may vanish anywhere in the lower 55 percent of the screen.
            EXPECT_DOUBLE_EQ(d.endY, world->height + 60);
        }
    }
}

TEST_F(RainTest, TheDropCapHoldsAndTheCarryIsUsedUp)
{
    rain.lightning = false;
    rain.setRaining(true);
    rain.amount = 1;
    rateScale = 60; // about 8 drops per depth and step
    rain.drops.assign(Rain::maxDrops, dropAbove(100, Depth::far));
    for (int i = 0; i < 10; ++i) {
        // Tops the store up before each step, so that every pass meets a full store and not just
        // the first.
        rain.drops.resize(Rain::maxDrops, dropAbove(100, Depth::far));
        stepRain(1);
        EXPECT_EQ(rain.drops.size(), Rain::maxDrops);
        // Whole drops that found no room must be dropped from the carry as well. If they were
        // saved, ten steps would build up a backlog that bursts out as soon as room appears.
        for (const double carry : rain.spawnCarry)
            EXPECT_LT(carry, 1);
    }
}

TEST_F(RainTest, AnImpossibleRateMakesNoRainAndNoEndlessStep)
{
    rain.setRaining(true);
    // Taking one off infinity leaves infinity, so a loop that spends the carry drop by drop would
    // not end.
    rateScale = std::numeric_limits<double>::infinity();
    stepRain(1);
    EXPECT_TRUE(rain.drops.empty());
    // Finite, but so large that subtracting 1 changes nothing in a double; the cap has to end the
    // loop here. Filling it also shows that the infinite rate before left a usable carry behind.
    rateScale = 1e300;
    stepRain(1);
    EXPECT_EQ(rain.drops.size(), Rain::maxDrops);
}

TEST_F(RainTest, WindSlantsTheDropsByDepth)
{
    for (const Depth depth : allDepths)
        rain.drops.push_back(dropAbove(100, depth));
    stepRain(1, 10);
    // The rain is off, so the step moves the three drops but adds none, and they keep the order of
    // allDepths.
    ASSERT_EQ(rain.drops.size(), 3u);
    EXPECT_DOUBLE_EQ(rain.drops[0].vx, 13.2);
    EXPECT_DOUBLE_EQ(rain.drops[1].vx, 24);
    EXPECT_DOUBLE_EQ(rain.drops[2].vx, 36);
    // The slant is set before the move: the position already uses the new speed, 500 + 36 / 60 =
    // 500.6.
    EXPECT_DOUBLE_EQ(rain.drops[2].x, 500 + 36 * dt);

    rain.drops.assign(1, dropAbove(100, Depth::close));
    rain.drops[0].endY = 100 + 0.5 * 900 * dt; // passes it in this step
    stepRain(1);
    EXPECT_TRUE(rain.drops.empty());
}

TEST_F(RainTest, MiddleDropsSplashOnThePilesOthersPassThrough)
{
    const auto pile = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    const int column = *pile->column(500);
    // Four points of snow lift the surface to 296, so the check below can tell a splash on the
    // snow from one on the bare window edge at 300.
    pile->heights()[static_cast<std::size_t>(column)] = 4;
    rain.drops.push_back(dropAbove(290, Depth::far));
    rain.drops.push_back(dropAbove(290, Depth::close));
    rain.drops.push_back(dropAbove(290, Depth::middle));
    stepRain(1);

    ASSERT_EQ(rain.drops.size(), 2u);
    EXPECT_TRUE(std::none_of(
        rain.drops.begin(), rain.drops.end(), [](const RainDrop& d) { return d.depth == Depth::middle; }));
    ASSERT_EQ(rain.impacts.size(), 1u);
    const double surface = pile->columnTopY(column);
    EXPECT_DOUBLE_EQ(rain.impacts[0].x, 500);
    EXPECT_DOUBLE_EQ(rain.impacts[0].y, surface);
    EXPECT_GE(rain.droplets.size(), 3u);
    EXPECT_LE(rain.droplets.size(), 6u);
    for (const RainDroplet& d : rain.droplets) {
        EXPECT_LT(d.vy, 0);
        EXPECT_GE(d.life, 0.18);
        EXPECT_LT(d.life, 0.34);
        // Made on the surface, then moved once in the same step.
        EXPECT_DOUBLE_EQ(d.age, dt);
        // Stepping back by the present velocity lands exactly on the origin, which holds only if
        // gravity changes vy before the position is moved with it.
        EXPECT_NEAR(d.x - d.vx * dt, 500, 1e-9);
        EXPECT_NEAR(d.y - d.vy * dt, surface - 1, 1e-9);
    }
}

TEST_F(RainTest, WithTheDropletsFullOnlyTheRingIsAdded)
{
    addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    // The last value is a life of 10 seconds, so none of these expires in the step and makes room
    // for new ones.
    rain.droplets.assign(Rain::maxDroplets, RainDroplet { 0, 0, 0, 0, 0, 10 });
    rain.drops.push_back(dropAbove(290, Depth::middle));
    stepRain(1);
    EXPECT_EQ(rain.droplets.size(), Rain::maxDroplets);
    EXPECT_EQ(rain.impacts.size(), 1u);
    EXPECT_TRUE(rain.drops.empty());
}

TEST_F(RainTest, DropletsFallAndExpireRingsLastBriefly)
{
    rain.droplets.push_back({ 100, 100, 60, -120, 0, 0.2 });
    rain.impacts.push_back({ 100, 100, 0 });
    stepRain(1);
    ASSERT_EQ(rain.droplets.size(), 1u);
    // Gravity adds 1500 / 60 = 25 in a step, so the speed goes from -120 to -95: still upward, but
    // slower.
    EXPECT_DOUBLE_EQ(rain.droplets[0].vy, -120 + 1500 * dt);
    EXPECT_DOUBLE_EQ(rain.droplets[0].x, 100 + 60 * dt);
    stepRain(6);
    EXPECT_EQ(rain.impacts.size(), 1u); // 0.1167 s old
    // The eighth step brings the ring to 0.1333 seconds, so its life ends somewhere between that
    // and 0.1167.
    stepRain(1);
    EXPECT_TRUE(rain.impacts.empty());
    // Thirteen steps in all make 0.2167 seconds. Twelve would sit right on the life of 0.2, where
    // rounding decides.
    stepRain(5);
    EXPECT_TRUE(rain.droplets.empty());
}

TEST_F(RainTest, RainMeltsTheVisiblePiles)
{
    const auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    showGround(*world);
    // Added to the world by hand instead of through addVisiblePile. It must keep its 6 points
    // while the two visible piles melt.
    const auto hidden = std::make_shared<Pile>(9, std::make_shared<PileSnow>());
    hidden->relayout(WindowRect::make(9, 100, 700, 200, 100, true, true), false, 8, 18);
    world->piles[9] = hidden;
    for (const auto& pile : { window, world->ground, hidden })
        std::fill(pile->heights().begin(), pile->heights().end(), 6.0);
    window->glints.push_back({ 3, 0, 1 });
    window->addSettledFlake(500, 2, 1);
    // Switches off the ground's own melting, so that the ground loses snow only to the rain and
    // keeps pace with the window.
    world->bottomDriftMelt = 0;
    rain.lightning = false;
    rain.setRaining(true);

    // 150 steps are 2.5 seconds and take 3 points, which is 1.2 points a second or 0.02 a step.
    for (int i = 0; i < 150; ++i)
        world->step();
    EXPECT_NEAR(window->heights()[0], 3, 1e-9);
    EXPECT_NEAR(world->ground->heights()[0], 3, 1e-9);
    EXPECT_TRUE(window->glints.empty());
    EXPECT_TRUE(window->settled.empty());
    // The other 3 points need 150 steps; one extra absorbs rounding, so that the total can be
    // compared with exactly 0.
    for (int i = 0; i < 151; ++i)
        world->step();
    EXPECT_EQ(window->totalSnow(), 0);
    EXPECT_EQ(world->ground->totalSnow(), 0);
    EXPECT_DOUBLE_EQ(hidden->heights()[0], 6);

    // Once the rain stops the snow stays.
    rain.setRaining(false);
    window->heights()[0] = 5;
    world->step();
    EXPECT_DOUBLE_EQ(window->heights()[0], 5);
}

TEST_F(RainTest, TheWorldScalesTheRateByItsWidth)
{
    rain.setRaining(true);
    world->spawnScale = 2;
    // A step is needed first, as the new scale is read back through the inputs afterwards.
    world->step();
    EXPECT_DOUBLE_EQ(world->rainInputs().rateScale, 2);
    auto narrow = std::make_unique<Simulation>(1500, 3000, effect, nullptr, 300, 900, 25);
    narrow->isSnowing = false;
    narrow->rain().setRaining(true);
    narrow->step();
    EXPECT_DOUBLE_EQ(narrow->rainInputs().rateScale, 0.5);
}

TEST_F(RainTest, MistFadesInAlongTheBottom)
{
    rain.lightning = false;
    rain.amount = 0.35;
    rain.setRaining(true);
    // The first step lays out the blobs and already begins to fade them in and move them.
    stepRain(1, 30);
    ASSERT_EQ(rain.mist.size(), Rain::mistBlobs);
    for (std::size_t c = 0; c < rain.mist.size(); ++c) {
        const MistBlob& b = rain.mist[c];
        EXPECT_DOUBLE_EQ(b.y, world->height - 30);
        EXPECT_GE(b.radius, 120);
        EXPECT_LT(b.radius, 220);
        EXPECT_GE(b.vx, -6);
        EXPECT_LT(b.vx, 6);
        const double seventh = world->width / 7;
        // Each blob starts in its own seventh of the width. The spare point on the left allows for
        // one step of drift, at most 6 / 60 = 0.1 for the blob's own speed.
        EXPECT_GE(b.x, seventh * static_cast<double>(c) - 1);
        EXPECT_LT(b.x, seventh * static_cast<double>(c + 1));
        // Alpha closes dt / 3 of the gap to its goal per step. With a goal of 0.05 the first step
        // gives 0.05 / 180, about 0.00028, and after a minute, twenty times the 3 seconds, the gap
        // is negligible.
        EXPECT_DOUBLE_EQ(b.alpha, 0.05 * dt / 3);
    }
    stepRain(60 * 60);
    for (const MistBlob& b : rain.mist)
        EXPECT_NEAR(b.alpha, 0.05, 1e-6);
}

TEST_F(RainTest, IdleOnlyOnceEveryMistBlobHasFaded)
{
    rain.lightning = false;
    rain.setRaining(true);
    for (int i = 0; i < 5 * 60; ++i)
        world->step();
    rain.setRaining(false);

    int stepsWithOnlyMist = 0;
    int steps = 0;
    while (!rain.isIdle() && steps < 60 * 60) {
        world->step();
        ++steps;
        const bool alive = !rain.drops.empty() || !rain.droplets.empty() || !rain.impacts.empty();
        if (!alive && !rain.isIdle()) {
            // With drops, droplets and rings gone, visible mist must be the one thing that keeps
            // the rain from being idle.
            ASSERT_TRUE(mistShows(rain));
            ++stepsWithOnlyMist;
        }
    }
    ASSERT_TRUE(rain.isIdle());
    EXPECT_GT(stepsWithOnlyMist, 60 * 5); // the mist outlasts the last drop by seconds
    EXPECT_EQ(rain.mist.size(), Rain::mistBlobs);
    // Exactly 0 and not merely small. A decay by a share of the rest would take very long to get
    // there by itself, so the last trace has to be cut off.
    for (const MistBlob& b : rain.mist)
        EXPECT_EQ(b.alpha, 0);

    // An idle rain is no longer stepped: its generator stands still.
    const auto state = rain.rng.state;
    world->step();
    EXPECT_EQ(rain.rng.state, state);
}

TEST_F(RainTest, ClearEmptiesAllButTheMistBlobs)
{
    rain.setRaining(true);
    stepRain(30);
    rain.strikeLightning(world->width, world->height, world->topInset);
    // The countdown and the carry are taken just before the clear, as the steps and the strike may
    // have changed them. Clearing removes what is visible but neither the schedule nor the raining
    // state.
    const double next = rain.nextBolt;
    const auto carry = rain.spawnCarry;
    rain.clear();
    EXPECT_TRUE(rain.drops.empty());
    EXPECT_TRUE(rain.droplets.empty());
    EXPECT_TRUE(rain.impacts.empty());
    EXPECT_FALSE(rain.bolt);
    EXPECT_EQ(rain.mist.size(), Rain::mistBlobs);
    EXPECT_FALSE(mistShows(rain));
    EXPECT_EQ(rain.nextBolt, next);
    EXPECT_EQ(rain.spawnCarry, carry);
    EXPECT_TRUE(rain.isRaining());
    EXPECT_GE(rain.drops.capacity(), Rain::maxDrops);
}

TEST(RainRuns, TwoRunsAreIdentical)
{
    auto run = [] {
        auto world = makeWorld(std::make_shared<ScriptedEffect>());
        world->isSnowing = false;
        addVisiblePile(*world, WindowRect::make(7, 200, 300, 800, 500, true, true));
        showGround(*world);
        world->rain().setRaining(true);
        // Eight seconds are enough to include a scheduled strike, since the first comes within 3
        // to 6 seconds, so its draws are part of the comparison too.
        for (int i = 0; i < 60 * 8; ++i)
            world->step();
        return world;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a->rain().rng.state, b->rain().rng.state);
    // Fatal, because the loop indexes both lists by the size of the first. The positions are
    // compared without tolerance, since the same seed and steps must give the same bits.
    ASSERT_EQ(a->rain().drops.size(), b->rain().drops.size());
    for (std::size_t i = 0; i < a->rain().drops.size(); ++i) {
        EXPECT_EQ(a->rain().drops[i].x, b->rain().drops[i].x);
        EXPECT_EQ(a->rain().drops[i].y, b->rain().drops[i].y);
    }
    EXPECT_EQ(a->rain().droplets.size(), b->rain().droplets.size());
    EXPECT_EQ(a->rain().impacts.size(), b->rain().impacts.size());
    // Guards against an empty comparison: two runs without a single splash would also have equal
    // counts.
    EXPECT_FALSE(a->rain().impacts.empty() && a->rain().droplets.empty()) << "the drops splash on the piles";
}
