#pragma once
// What each settings page shows of itself: its title, symbol and tint, and the effect behind an
// effect page.

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/State/SettingsPage.hpp"

#include <QColor>
#include <QString>

#include <optional>

namespace kelvara::app {

QString pageTitle(SettingsPage page);
// The settings window's title on the page: "<page> — Kelvara", so that a task bar names the program.
QString settingsWindowTitle(SettingsPage page);
QString pageSymbol(SettingsPage page);
QColor pageTint(SettingsPage page);

// The effect of an effect page; none for General, Snow Play and Wallpaper.
std::optional<WeatherEffect> pageEffect(SettingsPage page);
// The page of an effect.
SettingsPage pageForEffect(WeatherEffect effect);

} // namespace kelvara::app
