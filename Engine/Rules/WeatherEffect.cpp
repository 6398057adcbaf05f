/*
 * Converts weather effects to their stored and shown names, and reads stored text back. Reading
 * goes through the raw values first and then the offered list, so a stored choice must pass both
 * to be kept.
 */
#include "Engine/Rules/WeatherEffect.hpp"

#include <algorithm>

namespace kelvara {

std::string_view rawValue(WeatherEffect effect)
{
    switch (effect) {
    case WeatherEffect::snow:
        return "snow";
    case WeatherEffect::fireworks:
        return "fireworks";
    case WeatherEffect::rain:
        return "rain";
    case WeatherEffect::sakura:
        return "sakura";
    case WeatherEffect::leaves:
        return "leaves";
    case WeatherEffect::fireflies:
        return "fireflies";
    case WeatherEffect::starfall:
        return "starfall";
    case WeatherEffect::aurora:
        return "aurora";
    }
    // Covers a value outside the enumerators; the cases above handle each named one.
    return "snow";
}

std::string_view displayTitle(WeatherEffect effect)
{
    switch (effect) {
    case WeatherEffect::snow:
        return "Snow";
    case WeatherEffect::fireworks:
        return "Fireworks";
    case WeatherEffect::rain:
        return "Rain";
    case WeatherEffect::sakura:
        return "Sakura";
    case WeatherEffect::leaves:
        // The shown title differs from the raw value "leaves" here, so titles must not be used for
        // storing or matching.
        return "Autumn";
    case WeatherEffect::fireflies:
        return "Fireflies";
    case WeatherEffect::starfall:
        return "Starfall";
    case WeatherEffect::aurora:
        return "Aurora";
    }
    return "Snow";
}

std::optional<WeatherEffect> weatherEffectFromRawValue(std::string_view text)
{
    for (WeatherEffect effect : allWeatherEffects) {
        // Comparing with rawValue keeps both directions on one set of names.
        if (rawValue(effect) == text)
            return effect;
    }
    return std::nullopt;
}

bool isOffered(WeatherEffect effect)
{
    return std::find(offeredEffects.begin(), offeredEffects.end(), effect) != offeredEffects.end();
}

WeatherEffect readStoredEffect(std::string_view stored)
{
    const std::optional<WeatherEffect> effect = weatherEffectFromRawValue(stored);
    // The empty result is ruled out before it is read. "fireflies" is a known name but not
    // offered, so it reads as snow, as does "Snow" with its capital.
    if (!effect || !isOffered(*effect))
        return WeatherEffect::snow;
    return *effect;
}

} // namespace kelvara
