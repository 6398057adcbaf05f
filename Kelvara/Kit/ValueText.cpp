/*
 * Turns the numbers behind sliders into short texts and pairs an effect with the setting that
 * holds its strength. Both number texts go through one rounding helper, so they round alike, and
 * the model's UTF-8 strings reach Qt through one conversion.
 */
#include "Kelvara/Kit/ValueText.hpp"

#include <cmath>

namespace kelvara::app {

namespace {

QString wholePercent(double value)
{
    // The cast to long long below is undefined for NaN and infinities, so they count as 0 and show
    // as "0%".
    if (!std::isfinite(value))
        value = 0;
    return QString::number(static_cast<long long>(std::round(value * 100))) + QLatin1Char('%');
}

} // namespace

QString modelText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString effectTitle(WeatherEffect effect)
{
    return modelText(displayTitle(effect));
}

QString percentText(double value)
{
    return wholePercent(value);
}

QString windText(double value)
{
    // The limit applies to the value before rounding: 0.049 is calm, though it would round to 5%,
    // and 0.05 gives "→ 5%".
    if (!std::isfinite(value) || std::abs(value) < 0.05)
        return QStringLiteral("Calm");
    const QString arrow = value < 0 ? QStringLiteral("←") : QStringLiteral("→");
    return arrow + QLatin1Char(' ') + wholePercent(std::abs(value));
}

StrengthSetting strengthSetting(WeatherEffect effect)
{
    switch (effect) {
    case WeatherEffect::snow:
        return { SettingKey::amount, 0.1, 1 };
    case WeatherEffect::fireworks:
        return { SettingKey::fireworksAmount, 0.1, 1 };
    case WeatherEffect::rain:
        return { SettingKey::rainAmount, 0.1, 1 };
    case WeatherEffect::sakura:
        return { SettingKey::sakuraAmount, 0.1, 1 };
    case WeatherEffect::leaves:
        return { SettingKey::leavesAmount, 0.1, 1 };
    case WeatherEffect::fireflies:
        return { SettingKey::firefliesAmount, 0.1, 1 };
    case WeatherEffect::starfall:
        return { SettingKey::starfallAmount, 0.1, 1 };
    case WeatherEffect::aurora:
        return { SettingKey::auroraBrightness, 0.3, 1 };
    }
    // Reached only by a value that no case names; it gets the snow setting.
    return { SettingKey::amount, 0.1, 1 };
}

} // namespace kelvara::app
