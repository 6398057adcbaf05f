/*
 * Checks the pool of gold sparkles in world->bellState, from adding through moving to expiry.
 * Single sparkles and bursts go into the same list, which holds at most 160, and stepGoldSparkles
 * ages, moves and removes them. Brightness is worked out from a sparkle's own age, life and phase
 * and needs no world.
 */
#include "Engine/Christmas/GoldSparkles.hpp"

#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::makeWorld;
using testing::ScriptedEffect;

// Here x doubles as a label that shows which sparkle ended up where.
GoldSparkle sparkleAt(double x, double life = 1)
{
    GoldSparkle sparkle;
    sparkle.x = x;
    sparkle.life = life;
    return sparkle;
}

TEST(GoldSparklesTest, AFullPoolDropsItsFirstSparkle)
{
    auto world = makeWorld();
    const std::size_t capacity = world->bellState.goldSparkles.capacity();
    // One place beyond the limit lets a new sparkle be appended before the oldest entry goes,
    // without reallocating.
    EXPECT_GE(capacity, 161u);
    for (int i = 0; i < 160; ++i)
        addGoldSparkle(*world, sparkleAt(i));
    ASSERT_EQ(world->bellState.goldSparkles.size(), 160u);
    addGoldSparkle(*world, sparkleAt(1000));
    ASSERT_EQ(world->bellState.goldSparkles.size(), 160u);
    EXPECT_EQ(world->bellState.goldSparkles.front().x, 1);
    EXPECT_EQ(world->bellState.goldSparkles.back().x, 1000);
    for (int i = 0; i < 500; ++i)
        addGoldSparkle(*world, sparkleAt(i));
    EXPECT_EQ(world->bellState.goldSparkles.size(), 160u);
    EXPECT_EQ(world->bellState.goldSparkles.capacity(), capacity) << "the pool never grows";
}

TEST(GoldSparklesTest, ABurstIsARingWithALiftAndDrawsInOrder)
{
    auto effect = std::make_shared<ScriptedEffect>(); // every draw: the middle of its range
    auto world = makeWorld(effect);
    burstGoldSparkles(*world, 4, 10, 20, 100);
    ASSERT_EQ(world->bellState.goldSparkles.size(), 4u);
    // A quarter-turn ring of radius 70, which is 0.7 of the given speed, with 60 of upward speed
    // added: (0, 70) becomes (0, 10).
    const double expected[4][2] = { { 70, -60 }, { 0, 10 }, { -70, -60 }, { 0, -130 } };
    for (int k = 0; k < 4; ++k) {
        const GoldSparkle& s = world->bellState.goldSparkles[static_cast<std::size_t>(k)];
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.y, 20);
        EXPECT_NEAR(s.vx, expected[k][0], 1e-9) << k;
        EXPECT_NEAR(s.vy, expected[k][1], 1e-9) << k;
        EXPECT_EQ(s.age, 0);
        EXPECT_DOUBLE_EQ(s.life, 0.75);
        EXPECT_DOUBLE_EQ(s.size, 6.5);
        EXPECT_DOUBLE_EQ(s.phase, 3.15);
    }
}

TEST(GoldSparklesTest, StepMovesSlowsAndRemovesExpiredSparklesUnmoved)
{
    auto world = makeWorld();
    const double dt = 1.0 / 60;
    GoldSparkle ending = sparkleAt(1, 0.5);
    // Half a step of life is left, so the next step takes it past its end.
    ending.age = 0.5 - dt / 2;
    GoldSparkle moving = sparkleAt(2);
    moving.vx = 60;
    moving.vy = -120;
    GoldSparkle last = sparkleAt(3);
    addGoldSparkle(*world, ending);
    addGoldSparkle(*world, moving);
    addGoldSparkle(*world, last);

    stepGoldSparkles(*world, dt);
    ASSERT_EQ(world->bellState.goldSparkles.size(), 2u);
    // The sparkle moved into the gap must still be stepped in the same pass, and once only, so its
    // age is exactly one dt.
    EXPECT_EQ(world->bellState.goldSparkles[0].x, 3) << "the last sparkle fills the gap";
    EXPECT_EQ(world->bellState.goldSparkles[0].age, dt);
    const GoldSparkle& moved = world->bellState.goldSparkles[1];
    // The order matters: slow down, add the fall to vy, then move with the new speed. Here vx
    // becomes about 57.55 and vy about -113.6.
    const double d = std::exp(-2.5 * dt);
    EXPECT_DOUBLE_EQ(moved.vx, 60 * d);
    EXPECT_DOUBLE_EQ(moved.vy, -120 * d + 90 * dt);
    EXPECT_DOUBLE_EQ(moved.x, 2 + 60 * d * dt);
    EXPECT_DOUBLE_EQ(moved.y, (-120 * d + 90 * dt) * dt);

    // With the first step this makes 61, just past the 1 s life whatever the rounding.
    for (int i = 0; i < 60; ++i)
        stepGoldSparkles(*world, dt);
    EXPECT_TRUE(world->bellState.goldSparkles.empty());
}

TEST(GoldSparklesTest, BrightnessRisesTwinklesAndFades)
{
    GoldSparkle sparkle = sparkleAt(0, 0.8);
    sparkle.phase = 1;
    EXPECT_EQ(sparkle.brightness(), 0);
    sparkle.age = 0.8;
    EXPECT_EQ(sparkle.brightness(), 0);
    sparkle.age = 0.4; // past the rise, before the fade
    // The twinkle swings between 0.3 and 1, so the rise and fade factors can only lower it.
    EXPECT_DOUBLE_EQ(sparkle.brightness(), 0.65 + 0.35 * std::sin(18 * 0.4 + 1));
    sparkle.age = 0.05; // half way up the rise
    EXPECT_DOUBLE_EQ(sparkle.brightness(), 0.5 * (0.65 + 0.35 * std::sin(18 * 0.05 + 1)));
    for (double age = 0; age <= 0.8; age += 0.01) {
        sparkle.age = age;
        EXPECT_GE(sparkle.brightness(), 0);
        EXPECT_LE(sparkle.brightness(), 1);
    }
    // The age is now far past a life of 0; the result must be 0, not NaN from dividing by the
    // life.
    sparkle.life = 0;
    EXPECT_EQ(sparkle.brightness(), 0);
}

} // namespace
} // namespace kelvara
