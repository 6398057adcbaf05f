/*
 * Maps named snow and wind choices to setting values and back. One direction looks up the numbers
 * for a choice; the other takes live numbers and finds the choice they match, or nothing when they
 * lie between presets.
 */
#include "Engine/Rules/QuickPresets.hpp"

#include <cmath>

namespace kelvara::QuickPresets {

namespace {
constexpr double tolerance = 0.015;

bool near(double value, double preset)
{
    // 0.36 matches the preset 0.35, while 0.37 does not.
    return std::fabs(value - preset) <= tolerance;
}
} // namespace

std::string_view rawValue(SnowLevel level)
{
    switch (level) {
    case SnowLevel::light:
        return "light";
    case SnowLevel::snow:
        return "snow";
    case SnowLevel::heavy:
        return "heavy";
    case SnowLevel::blizzard:
        return "blizzard";
    }
    // Reached only when the argument holds a value outside the enumerators.
    return "snow";
}

std::string_view rawValue(Wind wind)
{
    switch (wind) {
    case Wind::calm:
        return "calm";
    case Wind::gentle:
        return "gentle";
    case Wind::strongLeft:
        return "strongLeft";
    case Wind::strongRight:
        return "strongRight";
    }
    return "gentle";
}

SnowSettings settings(SnowLevel level)
{
    // The last three levels share the amount 1.0, so only the flags tell them apart.
    switch (level) {
    case SnowLevel::light:
        return { 0.35, false, false };
    case SnowLevel::snow:
        return { 1.0, false, false };
    case SnowLevel::heavy:
        return { 1.0, true, false };
    case SnowLevel::blizzard:
        return { 1.0, true, true };
    }
    return {};
}

double windValue(Wind wind)
{
    switch (wind) {
    case Wind::calm:
        return 0.0;
    case Wind::gentle:
        return 0.12;
    case Wind::strongLeft:
        return -0.8;
    case Wind::strongRight:
        return 0.8;
    }
    return 0.12;
}

std::optional<SnowLevel> currentLevel(bool heavySnow, bool blizzard, double amount)
{
    // A blizzard sets heavySnow too, so it must be tested first; with either flag set the amount
    // is ignored.
    if (blizzard)
        return SnowLevel::blizzard;
    if (heavySnow)
        return SnowLevel::heavy;
    if (near(amount, 0.35))
        return SnowLevel::light;
    if (near(amount, 1.0))
        return SnowLevel::snow;
    return std::nullopt;
}

std::optional<Wind> currentWind(double wind)
{
    for (Wind preset : allWinds) {
        // The presets lie further apart than two tolerances, so at most one matches: 0.13 gives
        // gentle, 0.5 gives none.
        if (near(wind, windValue(preset)))
            return preset;
    }
    return std::nullopt;
}

} // namespace kelvara::QuickPresets
