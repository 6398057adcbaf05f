/*
 * Pins previewHash to fixed values, checks its range and repeatability, and checks wrapValue,
 * whose result stays in [0, m) for negative input too.
 */
#include "Kelvara/Previews/PreviewHash.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara::app::testing {

TEST(PreviewHash, MatchesValuesWorkedFromItsFormula)
{
    // Worked by hand from the formula: key = (i·73856093 xor k·19349663) + 40503 in wrapping 64-bit
    // arithmetic, MurmurHash3's fmix64 (multipliers 0xff51afd7ed558ccd and 0xc4ceb9fe1a85ec53), then (z mod
    // 10^6) / 10^6. Negative and huge indices included.
    struct Case {
        std::int64_t index;
        int salt;
        double expected;
    };
    for (const Case& c : { Case { 0, 0, 0.978079 }, Case { 1, 0, 0.826911 }, Case { 7, 3, 0.489479 },
             Case { -1, 2, 0.478273 }, Case { -5, 6, 0.43693 },
             Case { std::int64_t { 1 } << 40, 1, 0.279423 }, Case { 123456789, 4, 0.555507 } })
        EXPECT_NEAR(previewHash(c.index, c.salt), c.expected, 1e-12) << c.index << ", " << c.salt;
}

TEST(PreviewHash, StaysInTheUnitRangeAndIsRepeatable)
{
    // Negative indices are swept as well as positive ones; one is excluded because the largest
    // value is 999999 / 10^6.
    for (std::int64_t i = -300; i < 300; ++i) {
        for (int k = 0; k <= 6; ++k) {
            const double h = previewHash(i, k);
            ASSERT_GE(h, 0.0);
            ASSERT_LT(h, 1.0);
            ASSERT_EQ(h, previewHash(i, k));
        }
    }
}

TEST(WrapValue, LandsInTheHalfOpenRange)
{
    struct Case {
        double v;
        double m;
        double expected;
    };
    // -1 mod 3 is 2, where std::fmod would give -1. Adding 7 to -1e-17 rounds to exactly 7 in
    // double, so a wrap that stops there would return m itself and fail the strict bound below.
    for (const Case& c : { Case { 5, 3, 2 }, Case { -1, 3, 2 }, Case { -3, 3, 0 }, Case { 0, 7, 0 },
             Case { 7.1, 7, 0.1 }, Case { -1e-17, 7, 0 } }) {
        const double wrapped = wrapValue(c.v, c.m);
        EXPECT_NEAR(wrapped, c.expected, 1e-9) << c.v << " mod " << c.m;
        EXPECT_LT(wrapped, c.m);
        EXPECT_GE(wrapped, 0.0);
    }
}

} // namespace kelvara::app::testing
