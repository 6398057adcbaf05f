/*
 * Checks the bolts that Rain makes: their geometry, the random draws they cost, how their light
 * fades and when they come. The fixture owns a world with snowfall off and calls the rain inside
 * it directly. A strike fills rain.bolt, later steps age it, and flash() and boltGlow() are read
 * from that age until the bolt ends. Tests that step the rain alone leave the rest of the world
 * still, while the dry strike goes through the whole world to show that the rain is stepped until
 * it is idle.
 */
#include "tests/Engine/Weathers/WeatherFixtures.hpp"
#include "tests/Engine/World/WorldFixtures.hpp"

#include "Engine/Weathers/Rain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = Simulation::fixedStep;
// Seven halvings of one segment give 2^7 + 1 = 129 points, and five give 2^5 + 1 = 33 for a
// branch. These must match the level counts behind the draw formula below.
constexpr std::size_t trunkPoints = 129;
constexpr std::size_t branchPoints = 33;

class Lightning : public ::testing::Test {
protected:
    // Must stay declared before the reference, because members are initialised in order and rain
    // refers into this world.
    std::unique_ptr<Simulation> world = makeWorld(std::make_shared<ScriptedEffect>());
    Rain& rain = world->rain();

    void SetUp() override { world->isSnowing = false; }

    void strike() { rain.strikeLightning(world->width, world->height, world->topInset); }
};

} // namespace

TEST_F(Lightning, ABoltIsATrunkWithTwoToFourBranches)
{
    for (int strikes = 0; strikes < 40; ++strikes) {
        strike();
        // The fatal asserts guard what follows: without a bolt the dereference is undefined, and
        // with too few points the fixed offsets below would run past the end.
        ASSERT_TRUE(rain.bolt);
        const LightningBolt& bolt = *rain.bolt;
        // The first range is the trunk, so the rest are branches. Two branches make 129 + 2 * 33 =
        // 195 points, four make 261.
        const std::size_t branches = bolt.ranges.size() - 1;
        ASSERT_GE(branches, 2u);
        ASSERT_LE(branches, 4u);
        ASSERT_EQ(bolt.points.size(), trunkPoints + branches * branchPoints);
        EXPECT_EQ(bolt.ranges[0], (LightningBolt::Range { 0, trunkPoints }));
        EXPECT_DOUBLE_EQ(bolt.age, 0);

        const Vec2 top = bolt.points.front();
        EXPECT_EQ(top, (Vec2 { bolt.x, world->topInset }));
        EXPECT_GE(bolt.x, 180);
        EXPECT_LE(bolt.x, world->width - 180);
        const Vec2 end = bolt.points[trunkPoints - 1];
        EXPECT_GE(end.x - bolt.x, -160);
        EXPECT_LT(end.x - bolt.x, 160);
        EXPECT_GE(end.y, 0.62 * world->height);
        EXPECT_LT(end.y, 0.9 * world->height);

        for (std::size_t b = 1; b <= branches; ++b) {
            const LightningBolt::Range range = bolt.ranges[b];
            ASSERT_EQ(range.begin, trunkPoints + (b - 1) * branchPoints);
            ASSERT_EQ(range.end - range.begin, branchPoints);
            const Vec2 from = bolt.points[range.begin];
            // The search compares exactly, so a branch must start at a copy of a trunk point, not
            // just near one. The end iterator at 89 is exclusive and also serves as the "not
            // found" result.
            const auto joint = std::find(bolt.points.begin() + 19, bolt.points.begin() + 89, from);
            EXPECT_NE(joint, bolt.points.begin() + 89) << "a branch starts at a trunk point from 19 to 88";
            const Vec2 to = bolt.points[range.end - 1];
            EXPECT_GE(std::fabs(to.x - from.x), 60);
            EXPECT_LT(std::fabs(to.x - from.x), 170);
            EXPECT_GE(to.y - from.y, 70);
            EXPECT_LT(to.y - from.y, 190);
        }
    }
}

TEST_F(Lightning, AStrikeTakesItsDrawsInOrder)
{
    // Start, sideways reach and end height; two draws per midpoint of the trunk's seven levels; the branch
    // count; per branch four draws and the midpoints of five levels.
    for (int strikes = 0; strikes < 10; ++strikes) {
        // A copy of the generator taken before the strike. It is moved on by the expected number
        // of draws and must then meet the real one.
        SplitMix64 expected = rain.rng;
        strike();
        const std::size_t branches = rain.bolt->ranges.size() - 1;
        // A trunk of seven levels has 127 midpoints and a branch of five has 31. With two branches
        // that is 3 + 254 + 1 + 2 * 66 = 390 draws, and each further branch adds 66.
        const std::size_t draws = 3 + 2 * 127 + 1 + branches * (4 + 2 * 31);
        for (std::size_t i = 0; i < draws; ++i)
            expected.next();
        // SplitMix64 moves its state by a fixed amount per draw, so equal states mean equal
        // numbers of draws, whatever ranges the values were scaled to.
        ASSERT_EQ(rain.rng.state, expected.state);
    }
}

TEST_F(Lightning, OnANarrowScreenEveryBoltStartsInTheMiddle)
{
    // With 180 points kept free at each side, a width of 300 would leave the empty range 180 to
    // 120, so the start falls back to 300 / 2 = 150.
    auto narrow = std::make_unique<Simulation>(1500, 3000, nullptr, nullptr, 300, 900, 25);
    for (int i = 0; i < 10; ++i) {
        narrow->rain().strikeLightning(300, 900, 25);
        EXPECT_DOUBLE_EQ(narrow->rain().bolt->x, 150);
    }
}

TEST_F(Lightning, StrikesReuseTheBoltArrays)
{
    strike();
    // Raw addresses are kept because an unchanged data pointer shows that no strike reallocated or
    // swapped the arrays.
    const Vec2* points = rain.bolt->points.data();
    const auto* ranges = rain.bolt->ranges.data();
    EXPECT_GE(rain.bolt->points.capacity(), Rain::maxBoltPoints);
    for (int i = 0; i < 20; ++i) {
        strike();
        EXPECT_EQ(rain.bolt->points.data(), points);
        EXPECT_EQ(rain.bolt->ranges.data(), ranges);
    }
    // One second outlasts the 0.8 second life of a bolt. The arrays must survive its end, so that
    // the next strike gets the same memory back.
    for (int i = 0; i < 60; ++i)
        rain.step(withWind(world->rainInputs(), 0));
    EXPECT_FALSE(rain.bolt);
    strike();
    EXPECT_EQ(rain.bolt->points.data(), points);
}

TEST(LightningFlash, FourFadingStrokes)
{
    struct Case {
        double age, flash;
    };
    // Strokes begin at 0, 0.09, 0.21 and 0.36 with peaks 1, 0.85, 0.65 and 0.45, each decaying by
    // exp(-22 t) from its own start. They do not add up: at 0.21 the second stroke still has about
    // 0.06, yet the flash is exactly 0.65.
    const Case cases[] = {
        { -0.01, 0 },
        { 0, 1 },
        { 0.05, std::exp(-22 * 0.05) },
        { 0.0899, std::exp(-22 * 0.0899) },
        { 0.09, 0.85 },
        { 0.15, 0.85 * std::exp(-22 * (0.15 - 0.09)) },
        { 0.21, 0.65 },
        { 0.36, 0.45 },
        { 0.5, 0.45 * std::exp(-22 * (0.5 - 0.36)) },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LightningBolt::flash(c.age), c.flash, 1e-12) << c.age;
    // Just before the second stroke the first has decayed to about 0.138.
    EXPECT_NEAR(LightningBolt::flash(0.09 - 1e-9), 0.138, 0.001);
}

TEST_F(Lightning, FlashAndGlowFollowTheBoltAndDimForReducedMotion)
{
    EXPECT_EQ(rain.flash(), 0);
    EXPECT_EQ(rain.boltGlow(), 0);
    strike();
    EXPECT_DOUBLE_EQ(rain.flash(), 1);
    EXPECT_DOUBLE_EQ(rain.boltGlow(), 0.22);
    rain.reduceMotion = true;
    EXPECT_DOUBLE_EQ(rain.flash(), 0.3);
    EXPECT_DOUBLE_EQ(rain.boltGlow(), 0.22 * 0.3);
    rain.reduceMotion = false;
    // Half a second in, the flash is on its fourth stroke while the glow has simply decayed from
    // the strike: 0.22 * exp(-3), about 0.011.
    for (int i = 0; i < 30; ++i)
        rain.step(withWind(world->rainInputs(), 0));
    EXPECT_DOUBLE_EQ(rain.flash(), LightningBolt::flash(rain.bolt->age));
    EXPECT_DOUBLE_EQ(rain.boltGlow(), 0.22 * std::exp(-6 * rain.bolt->age));
}

TEST_F(Lightning, ADebugStrikeWhileDryEndsAfterPointEightSeconds)
{
    strike();
    EXPECT_FALSE(rain.isRaining());
    EXPECT_FALSE(rain.isIdle());
    int steps = 0;
    // The limit of 600 steps turns a rain that never goes idle into a failed check instead of a
    // hang.
    while (!rain.isIdle() && steps < 600) {
        world->step();
        ++steps;
    }
    // 0.8 seconds are 48 steps of 1/60, and rounding in the summed age may cost one more.
    EXPECT_GE(steps, 48);
    EXPECT_LE(steps, 49);
    EXPECT_FALSE(rain.bolt);
    EXPECT_TRUE(rain.drops.empty());
}

TEST_F(Lightning, StrikesEveryEightToEighteenSecondsWhileItRains)
{
    rain.setRaining(true);
    const double first = rain.nextBolt;
    int steps = 0;
    while (!rain.bolt) {
        rain.step(withWind(world->rainInputs(), 0));
        ++steps;
    }
    // nextBolt is a countdown in seconds, so the steps until the first bolt give back its starting
    // value to within one step.
    EXPECT_NEAR(steps * dt, first, dt);
    EXPECT_GE(rain.nextBolt, 8);
    EXPECT_LT(rain.nextBolt, 18);

    rain.lightning = false;
    const double waiting = rain.nextBolt;
    // Twenty seconds is longer than the longest wait of 18, so a countdown still running would
    // show. It also lets the bolt from above die out.
    for (int i = 0; i < 60 * 20; ++i)
        rain.step(withWind(world->rainInputs(), 0));
    EXPECT_EQ(rain.nextBolt, waiting);
    EXPECT_FALSE(rain.bolt);
}
