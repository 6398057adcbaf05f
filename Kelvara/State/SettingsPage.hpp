#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kelvara::app {

// The settings window's pages, in sidebar order. The raw value of each page is its name.
enum class SettingsPage {
    general,
    snow,
    fireworks,
    rain,
    sakura,
    leaves,
    fireflies,
    starfall,
    aurora,
    snowPlay,
    wallpaper
};

inline constexpr std::array<SettingsPage, 11> allSettingsPages { SettingsPage::general, SettingsPage::snow,
    SettingsPage::fireworks, SettingsPage::rain, SettingsPage::sakura, SettingsPage::leaves,
    SettingsPage::fireflies, SettingsPage::starfall, SettingsPage::aurora, SettingsPage::snowPlay,
    SettingsPage::wallpaper };

std::string_view rawValue(SettingsPage page);
std::optional<SettingsPage> settingsPageFromRawValue(std::string_view text);

} // namespace kelvara::app
