/*
 * Turns a setting key into its stored name, kind, default and rules, taken from one table that is
 * built on first use and indexed by the enum's number. A read fetches the raw value by name, puts
 * a zero-like value in place of a missing one and passes it through normalised, which converts it
 * to the setting's kind and applies that kind's rule. Registered defaults take a separate path and
 * can depend on Reduce Motion and on the wallpaper catalogue. The page groups decide which keys a
 * page restores. Nothing here writes to the defaults.
 */
#include "Kelvara/State/SettingsKeys.hpp"

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Engine/World/SnowOverWindows.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace kelvara::app::SettingsKeys {

namespace {

using platform::DefaultsValue;
using K = SettingKey;

// range is filled for number settings only, and normalised relies on that when it dereferences it.
struct KeyEntry {
    SettingKey key;
    const char* name;
    SettingKind kind;
    DefaultsValue fallback; // the registered default with Reduce Motion off
    std::optional<Range> range;
};

// The rows must stand in the order of SettingKey, since entry finds a row by its position. Each
// fallback must already hold the alternative that belongs to its kind, because registeredDefault
// returns it without normalising it.
std::vector<KeyEntry> makeEntries()
{
    using S = SettingKind;
    const auto flag = [](K key, const char* name, bool value) {
        return KeyEntry { key, name, S::flag, value, {} };
    };
    // low must not exceed high, or std::clamp in normalised has undefined behaviour.
    const auto number = [](K key, const char* name, double value, double low, double high) {
        return KeyEntry { key, name, S::number, value, Range { low, high } };
    };
    const auto integer = [](K key, const char* name, std::int64_t value) {
        return KeyEntry { key, name, S::integer, value, {} };
    };
    // The empty fallback is never handed out: registeredDefault answers picture keys from the
    // catalogue before it looks in the table.
    const auto picture = [](K key, const char* name) {
        return KeyEntry { key, name, S::picture, std::string(), {} };
    };
    return {
        flag(K::isOn, "isOn", true),
        number(K::amount, "amount", 1.0, 0.1, 1.0),
        flag(K::heavySnow, "heavySnow", false),
        flag(K::blizzard, "blizzard", false),
        number(K::speed, "speed", 1.0, 0.5, 2.0),
        number(K::wind, "wind", 0.12, -1.0, 1.0),
        number(K::pileHeight, "pileHeight", 60.0, 6.0, 60.0),
        flag(K::piling, "piling", true),
        flag(K::playWithSnow, "playWithSnow", true),
        flag(K::hideOverFullScreen, "hideOverFullScreen", true),
        KeyEntry { K::snowOverWindows, "snowOverWindows", S::snowOverWindows, std::int64_t { 1 }, {} },
        flag(K::behindWindows, "behindWindows", false),
        flag(K::keepWindowsClear, "keepWindowsClear", false),
        KeyEntry { K::screensOff, "screensOff", S::textList, std::vector<std::string>(), {} },
        flag(K::selfBuildSnowmen, "selfBuildSnowmen", true),
        flag(K::foxStays, "foxStays", true),
        flag(K::santaVisits, "santaVisits", true),
        flag(K::santaAnyTime, "santaAnyTime", true),
        flag(K::bellsShow, "bellsShow", true),
        KeyEntry { K::santaName, "santaName", S::text, std::string(), {} },
        flag(K::keepWishes, "keepWishes", false),
        flag(K::cardFooter, "cardFooter", true),
        integer(K::visitorMinutes, "visitorMinutes", 5),
        integer(K::snowmenBuilt, "snowmenBuilt", 0),
        KeyEntry { K::effect, "effect", S::effect, std::string("snow"), {} },
        number(K::fireworksAmount, "fireworksAmount", 0.6, 0.1, 1.0),
        flag(K::fireworksShow, "fireworksShow", true),
        flag(K::clickToLaunch, "clickToLaunch", false),
        flag(K::newYearShow, "newYearShow", true),
        integer(K::newYearShownYear, "newYearShownYear", 0),
        number(K::rainAmount, "rainAmount", 0.7, 0.1, 1.0),
        flag(K::lightning, "lightning", true),
        number(K::sakuraAmount, "sakuraAmount", 0.7, 0.1, 1.0),
        number(K::leavesAmount, "leavesAmount", 0.7, 0.1, 1.0),
        number(K::firefliesAmount, "firefliesAmount", 0.7, 0.1, 1.0),
        number(K::starfallAmount, "starfallAmount", 0.7, 0.1, 1.0),
        flag(K::starfallStars, "starfallStars", true),
        flag(K::clickForMeteor, "clickForMeteor", false),
        number(K::auroraBrightness, "auroraBrightness", 0.8, 0.3, 1.0),
        flag(K::auroraSnow, "auroraSnow", true),
        flag(K::auroraNightSky, "auroraNightSky", true),
        picture(K::snowWallpaper, "snowWallpaper"),
        picture(K::leavesWallpaper, "leavesWallpaper"),
        picture(K::fireworksWallpaper, "fireworksWallpaper"),
        picture(K::sakuraWallpaper, "sakuraWallpaper"),
        picture(K::rainWallpaper, "rainWallpaper"),
        flag(K::santaInDecember, "santaInDecember", true),
        flag(K::fairyLights, "fairyLights", false),
        flag(K::hasOnboarded, "hasOnboarded", false),
    };
}

// The table lives until the program ends, so the returned reference stays valid. An index past the
// last row makes at throw std::out_of_range, while a row in the wrong place is noticed only by the
// assert, and so only in builds without NDEBUG.
const KeyEntry& entry(SettingKey key)
{
    static const std::vector<KeyEntry> entries = makeEntries();
    const KeyEntry& found = entries.at(static_cast<std::size_t>(key));
    assert(found.key == key && "the settings table follows the order of SettingKey");
    return found;
}

// A key may sit in several groups: wind is in the snow, rain, sakura and leaves groups, so
// restoring one of these pages resets the wind for the others too. The arrays have static storage,
// which keeps the spans from restoreGroup valid.
constexpr SettingKey generalGroup[] = { K::hideOverFullScreen, K::fairyLights, K::snowOverWindows,
    K::behindWindows, K::keepWindowsClear, K::screensOff };
constexpr SettingKey snowGroup[]
    = { K::amount, K::heavySnow, K::blizzard, K::speed, K::wind, K::piling, K::pileHeight };
constexpr SettingKey fireworksGroup[]
    = { K::fireworksShow, K::fireworksAmount, K::newYearShow, K::clickToLaunch };
constexpr SettingKey rainGroup[] = { K::rainAmount, K::wind, K::lightning };
constexpr SettingKey sakuraGroup[] = { K::sakuraAmount, K::wind };
constexpr SettingKey leavesGroup[] = { K::leavesAmount, K::wind };
constexpr SettingKey firefliesGroup[] = { K::firefliesAmount };
constexpr SettingKey starfallGroup[] = { K::starfallAmount, K::starfallStars, K::clickForMeteor };
constexpr SettingKey auroraGroup[] = { K::auroraBrightness, K::auroraNightSky, K::auroraSnow };
constexpr SettingKey snowPlayGroup[] = { K::playWithSnow, K::selfBuildSnowmen, K::foxStays, K::visitorMinutes,
    K::santaVisits, K::santaAnyTime, K::bellsShow, K::santaName, K::keepWishes, K::cardFooter };

// visitorMinutes accepts 0, 2, 5 and 10, and anything else becomes 5, so a stored 3 gives 5 and
// not the nearer 2. A negative snowmenBuilt becomes 0. Other values are clamped to the range of
// int: with a 32-bit int, 3000000000 becomes 2147483647.
std::int64_t integerRule(SettingKey key, std::int64_t value)
{
    if (key == K::visitorMinutes)
        return (value == 0 || value == 2 || value == 5 || value == 10) ? value : 5;
    if (key == K::snowmenBuilt && value < 0)
        return 0;
    // Held as int by the store.
    return std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// An id that is in the catalogue but belongs to another weather is refused as well, so a leaves
// picture stored for snow gives the first snow picture.
std::string pictureRule(const std::string& id, std::string_view weather)
{
    const PaintedWallpaper* entry = PaintedWallpapers::wallpaper(id);
    if (entry != nullptr && entry->effect == weather)
        return id;
    return PaintedWallpapers::firstID(weather).value_or(std::string());
}

// This is not the registered default: amount is registered as 1.0 but starts from 0.0 here, which
// normalised then raises to 0.1.
DefaultsValue missingValue(SettingKind kind)
{
    switch (kind) {
    case SettingKind::flag:
        return false;
    case SettingKind::number:
        return 0.0;
    case SettingKind::integer:
    case SettingKind::snowOverWindows:
        return std::int64_t { 0 };
    case SettingKind::textList:
        return std::vector<std::string>();
    case SettingKind::text:
    case SettingKind::effect:
    case SettingKind::picture:
        return std::string();
    }
    return false;
}

} // namespace

const std::array<SettingKey, settingCount>& allKeys()
{
    static const std::array<SettingKey, settingCount> keys = [] {
        // Casting the index works because the enumerators count up from 0 without gaps; an
        // explicit value on one of them would break it.
        std::array<SettingKey, settingCount> all {};
        for (std::size_t i = 0; i < settingCount; ++i)
            all[i] = static_cast<SettingKey>(i);
        return all;
    }();
    return keys;
}

const char* name(SettingKey key)
{
    return entry(key).name;
}

// Compares the whole text, case included, with one name after another, so "Wind" finds nothing.
std::optional<SettingKey> keyNamed(std::string_view text)
{
    for (SettingKey key : allKeys()) {
        if (text == name(key))
            return key;
    }
    return std::nullopt;
}

SettingKind kind(SettingKey key)
{
    return entry(key).kind;
}

// Written as exclusions, so a newly added key counts as registered unless it is named here.
bool isRegistered(SettingKey key)
{
    return key != K::blizzard && key != K::screensOff;
}

// Reduce Motion changes two defaults: amount goes from 1.0 to 0.35 and lightning from on to off.
// Both checks must come before the table lookup, whose fallbacks are the values without Reduce
// Motion.
DefaultsValue registeredDefault(SettingKey key, bool reduceMotion)
{
    if (key == K::amount && reduceMotion)
        return 0.35;
    if (key == K::lightning && reduceMotion)
        return false;
    if (const auto weather = pictureWeather(key))
        return PaintedWallpapers::firstID(rawValue(*weather)).value_or("");
    return entry(key).fallback;
}

std::optional<Range> range(SettingKey key)
{
    return entry(key).range;
}

// Converts first and applies the rule second, so a value stored as another type is judged by what
// it converts to. The key's kind, not the type of the value passed in, picks the branch.
DefaultsValue normalised(SettingKey key, const DefaultsValue& value)
{
    namespace Conversion = platform::DefaultsConversion;
    switch (kind(key)) {
    case SettingKind::flag:
        return Conversion::toBool(value);
    case SettingKind::number: {
        const double number = Conversion::toDouble(value);
        const Range limits = *entry(key).range;
        // std::clamp would let NaN through, since its comparisons with both limits are false.
        // Infinity goes to the low end as well: an infinite speed becomes 0.5, not 2.0.
        if (!std::isfinite(number))
            return limits.low;
        return std::clamp(number, limits.low, limits.high);
    }
    case SettingKind::integer:
        return integerRule(key, Conversion::toInteger(value));
    case SettingKind::snowOverWindows:
        // The trip through the enum and back leaves only a number that storedValue can produce.
        return storedValue(snowOverWindowsFromStored(Conversion::toInteger(value)));
    case SettingKind::text:
        return Conversion::toString(value).value_or(std::string());
    case SettingKind::textList: {
        // A value of another type is not converted here, it gives an empty list.
        if (const auto* list = std::get_if<std::vector<std::string>>(&value))
            return *list;
        return std::vector<std::string>();
    }
    case SettingKind::effect:
        // The stored text is read as an effect and written back as its raw value, so the result
        // names an effect whatever was stored.
        return std::string(rawValue(readStoredEffect(Conversion::toString(value).value_or(std::string()))));
    case SettingKind::picture:
        // The dereference needs pictureWeather to know each key of kind picture, so a new picture
        // row needs its own case there.
        return pictureRule(
            Conversion::toString(value).value_or(std::string()), rawValue(*pictureWeather(key)));
    }
    return value;
}

DefaultsValue read(const platform::Defaults& defaults, SettingKey key)
{
    return normalised(key, defaults.object(name(key)).value_or(missingValue(kind(key))));
}

// The inverse of pictureKey, so the two switches must change together. registeredDefault also
// takes an empty result as the sign that the key is no picture setting.
std::optional<WeatherEffect> pictureWeather(SettingKey key)
{
    switch (key) {
    case K::snowWallpaper:
        return WeatherEffect::snow;
    case K::leavesWallpaper:
        return WeatherEffect::leaves;
    case K::fireworksWallpaper:
        return WeatherEffect::fireworks;
    case K::sakuraWallpaper:
        return WeatherEffect::sakura;
    case K::rainWallpaper:
        return WeatherEffect::rain;
    default:
        return std::nullopt;
    }
}

std::optional<SettingKey> pictureKey(WeatherEffect weather)
{
    switch (weather) {
    case WeatherEffect::snow:
        return K::snowWallpaper;
    case WeatherEffect::leaves:
        return K::leavesWallpaper;
    case WeatherEffect::fireworks:
        return K::fireworksWallpaper;
    case WeatherEffect::sakura:
        return K::sakuraWallpaper;
    case WeatherEffect::rain:
        return K::rainWallpaper;
    default:
        return std::nullopt;
    }
}

// Takes the key as text, so the place it reads need not belong to a SettingKey. weather must be
// spelled as in the catalogue's effect field, or no picture matches.
std::string storedPicture(
    const platform::Defaults& defaults, const std::string& key, std::string_view weather)
{
    return pictureRule(defaults.stringValue(key).value_or(std::string()), weather);
}

std::span<const SettingKey> restoreGroup(SettingsPage page)
{
    switch (page) {
    case SettingsPage::general:
        return generalGroup;
    case SettingsPage::snow:
        return snowGroup;
    case SettingsPage::fireworks:
        return fireworksGroup;
    case SettingsPage::rain:
        return rainGroup;
    case SettingsPage::sakura:
        return sakuraGroup;
    case SettingsPage::leaves:
        return leavesGroup;
    case SettingsPage::fireflies:
        return firefliesGroup;
    case SettingsPage::starfall:
        return starfallGroup;
    case SettingsPage::aurora:
        return auroraGroup;
    case SettingsPage::snowPlay:
        return snowPlayGroup;
    case SettingsPage::wallpaper:
        return {};
    }
    return {};
}

// Searches the groups themselves, so adding a key to a group is enough to make it restorable.
// isOn, effect and the wallpaper keys are in no group and give false.
bool isRestorable(SettingKey key)
{
    for (SettingsPage page : allSettingsPages) {
        const auto group = restoreGroup(page);
        if (std::find(group.begin(), group.end(), key) != group.end())
            return true;
    }
    return false;
}

} // namespace kelvara::app::SettingsKeys
