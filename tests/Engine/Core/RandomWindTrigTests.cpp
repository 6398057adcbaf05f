/*
 * Checks the number sources under the simulation: the SplitMix64 generator, the fast sine and the
 * wind formulas. Where results must repeat bit for bit the tests compare exactly; where a value
 * only has to stay in a band or near the library sine they sweep many inputs.
 */
#include "Engine/Core/FastTrig.hpp"
#include "Engine/Core/SplitMix64.hpp"
#include "Engine/World/Wind.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kelvara;

TEST(SplitMix64, PublishedVectorsOfSeedZero)
{
    SplitMix64 rng(0);
    EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(rng.next(), 0x06C45D188009454FULL);
    // A fresh generator, so this is the first output above turned into a fraction of one.
    EXPECT_EQ(SplitMix64(0).unit(), 0.8833108082136426);
}

TEST(SplitMix64, CopiesContinueTheSameStreamIndependently)
{
    SplitMix64 a(0x5EED5A0F);
    // One draw first, so the copy is taken in mid-stream and has to carry the current state, not
    // just the seed.
    a.next();
    SplitMix64 b = a;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.next(), b.next());
}

TEST(SplitMix64, UnitStaysBelowOneAtTheLargestOutput)
{
    // The largest possible draw: all 53 kept bits set.
    const double largest = static_cast<double>(~0ULL >> 11) * 0x1.0p-53;
    EXPECT_LT(largest, 1.0);
    SplitMix64 rng(7);
    for (int i = 0; i < 100000; ++i) {
        const double u = rng.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(SplitMix64, UniformBounds)
{
    SplitMix64 rng(1);
    EXPECT_EQ(rng.uniform(3.5, 3.5), 3.5);
    for (int i = 0; i < 1000; ++i) {
        const double up = rng.uniform(-14, 14);
        ASSERT_GE(up, -14.0);
        ASSERT_LT(up, 14.0);
        // With the bounds reversed the draw runs downwards from 5, so here 5 is the included end
        // and 2 the excluded one.
        const double down = rng.uniform(5, 2);
        ASSERT_GT(down, 2.0);
        ASSERT_LE(down, 5.0);
    }
    // The same expression as a + u × (b − a) drawn from a copy.
    SplitMix64 a(99), b(99);
    const double u = b.unit();
    // Exact equality holds only while both sides round the same way, so rearranging the formula
    // could break it.
    EXPECT_EQ(a.uniform(-80, 1550), -80 + u * (1550 - -80));
}

TEST(FastTrig, PublishedValues)
{
    EXPECT_EQ(FastTrig::sin(0.0), 0.0);
    // Not quite 1: the approximation is off by about 5.6e-8 here, just inside the 6e-8 allowed in
    // the sweep below.
    EXPECT_EQ(FastTrig::sin(std::numbers::pi / 2), 0.9999999437410511);
    EXPECT_EQ(FastTrig::cos(0.0), FastTrig::sin(1.5707963267948966));
}

TEST(FastTrig, CloseToTheLibrarySineOverAWideRange)
{
    double worst = 0;
    // Coarse, uneven steps reach far from zero, where reducing the angle loses precision; the
    // second loop looks closely at a few turns around zero.
    for (double x = -1e6; x <= 1e6; x += 997.3137)
        worst = std::max(worst, std::fabs(FastTrig::sin(x) - std::sin(x)));
    for (double x = -20; x <= 20; x += 0.001)
        worst = std::max(worst, std::fabs(FastTrig::sin(x) - std::sin(x)));
    EXPECT_LT(worst, 6e-8);
    // Halves round away from zero on both sides: odd symmetry holds exactly.
    for (double x : { 3.14159, 9.42477796076938, 1e5 + 0.25, 123.456 })
        EXPECT_EQ(FastTrig::sin(-x), -FastTrig::sin(x)) << x;
}

TEST(FastTrig, HugeAndNonFiniteInputsDoNotTrap)
{
    // The value itself is left open for such an input, but it may not be infinite, and the call
    // has to return.
    EXPECT_TRUE(std::isfinite(FastTrig::sin(1e300)) || std::isnan(FastTrig::sin(1e300)));
    EXPECT_TRUE(std::isnan(FastTrig::sin(std::nan(""))));
}

TEST(Wind, BlizzardBlowsLeftOnlyForANegativeDirection)
{
    for (double t = 0; t < 400; t += 0.37) {
        const auto right = Wind::blizzardGust(0, t);
        const auto left = Wind::blizzardGust(-1, t);
        ASSERT_GE(right.surge, 0.0);
        ASSERT_LE(right.surge, 1.0);
        ASSERT_GE(right.wind, 110.0);
        ASSERT_LE(right.wind, 320.0);
        // The gust to the left is the exact mirror of the one to the right at the same time, so
        // one formula serves both.
        ASSERT_EQ(left.wind, -right.wind);
    }
}

TEST(Wind, SteadyStaysInItsBand)
{
    for (double t = 0; t < 2000; t += 0.11) {
        ASSERT_LE(std::fabs(Wind::steady(0, t, 1)), 22.0);
        // The third argument scales the band: 22 * 1.3 = 28.6. The small extra allows for rounding
        // at the limit.
        ASSERT_LE(std::fabs(Wind::steady(0, t, 1.3)), 28.6 + 1e-9);
        ASSERT_LE(std::fabs(Wind::steady(1, t, 1) - 90), 49.0);
    }
}

TEST(Wind, BreezeAndEddyFollowTheirFormulas)
{
    for (double t = 0; t < 30; t += 1.7) {
        // The point moves with time, so the sweep varies all three inputs at once.
        const double x = 100 + 13 * t, y = 400 - 7 * t;
        const double b = Wind::breeze(x, y, t);
        ASSERT_LE(std::fabs(b), 14.0);
        ASSERT_NEAR(b, 14 * std::sin(1.7 * std::cos(0.006 * y - 0.3 * t) + 0.45 * t + 0.0047 * x), 1e-5);
        const auto e = Wind::eddy(x, y, t);
        // An eddy gives only a direction, so its length has to be 1 wherever it is sampled.
        ASSERT_NEAR(e.x * e.x + e.y * e.y, 1.0, 1e-6);
    }
}
