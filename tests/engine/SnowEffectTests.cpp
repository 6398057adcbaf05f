/*
 * Pins down how many random numbers the snow effect draws and what it makes of them. Three of the
 * tests run a SplitMix64 with the same seed beside the effect, so an extra or missing draw shows
 * as a mismatch.
 */
#include "Engine/SnowEffect.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;

TEST(SnowEffect, FlakesTakeSixDrawsAndMiddleOnesSeven)
{
    struct Case {
        Depth depth;
        int draws;
    };
    for (const Case c : { Case { Depth::far, 6 }, Case { Depth::middle, 7 }, Case { Depth::close, 6 } }) {
        SnowEffect effect(11);
        // Equal seeds and equal numbers of draws leave equal states, so comparing states counts
        // the draws.
        SplitMix64 reference(11);
        effect.makeParticle(c.depth, 10, 20);
        for (int i = 0; i < c.draws; ++i)
            reference.next();
        EXPECT_EQ(effect.rng.state, reference.state) << depthIndex(c.depth);
    }
}

TEST(SnowEffect, MiddleFlakeFollowsItsTable)
{
    SnowEffect effect(3);
    SplitMix64 draws(3);
    const double phase = draws.unit();
    const double radius = draws.uniform(1.1, 2.6);
    // The result is unused but the draw must stay: without it, jitter would take alpha's number.
    draws.unit(); // alpha
    const double jitter = draws.uniform(-6, 6);
    const Particle p = effect.makeParticle(Depth::middle, 5, 6);
    EXPECT_DOUBLE_EQ(p.swingCos, std::cos(2 * 3.141592653589793 * phase));
    EXPECT_EQ(p.radius, radius);
    EXPECT_EQ(p.fallSpeed, 38 + 16 * radius + jitter);
    EXPECT_EQ(p.vy, p.fallSpeed);
    EXPECT_EQ(p.prevY, 6);
}

TEST(SnowEffect, LandingShareDecidesAndHeavySnowOverridesIt)
{
    SnowEffect effect(5);
    effect.landingShare = 0;
    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE(effect.makeParticle(Depth::middle, 0, 0).lands);
    // landingShare is still 0 here, so the 60% that land come from heavy alone.
    effect.heavy = true;
    int landing = 0;
    for (int i = 0; i < 10000; ++i)
        landing += effect.makeParticle(Depth::middle, 0, 0).lands ? 1 : 0;
    EXPECT_NEAR(landing / 10000.0, 0.6, 0.02);
}

TEST(SnowEffect, RandomDrawsFromTheSharedStream)
{
    SnowEffect effect(9);
    SplitMix64 reference(9);
    EXPECT_EQ(effect.random(2, 2), 2);
    // An empty range still uses up one draw, so the reference skips one too.
    reference.next();
    EXPECT_EQ(effect.random(-1, 3), reference.uniform(-1, 3));
}
