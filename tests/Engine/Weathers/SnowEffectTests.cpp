/*
 * Checks how snowflakes are made, spawned from the sky and moved, by calling makeParticle,
 * spawnFromSky and stepLayer directly on a SnowEffect. Tests of the random stream run a SplitMix64
 * with the same seed beside the effect, so adding or dropping a draw in the effect breaks them
 * even if the flakes look the same. Spawning and moving use a fixed step of 1/60 second and a calm
 * context in which a test changes just the fields it studies. Most expected rates and speeds are
 * written out as numbers here, so tuning the effect means updating them as well.
 */
#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Pile.hpp"
#include "Engine/World/Wind.hpp"

#include "tests/Engine/World/DrawCount.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvara;
using kelvara::testing::drawsSince;

TEST(SnowEffect, FlakesTakeSixDrawsAndMiddleOnesSeven)
{
    struct Case {
        Depth depth;
        int draws;
    };
    for (const Case c : { Case { Depth::far, 6 }, Case { Depth::middle, 7 }, Case { Depth::close, 6 } }) {
        SnowEffect effect(11);
        SplitMix64 reference(11);
        effect.makeParticle(c.depth, 10, 20);
        for (int i = 0; i < c.draws; ++i)
            reference.next();
        // The state of a SplitMix64 moves on by a fixed amount per draw, so equal states prove the
        // number of draws but say nothing about their order.
        EXPECT_EQ(effect.rng.state, reference.state) << depthIndex(c.depth);
    }
}

TEST(SnowEffect, MiddleFlakeFollowsItsTable)
{
    SnowEffect effect(3);
    SplitMix64 draws(3);
    const double phase = draws.unit();
    const double radius = draws.uniform(1.1, 2.6);
    // The value is not needed, but the draw must be taken: without it the jitter would be read
    // from the wrong place in the stream.
    draws.unit(); // alpha
    const double jitter = draws.uniform(-6, 6);
    const Particle p = effect.makeParticle(Depth::middle, 5, 6);
    EXPECT_DOUBLE_EQ(p.swingCos, std::cos(2 * 3.141592653589793 * phase));
    EXPECT_EQ(p.radius, radius);
    // A radius of 2 with no jitter gives 38 + 32 = 70 points per second; over the whole table the
    // speed runs from 49.6 to 85.6.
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
    // The share is still 0 here, so the landings counted below can come only from the heavy
    // setting.
    effect.heavy = true;
    int landing = 0;
    for (int i = 0; i < 10000; ++i)
        landing += effect.makeParticle(Depth::middle, 0, 0).lands ? 1 : 0;
    // With 10000 flakes the standard deviation is about 0.005, which makes the tolerance four
    // times that.
    EXPECT_NEAR(landing / 10000.0, 0.6, 0.02);
}

TEST(SnowEffect, RandomDrawsFromTheSharedStream)
{
    SnowEffect effect(9);
    SplitMix64 reference(9);
    EXPECT_EQ(effect.random(2, 2), 2);
    // The empty range from 2 to 2 still cost the effect one draw, so the reference has to skip one
    // before the two streams line up again.
    reference.next();
    EXPECT_EQ(effect.random(-1, 3), reference.uniform(-1, 3));
}

namespace {

constexpr double dt = 1.0 / 60;

// How many draws the generator took since it held `before` (at most 10000).

EffectContext calmContext()
{
    EffectContext context;
    context.width = 1470;
    context.height = 956;
    context.topInset = 25;
    context.amount = 1;
    context.spawnScale = 1;
    return context;
}

} // namespace

TEST(SnowEffect, MiddleLayerSpawnsWholeFlakesAtItsRateCarryingFractions)
{
    SnowEffect effect;
    // The limit lies far above the 1142 flakes expected from the three layers, so none is refused
    // and the counts show the pure rates.
    ParticleLayers layers(100000, 6000);
    const EffectContext context = calmContext();
    int steps = 0;
    // One step earns 78 / 60 = 1.3 middle flakes: one is spawned and 0.3 is kept, so the fourth
    // step reaches 2.2 and spawns two. The close layer earns under 0.04 a step and would stay
    // empty if fractions were thrown away.
    for (; steps < 600; ++steps)
        effect.spawnFromSky(context, layers, dt);
    // 78 per second, no more than a flake lost to rounding over ten seconds.
    EXPECT_GE(layers[Depth::middle].count(), 779);
    EXPECT_LE(layers[Depth::middle].count(), 780);
    EXPECT_GE(layers[Depth::far].count(), 339);
    EXPECT_LE(layers[Depth::far].count(), 340);
    EXPECT_GE(layers[Depth::close].count(), 21);
    EXPECT_LE(layers[Depth::close].count(), 22);
    for (const Particle& p : layers[Depth::middle].particles) {
        ASSERT_TRUE(p.fromSky);
        ASSERT_EQ(p.y, 25 - 6);
        ASSERT_GE(p.x, -80);
        ASSERT_LT(p.x, 1470 + 80);
    }
    for (const double fraction : effect.accumulators) {
        EXPECT_GE(fraction, 0);
        EXPECT_LT(fraction, 1);
    }
}

TEST(SnowEffect, NoSnowAtAmountZeroButTheFractionsStay)
{
    SnowEffect effect;
    ParticleLayers layers(1000, 1000);
    EffectContext context = calmContext();
    // One step at this amount earns 0.13 of a middle flake, which leaves a fraction to preserve
    // without spawning anything.
    context.amount = 0.1;
    effect.spawnFromSky(context, layers, dt);
    const auto fractions = effect.accumulators;
    context.amount = 0;
    for (int i = 0; i < 120; ++i)
        effect.spawnFromSky(context, layers, dt);
    EXPECT_EQ(layers.count(), 0);
    EXPECT_EQ(effect.accumulators, fractions);
}

TEST(SnowEffect, HeavySnowAndBlizzardRaiseTheRatesAndTheBlizzardEntersFromTheSide)
{
    struct Case {
        bool heavy;
        bool blizzard;
        double surge;
        double middlePerSecond;
    };
    for (const Case c : { Case { true, false, 0, 78 * 2.5 }, Case { false, true, 1, 78 * 3.2 * 1.4 } }) {
        SnowEffect effect;
        ParticleLayers layers(100000, 6000);
        EffectContext context = calmContext();
        // The blizzard case sets heavySnow too, which shows that its factors replace the 2.5
        // instead of multiplying it: about 349 middle flakes in the second, not 874.
        context.heavySnow = c.heavy || c.blizzard;
        context.blizzard = c.blizzard;
        context.surge = c.surge;
        context.wind = 200;
        for (int i = 0; i < 60; ++i)
            effect.spawnFromSky(context, layers, dt);
        EXPECT_NEAR(layers[Depth::middle].count(), c.middlePerSecond, 1.0) << c.blizzard;
        EXPECT_TRUE(effect.heavy);
        int fromSide = 0;
        for (const Particle& p : layers[Depth::middle].particles) {
            // Flakes from the side start at exactly this x, while those from the top get a random
            // x across the width, so equality is enough to tell them apart.
            if (p.x == -30) {
                ++fromSide;
                EXPECT_GE(p.y, 25 - 6);
                EXPECT_LT(p.y, 0.92 * 956);
            }
        }
        EXPECT_NEAR(fromSide, c.blizzard ? layers[Depth::middle].count() / 2 : 0, 40);
        if (!c.blizzard) {
            EXPECT_EQ(fromSide, 0);
        }
    }
}

TEST(SnowEffect, AFullLayerDropsTheRestOfItsFlakes)
{
    SnowEffect effect;
    ParticleLayers layers(10, 1000);
    EffectContext context = calmContext();
    // The far layer would add another 56, so a total of 10 shows that the limit covers the layers
    // together.
    context.amount = 100; // 130 middle flakes in this step
    effect.spawnFromSky(context, layers, dt);
    EXPECT_EQ(layers.count(), 10);
    // The refused flakes are given up, not carried to the next step.
    for (const double fraction : effect.accumulators)
        EXPECT_LT(fraction, 1);
}

TEST(SnowEffect, AFlakeFollowsWindSwingAndFallSpeedWithAUnitPhasor)
{
    SnowEffect effect;
    EffectContext context = calmContext();
    context.wind = 40;
    std::vector<Particle> flakes { effect.makeParticle(Depth::middle, 300, 100),
        effect.makeParticle(Depth::far, 300, 100) };
    for (int i = 0; i < 600; ++i) {
        context.time += dt;
        // Both flakes share one vector but are stepped through separate spans, because the depth
        // passed in applies to the whole span.
        effect.stepLayer(std::span(flakes).first(1), Depth::middle, context, dt);
        effect.stepLayer(std::span(flakes).subspan(1), Depth::far, context, dt);
    }
    for (const Particle& p : flakes) {
        // The swing is carried from step to step as a cosine and sine pair. If rounding let its
        // length drift, the sway would slowly widen or die out.
        EXPECT_NEAR(p.swingCos * p.swingCos + p.swingSin * p.swingSin, 1, 1e-9);
        EXPECT_GT(p.y, 100 + 0.5 * 10 * p.fallSpeed);
        EXPECT_LT(p.y, 100 + 1.5 * 10 * p.fallSpeed);
        EXPECT_GT(p.x, 300); // carried by the wind
        // The height moves by the speed already updated in this step, and prevY keeps the height
        // from just before the move.
        EXPECT_NEAR(p.prevY, p.y - dt * p.vy, 1e-9);
    }
    // The far layer follows the wind at 0.55 of it, the middle at full strength.
    EXPECT_GT(flakes[0].x, flakes[1].x);
}

TEST(SnowEffect, AThrownFlakeSettlesToItsFallSpeedAndThenFallsLikeAnyOther)
{
    struct Case {
        double vy;
        double fade;
    };
    // Thrown down fast, thrown up, and a fading wisp thrown up.
    for (const Case c : { Case { 400, 0 }, Case { -100, 0 }, Case { -40, 0.2 } }) {
        const double fade = c.fade;
        SnowEffect effect;
        EffectContext context = calmContext();
        Particle p = effect.makeParticle(Depth::far, 300, 100);
        p.thrown = true;
        p.fade = fade;
        p.vy = c.vy;
        p.vx = 100;
        const double cos0 = p.swingCos;
        effect.stepLayer(std::span(&p, 1), Depth::far, context, dt);
        // Drag alone changes the sideways speed of a thrown flake: after one step 100 becomes
        // about 98.2, or 93.6 for a fading one. The swing stands still meanwhile.
        EXPECT_NEAR(p.vx, 100 * std::exp((fade > 0 ? -4 : -1.1) * dt), 1e-12);
        EXPECT_EQ(p.swingCos, cos0);
        int steps = 1;
        double fastest = p.vy;
        // The step cap turns a flake that never settles into a failed expectation instead of an
        // endless loop.
        while (p.thrown && steps < 600) {
            effect.stepLayer(std::span(&p, 1), Depth::far, context, dt);
            fastest = std::max(fastest, p.vy);
            ++steps;
        }
        EXPECT_FALSE(p.thrown) << c.vy;
        EXPECT_LT(std::fabs(p.vy - p.fallSpeed), 8);
        // A flake thrown up may pass its fall speed by at most one step of pull, 620 / 60 or about
        // 10.3, before it is released.
        EXPECT_LE(fastest, std::max(c.vy, p.fallSpeed + 620 * dt));
    }
}

TEST(SnowEffect, FadingThrownFlakeLosesAlphaAndRisesLess)
{
    SnowEffect effect;
    Particle p = effect.makeParticle(Depth::middle, 300, 100);
    p.thrown = true;
    p.alpha = 0.5;
    p.fade = 1;
    p.vy = -30;
    const std::uint64_t before = effect.rng.state;
    effect.stepLayer(std::span(&p, 1), Depth::middle, calmContext(), dt);
    EXPECT_DOUBLE_EQ(p.alpha, 0.5 - dt);
    // The pull of 90 is added before the drag is applied: -30 becomes -28.5 and then about -26.7.
    // Swapping the two would give another result.
    EXPECT_DOUBLE_EQ(p.vy, (-30 + 90 * dt) * std::exp(-4 * dt));
    EXPECT_EQ(drawsSince(before, effect), 0); // no glint while fading
}

TEST(SnowEffect, AGlintRunningOutWaitsAStepBeforeItMayStartAgain)
{
    struct Case {
        double glint;
        double after;
        int draws;
    };
    const Case cases[] = {
        { 0.1, 0.1 - dt, 0 }, // counting down
        { dt, 0, 0 }, // reaches 0 now: no draw in this step
        { 0.005, 0, 0 }, // not below 0
        { 0, -1, 1 }, // already out: one draw
    };
    for (const Case& c : cases) {
        SnowEffect effect;
        Particle p = effect.makeParticle(Depth::middle, 300, 100);
        p.glint = c.glint;
        const std::uint64_t before = effect.rng.state;
        effect.stepLayer(std::span(&p, 1), Depth::middle, calmContext(), dt);
        EXPECT_EQ(drawsSince(before, effect), c.draws) << c.glint;
        // The -1 marks the case whose result depends on the draw: a new glint may have started, so
        // only the number of draws is certain.
        if (c.after >= 0) {
            EXPECT_DOUBLE_EQ(p.glint, c.after) << c.glint;
        }
    }
    // Other layers never glint.
    SnowEffect effect;
    Particle far = effect.makeParticle(Depth::far, 300, 100);
    const std::uint64_t before = effect.rng.state;
    effect.stepLayer(std::span(&far, 1), Depth::far, calmContext(), dt);
    EXPECT_EQ(drawsSince(before, effect), 0);
}

TEST(SnowEffect, MiddleFlakesGlintNowAndThen)
{
    SnowEffect effect;
    std::vector<Particle> flakes;
    for (int i = 0; i < 1000; ++i)
        flakes.push_back(effect.makeParticle(Depth::middle, i, 0));
    int glinting = 0;
    for (int step = 0; step < 60; ++step) {
        effect.stepLayer(flakes, Depth::middle, calmContext(), dt);
        // A glint has its full length only in the step that starts it, since later steps count it
        // down, so each start is counted once.
        for (const Particle& p : flakes)
            glinting += p.glint == SnowEffect::glintSeconds ? 1 : 0;
    }
    // 0.0015 a step for a thousand flakes over 60 steps: about 90 new glints.
    EXPECT_GT(glinting, 50);
    EXPECT_LT(glinting, 140);
}

TEST(SnowEffect, BlizzardEddiesStirTheFlakes)
{
    SnowEffect calm;
    SnowEffect stormy;
    EffectContext context = calmContext();
    Particle a = calm.makeParticle(Depth::middle, 300, 100);
    // Both effects have the same default seed, so the two flakes start out equal and any later
    // difference comes from the blizzard.
    Particle b = stormy.makeParticle(Depth::middle, 300, 100);
    context.time = 3;
    calm.stepLayer(std::span(&a, 1), Depth::middle, context, dt);
    context.blizzard = true;
    context.surge = 1;
    stormy.stepLayer(std::span(&b, 1), Depth::middle, context, dt);
    const auto e = Wind::eddy(300, 100, 3);
    const double strength = 45 * 1.2 * 1.0 * 1.0;
    // The speed closes 2.5 / 60 of the gap to its target in a step, so a strength of 54 adds 2.25
    // times the eddy. The cap at 1 keeps a long step from overshooting the target.
    EXPECT_NEAR(b.vx - a.vx, e.x * strength * std::min(2.5 * dt, 1.0), 1e-9);
    EXPECT_NEAR(b.vy - a.vy, e.y * strength * std::min(2.5 * dt, 1.0), 1e-9);
}
