/*
 * Checks the mapping between quick presets and the raw settings they stand for, in both
 * directions. settings and windValue turn a preset into values, while currentLevel and currentWind
 * recognise a preset from values, or return nothing when the values lie between presets.
 */
#include "Engine/Rules/QuickPresets.hpp"

#include <gtest/gtest.h>

namespace QuickPresets = kelvara::QuickPresets;
using QuickPresets::SnowLevel;
using QuickPresets::Wind;

TEST(QuickPresets, LevelTable)
{
    struct Row {
        SnowLevel level;
        double amount;
        bool heavy;
        bool blizzard;
        const char* name;
    };
    // The snow, heavy and blizzard levels share the amount 1.0, so only the two switches tell them
    // apart. Blizzard sets heavySnow too, which means recognition has to look at the blizzard
    // switch first.
    const Row rows[] = { { SnowLevel::light, 0.35, false, false, "light" },
        { SnowLevel::snow, 1.0, false, false, "snow" }, { SnowLevel::heavy, 1.0, true, false, "heavy" },
        { SnowLevel::blizzard, 1.0, true, true, "blizzard" } };
    for (const Row& row : rows) {
        const auto values = QuickPresets::settings(row.level);
        EXPECT_DOUBLE_EQ(values.amount, row.amount);
        EXPECT_EQ(values.heavySnow, row.heavy);
        EXPECT_EQ(values.blizzard, row.blizzard);
        EXPECT_EQ(QuickPresets::rawValue(row.level), row.name);
    }
}

TEST(QuickPresets, EveryPresetIsRecognisedAfterItIsApplied)
{
    // Looping over the full lists means a preset added there is tested too. It fails if its values
    // are also claimed by another preset.
    for (SnowLevel level : QuickPresets::allSnowLevels) {
        const auto values = QuickPresets::settings(level);
        EXPECT_EQ(QuickPresets::currentLevel(values.heavySnow, values.blizzard, values.amount), level);
    }
    for (Wind wind : QuickPresets::allWinds)
        EXPECT_EQ(QuickPresets::currentWind(QuickPresets::windValue(wind)), wind);
}

TEST(QuickPresets, SwitchesWinOverTheAmount)
{
    // An amount of 0.5 matches no preset, and 0.35 alone would read as light; a set switch decides
    // before the amount is looked at.
    EXPECT_EQ(QuickPresets::currentLevel(false, true, 0.5), SnowLevel::blizzard);
    EXPECT_EQ(QuickPresets::currentLevel(true, false, 0.35), SnowLevel::heavy);
}

TEST(QuickPresets, AmountMatchesWithinTolerance)
{
    struct Case {
        double amount;
        std::optional<SnowLevel> expected;
    };
    // 0.36 is 0.01 away from light's 0.35 and matches, 0.37 is 0.02 away and doesn't. The same
    // distances apply below 1.0.
    const Case cases[] = { { 0.5, std::nullopt }, { 0.36, SnowLevel::light }, { 0.37, std::nullopt },
        { 0.99, SnowLevel::snow }, { 0.98, std::nullopt }, { 0.34, SnowLevel::light } };
    for (const Case& c : cases)
        EXPECT_EQ(QuickPresets::currentLevel(false, false, c.amount), c.expected) << c.amount;
}

TEST(QuickPresets, WindMatchesWithinTolerance)
{
    struct Case {
        double wind;
        std::optional<Wind> expected;
    };
    // The sign matters: -0.81 is strongLeft, but -0.12 matches nothing because gentle has no
    // mirrored preset.
    const Case cases[] = { { 0.11, Wind::gentle }, { 0.13, Wind::gentle }, { 0.1, std::nullopt },
        { -0.81, Wind::strongLeft }, { 0.014, Wind::calm }, { 0.016, std::nullopt },
        { 0.8, Wind::strongRight }, { -0.12, std::nullopt } };
    for (const Case& c : cases)
        EXPECT_EQ(QuickPresets::currentWind(c.wind), c.expected) << c.wind;
}
