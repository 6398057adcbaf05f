#pragma once
// The form of each settings page. Each page opens with its banner (Snow Play has its stage instead)
// and, but for Wallpaper, ends with "Restore Defaults"; General, Snow and the effect pages fill the rows
// between.

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/State/SettingsPage.hpp"

#include <QString>

class QWidget;

namespace kelvara::app {

class Settings;
class SettingsView;

QWidget* buildSettingsPage(SettingsPage page, SettingsView& view);

// The one-line description under an effect page's banner title.
QString effectBannerSubtitle(WeatherEffect effect);
// The General banner's line: what falls now, or "Off".
QString generalBannerSubtitle(const Settings& settings);
// The Wallpaper banner's line for the effect shown there; `hasPaintings`: the page offers paintings for it.
QString wallpaperBannerSubtitle(const Settings& settings, WeatherEffect effect, bool hasPaintings);

} // namespace kelvara::app
