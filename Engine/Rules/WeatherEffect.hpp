#pragma once

#include "Engine/Core/EnumTable.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kelvara {

// The weather that falls over the desktop. The raw value of each case is its name; the settings store it.
enum class WeatherEffect { snow, fireworks, rain, sakura, leaves, fireflies, starfall, aurora };

inline constexpr std::array allWeatherEffects { WeatherEffect::snow, WeatherEffect::fireworks,
    WeatherEffect::rain, WeatherEffect::sakura, WeatherEffect::leaves, WeatherEffect::fireflies,
    WeatherEffect::starfall, WeatherEffect::aurora };
static_assert(allWeatherEffects.size() == enumCount<WeatherEffect::aurora> && inEnumOrder(allWeatherEffects));

// What the effect pickers offer, in their order. Fireflies and starfall are complete but not offered.
inline constexpr std::array<WeatherEffect, 6> offeredEffects { WeatherEffect::snow, WeatherEffect::fireworks,
    WeatherEffect::rain, WeatherEffect::sakura, WeatherEffect::leaves, WeatherEffect::aurora };

std::string_view rawValue(WeatherEffect effect);
// The name shown to the user: the leaves are "Autumn".
std::string_view displayTitle(WeatherEffect effect);

// Exact, case-sensitive match against the raw values; any other text (the empty text too) gives nothing.
std::optional<WeatherEffect> weatherEffectFromRawValue(std::string_view text);

bool isOffered(WeatherEffect effect);

// A stored choice as the settings read it: unknown or not offered reads as snow.
WeatherEffect readStoredEffect(std::string_view stored);

} // namespace kelvara
