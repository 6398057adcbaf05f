/*
 * Converts settings pages to their text names and back; the way back searches the pages through
 * rawValue, so each name is spelled in one place.
 */
#include "Kelvara/State/SettingsPage.hpp"

namespace kelvara::app {

std::string_view rawValue(SettingsPage page)
{
    switch (page) {
    case SettingsPage::general:
        return "general";
    case SettingsPage::snow:
        return "snow";
    case SettingsPage::fireworks:
        return "fireworks";
    case SettingsPage::rain:
        return "rain";
    case SettingsPage::sakura:
        return "sakura";
    case SettingsPage::leaves:
        return "leaves";
    case SettingsPage::fireflies:
        return "fireflies";
    case SettingsPage::starfall:
        return "starfall";
    case SettingsPage::aurora:
        return "aurora";
    case SettingsPage::snowPlay:
        return "snowPlay";
    case SettingsPage::wallpaper:
        return "wallpaper";
    }
    return "general";
}

// The match is exact, case included. Unknown text gives nothing, not the general page, so the
// caller chooses the fallback.
std::optional<SettingsPage> settingsPageFromRawValue(std::string_view text)
{
    for (SettingsPage page : allSettingsPages) {
        if (rawValue(page) == text)
            return page;
    }
    return std::nullopt;
}

} // namespace kelvara::app
