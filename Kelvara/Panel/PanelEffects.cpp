/*
 * Holds one table of panel texts, symbols and settings with a row for each weather, and looks rows
 * up by the effect's numeric value. The widgets of the panel read the same row, so a name changed
 * here changes in all of them.
 */
#include "Kelvara/Panel/PanelEffects.hpp"

#include <array>

namespace kelvara::app {

namespace {

using K = SettingKey;

// Rows are matched to effects by position alone, so their order must be that of the WeatherEffect
// values. A trailing `{}` leaves the command's title empty, which means no button.
std::array<PanelEffectFacts, allWeatherEffects.size()> makeFacts()
{
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    return { {
        { s("Snowing"), s("Snow"), s("snowflake"), s("Amount"), s("snowflake"), K::amount, WindRow::shown,
            {} },
        { s("Fireworks"), s("Fireworks"), s("sparkles"), s("Shells"), s("sparkle"), K::fireworksAmount,
            WindRow::hidden,
            { s("Launch a firework"), s("arrow.up.circle.fill"), &AppActions::launchFirework } },
        { s("Raining"), s("Rain"), s("cloud.rain"), s("Rain"), s("cloud.rain"), K::rainAmount, WindRow::shown,
            {} },
        { s("Sakura"), s("Sakura"), s("camera.macro"), s("Petals"), s("camera.macro"), K::sakuraAmount,
            WindRow::shown, {} },
        { s("Autumn leaves"), s("Autumn"), s("leaf"), s("Leaves"), s("leaf"), K::leavesAmount, WindRow::shown,
            {} },
        { s("Fireflies"), s("Fireflies"), s("sparkle"), s("Fireflies"), s("sparkle"), K::firefliesAmount,
            WindRow::hidden, {} },
        { s("Starfall"), s("Starfall"), s("moon.stars"), s("Meteors"), s("moon.stars"), K::starfallAmount,
            WindRow::hidden, { s("Meteor shower"), s("moon.stars.fill"), &AppActions::meteorShower } },
        { s("Northern lights"), s("Aurora"), s("moon.haze"), s("Brightness"), s("sun.max"),
            K::auroraBrightness, WindRow::withAuroraSnow,
            { s("Surge"), s("bolt.fill"), &AppActions::auroraSurge } },
    } };
}

} // namespace

const PanelEffectFacts& panelFacts(WeatherEffect effect)
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // at() throws for a value outside the table; value 2 gives the third row, "Raining".
    static const auto facts = makeFacts();
    return facts.at(static_cast<std::size_t>(effect));
}

} // namespace kelvara::app
