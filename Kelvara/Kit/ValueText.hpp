#pragma once
// The value texts of sliders and the strength setting of each effect.

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/State/SettingsKeys.hpp"

#include <QString>

namespace kelvara::app {

// A whole percentage, halves away from zero: 0.125 gives "13%".
QString percentText(double value);
// "Calm" below 0.05 either way; else an arrow for the direction and the percentage: -0.8 gives "← 80%".
QString windText(double value);

// Text from the model's own strings (raw values, titles), which are UTF-8.
QString modelText(std::string_view text);
// The effect's name as the user sees it ("Autumn" for the leaves).
QString effectTitle(WeatherEffect effect);

// The setting that holds an effect's strength and its slider's range (the setting's own clamp).
struct StrengthSetting {
    SettingKey key;
    double low;
    double high;
};
StrengthSetting strengthSetting(WeatherEffect effect);

} // namespace kelvara::app
