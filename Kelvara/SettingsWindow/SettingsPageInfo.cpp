/*
 * Joins pages and effects, two separate enums, through their raw values: an effect and its page
 * share one, so each conversion goes by way of it. Titles build on that link, while symbols and
 * tints come from plain switches over the page.
 */
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ValueText.hpp"

namespace kelvara::app {

// A raw value that names no effect gives nullopt, which is how callers tell effect pages from the
// rest.
std::optional<WeatherEffect> pageEffect(SettingsPage page)
{
    return weatherEffectFromRawValue(rawValue(page));
}

SettingsPage pageForEffect(WeatherEffect effect)
{
    // An effect whose raw value matches no page lands on General instead of failing, so a new
    // effect needs a page with the same raw value.
    return settingsPageFromRawValue(rawValue(effect)).value_or(SettingsPage::general);
}

QString pageTitle(SettingsPage page)
{
    // Effect pages take the effect's own title, so the switch below only names the pages without
    // one. A page in neither group shows its raw value through modelText.
    if (const std::optional<WeatherEffect> effect = pageEffect(page))
        return effectTitle(*effect);
    switch (page) {
    case SettingsPage::general:
        return QStringLiteral("General");
    case SettingsPage::snowPlay:
        return QStringLiteral("Snow Play");
    case SettingsPage::wallpaper:
        return QStringLiteral("Wallpaper");
    default:
        return modelText(rawValue(page));
    }
}

QString settingsWindowTitle(SettingsPage page)
{
    return pageTitle(page) + QStringLiteral(" \u2014 Kelvara");
}

QString pageSymbol(SettingsPage page)
{
    switch (page) {
    case SettingsPage::general:
        return QStringLiteral("gearshape");
    case SettingsPage::snow:
        return QStringLiteral("snowflake");
    case SettingsPage::fireworks:
        return QStringLiteral("sparkles");
    case SettingsPage::rain:
        return QStringLiteral("cloud.rain");
    case SettingsPage::sakura:
        return QStringLiteral("camera.macro");
    case SettingsPage::leaves:
        return QStringLiteral("leaf");
    case SettingsPage::fireflies:
        return QStringLiteral("sparkle");
    case SettingsPage::starfall:
        return QStringLiteral("moon.stars");
    case SettingsPage::aurora:
        return QStringLiteral("moon.haze");
    case SettingsPage::snowPlay:
        return QStringLiteral("hand.raised");
    case SettingsPage::wallpaper:
        return QStringLiteral("photo.on.rectangle");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a page
    // added without a symbol. This return serves values the switch does not list.
    return QStringLiteral("circle");
}

QColor pageTint(SettingsPage page)
{
    switch (page) {
    case SettingsPage::general:
        return namedColour(NamedColour::gray);
    case SettingsPage::snow:
        return namedColour(NamedColour::blue);
    case SettingsPage::fireworks:
        return namedColour(NamedColour::purple);
    case SettingsPage::rain:
        return namedColour(NamedColour::indigo);
    case SettingsPage::sakura:
        return namedColour(NamedColour::pink);
    case SettingsPage::leaves:
        return namedColour(NamedColour::orange);
    case SettingsPage::fireflies:
        return namedColour(NamedColour::green);
    case SettingsPage::starfall:
        return namedColour(NamedColour::starfall);
    case SettingsPage::aurora:
        return namedColour(NamedColour::teal);
    case SettingsPage::snowPlay:
        return namedColour(NamedColour::cyan);
    case SettingsPage::wallpaper:
        return namedColour(NamedColour::mint);
    }
    return namedColour(NamedColour::gray);
}

} // namespace kelvara::app
