#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kelvara::QuickPresets {

// Named choices for the snow's strength and the wind, offered instead of sliders. A preset shows as
// selected when the live settings match it within 0.015 (inclusive).

enum class SnowLevel { light, snow, heavy, blizzard };
enum class Wind { calm, gentle, strongLeft, strongRight };

inline constexpr std::array<SnowLevel, 4> allSnowLevels { SnowLevel::light, SnowLevel::snow, SnowLevel::heavy,
    SnowLevel::blizzard };
inline constexpr std::array<Wind, 4> allWinds { Wind::calm, Wind::gentle, Wind::strongLeft,
    Wind::strongRight };

struct SnowSettings {
    double amount = 1.0;
    bool heavySnow = false;
    bool blizzard = false;
};

std::string_view rawValue(SnowLevel level);
std::string_view rawValue(Wind wind);

// Callers write a level's settings in the order amount, heavySnow, blizzard.
SnowSettings settings(SnowLevel level);
// The wind setting runs from -1 to 1; negative blows to the left.
double windValue(Wind wind);

std::optional<SnowLevel> currentLevel(bool heavySnow, bool blizzard, double amount);
std::optional<Wind> currentWind(double wind);

} // namespace kelvara::QuickPresets
