/*
 * Checks how weather effects and the snow-over-windows setting are turned into stored values and
 * back. Effects convert by exact text, and readStoredEffect adds a fallback to snow for text that
 * is unknown or names an effect not offered. The window setting is stored as a number and has a
 * fallback of its own, light.
 */
#include "Engine/Rules/WeatherEffect.hpp"
#include "Engine/World/SnowOverWindows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using kelvara::WeatherEffect;

TEST(WeatherEffect, RawValuesRoundTripInDeclarationOrder)
{
    const char* names[]
        = { "snow", "fireworks", "rain", "sakura", "leaves", "fireflies", "starfall", "aurora" };
    // Stops the test on a size mismatch, because the loop uses the same index for names, which has
    // eight elements.
    ASSERT_EQ(kelvara::allWeatherEffects.size(), 8u);
    for (std::size_t i = 0; i < kelvara::allWeatherEffects.size(); ++i) {
        EXPECT_EQ(kelvara::rawValue(kelvara::allWeatherEffects[i]), names[i]);
        EXPECT_EQ(kelvara::weatherEffectFromRawValue(names[i]), kelvara::allWeatherEffects[i]);
    }
}

TEST(WeatherEffect, ConversionIsExactAndCaseSensitive)
{
    // No trimming, case folding or prefix matching: "snow " and "leave" fail just like the empty
    // text.
    for (const char* text : { "", "Snow", "snow ", " snow", "leave", "AURORA", "fire works" })
        EXPECT_FALSE(kelvara::weatherEffectFromRawValue(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(kelvara::weatherEffectFromRawValue("leaves"), WeatherEffect::leaves);
}

TEST(WeatherEffect, OfferedListLeavesOutFirefliesAndStarfall)
{
    // Same order as the full list with two effects taken out, so aurora moves up from eighth to
    // sixth place.
    const std::array expected { WeatherEffect::snow, WeatherEffect::fireworks, WeatherEffect::rain,
        WeatherEffect::sakura, WeatherEffect::leaves, WeatherEffect::aurora };
    EXPECT_EQ(kelvara::offeredEffects, expected);
    EXPECT_FALSE(kelvara::isOffered(WeatherEffect::fireflies));
    EXPECT_FALSE(kelvara::isOffered(WeatherEffect::starfall));
}

TEST(WeatherEffect, StoredChoiceOutsideTheOfferedListReadsAsSnow)
{
    struct Case {
        std::string stored;
        WeatherEffect expected;
    };
    // "fireflies" and "starfall" are valid raw values and would convert, but they read as snow
    // because they are not offered.
    const Case cases[] = { { "", WeatherEffect::snow }, { "Rain", WeatherEffect::snow },
        { "rain ", WeatherEffect::snow }, { "fireflies", WeatherEffect::snow },
        { "starfall", WeatherEffect::snow }, { "aurora", WeatherEffect::aurora },
        { "leaves", WeatherEffect::leaves }, { "fireworks", WeatherEffect::fireworks },
        { "sakura", WeatherEffect::sakura }, { "rain", WeatherEffect::rain } };
    for (const Case& c : cases)
        EXPECT_EQ(kelvara::readStoredEffect(c.stored), c.expected) << c.stored;
}

TEST(SnowOverWindows, StoredNumbersOtherThanZeroAndTwoReadAsLight)
{
    using kelvara::SnowOverWindows;
    EXPECT_EQ(kelvara::snowOverWindowsFromStored(0), SnowOverWindows::none);
    EXPECT_EQ(kelvara::snowOverWindowsFromStored(2), SnowOverWindows::full);
    // Numbers outside the known range, negative ones included, are accepted and don't fail.
    for (std::int64_t other : { 1, 3, -1, 1000 })
        EXPECT_EQ(kelvara::snowOverWindowsFromStored(other), SnowOverWindows::light);
    // Guards the pair of functions together: if the stored number of one value changed on one side
    // only, an old choice would come back as another.
    for (auto value : { SnowOverWindows::none, SnowOverWindows::light, SnowOverWindows::full })
        EXPECT_EQ(kelvara::snowOverWindowsFromStored(kelvara::storedValue(value)), value);
}
