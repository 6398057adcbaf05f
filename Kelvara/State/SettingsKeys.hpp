#pragma once

#include "Engine/Core/EnumTable.hpp"
#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/State/SettingsPage.hpp"
#include "Platform/Defaults.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace kelvara::app {

// Every user setting, in the settings store's order. The key in the user defaults is the setting's name.
enum class SettingKey {
    isOn,
    amount,
    heavySnow,
    blizzard,
    speed,
    wind,
    pileHeight,
    piling,
    playWithSnow,
    hideOverFullScreen,
    snowOverWindows,
    behindWindows,
    keepWindowsClear,
    screensOff,
    selfBuildSnowmen,
    foxStays,
    santaVisits,
    santaAnyTime,
    bellsShow,
    santaName,
    keepWishes,
    cardFooter,
    visitorMinutes,
    snowmenBuilt,
    effect,
    fireworksAmount,
    fireworksShow,
    clickToLaunch,
    newYearShow,
    newYearShownYear,
    rainAmount,
    lightning,
    sakuraAmount,
    leavesAmount,
    firefliesAmount,
    starfallAmount,
    starfallStars,
    clickForMeteor,
    auroraBrightness,
    auroraSnow,
    auroraNightSky,
    snowWallpaper,
    leavesWallpaper,
    fireworksWallpaper,
    sakuraWallpaper,
    rainWallpaper,
    santaInDecember,
    fairyLights,
    hasOnboarded,
};

inline constexpr std::size_t settingCount = enumCount<SettingKey::hasOnboarded>;

// How a setting is held and stored. Every value of a kind is held as one alternative of DefaultsValue:
// flags as bool, numbers as double, integers (and snowOverWindows as 0, 1, 2) as int64, texts (and the
// effect's raw value, and picture ids) as string, lists as a string array.
enum class SettingKind { flag, number, integer, text, textList, effect, snowOverWindows, picture };

namespace SettingsKeys {

const std::array<SettingKey, settingCount>& allKeys();
const char* name(SettingKey key);
std::optional<SettingKey> keyNamed(std::string_view name);
SettingKind kind(SettingKey key);

// "blizzard" and "screensOff" are not registered; every other setting is.
bool isRegistered(SettingKey key);
// The registered default of this run; for the two unregistered keys, what a missing value reads as.
platform::DefaultsValue registeredDefault(SettingKey key, bool reduceMotion);
// The range of a number setting.
struct Range {
    double low;
    double high;
};
std::optional<Range> range(SettingKey key);

// A value of any kind brought into the setting's kind and rules: numbers clamped to their range (a
// non-finite one becomes the low end), integers to their allowed values, the effect to an offered one,
// a picture id to a catalogue picture of its weather (else the weather's default picture).
platform::DefaultsValue normalised(SettingKey key, const platform::DefaultsValue& value);
// The setting as read from the defaults with its read rule (a missing key reads as false, 0 or empty).
platform::DefaultsValue read(const platform::Defaults& defaults, SettingKey key);

// The weather a picture setting belongs to.
std::optional<WeatherEffect> pictureWeather(SettingKey key);
std::optional<SettingKey> pictureKey(WeatherEffect weather);
// The picture rule: the text stored under the key when it names a catalogue picture of that weather,
// else the weather's first picture, else the empty text.
std::string storedPicture(
    const platform::Defaults& defaults, const std::string& key, std::string_view weather);

// The keys a page's "Restore Defaults" resets, in order; none for the wallpaper page.
std::span<const SettingKey> restoreGroup(SettingsPage page);
bool isRestorable(SettingKey key);

// The one-time migration flag and the retired keys removed at every start.
inline constexpr const char* pileHeightMigrationKey = "pileHeightRangeV2";
inline constexpr std::array<const char*, 4> retiredKeys { "randomWeather", "randomWeatherNext",
    "effectPickedByRandom", "pausedUntil" };

} // namespace SettingsKeys

} // namespace kelvara::app
