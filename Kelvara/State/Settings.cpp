/*
 * Keeps the settings in memory in values_ and mirrors them to the defaults store. The constructor
 * migrates, registers defaults and fills the array; after that the named getters read the array
 * alone. A named setter turns its argument into a DefaultsValue for assign, which normalises,
 * compares, stores, writes and then emits if the value differs. setScreen, toggleIsOn and
 * addSnowmenBuilt go through updateInPlace instead, which skips the comparison. Array slot, store
 * name and signal are all found from the same SettingKey, so the three have to stay in step.
 */
#include "Kelvara/State/Settings.hpp"

#include "Platform/MotionPreference.hpp"

#include <QThread>

#include <algorithm>
#include <cassert>

namespace kelvara::app {

namespace {

using platform::DefaultsValue;

// Converts to UTF-8, keeping order and duplicates; textList does the reverse, so a list survives
// the trip through values_.
std::vector<std::string> toList(const QStringList& list)
{
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& item : list)
        result.push_back(item.toStdString());
    return result;
}

} // namespace

Settings::ChangedSignal Settings::changedSignal(SettingKey key)
{
    // The position in this table is the key's number, so the entries must stand in the order of
    // the SettingKey enumerators. The key with number 0 gets isOnChanged and the one with number 2
    // gets heavySnowChanged. Two swapped entries still compile, because the signals share one
    // type, but each setting would then announce the other. Too many entries do not compile, while
    // too few leave null pointers at the end.
    static const std::array<ChangedSignal, settingCount> signalsByKey {
        &Settings::isOnChanged,
        &Settings::amountChanged,
        &Settings::heavySnowChanged,
        &Settings::blizzardChanged,
        &Settings::speedChanged,
        &Settings::windChanged,
        &Settings::pileHeightChanged,
        &Settings::pilingChanged,
        &Settings::playWithSnowChanged,
        &Settings::hideOverFullScreenChanged,
        &Settings::snowOverWindowsChanged,
        &Settings::behindWindowsChanged,
        &Settings::keepWindowsClearChanged,
        &Settings::screensOffChanged,
        &Settings::selfBuildSnowmenChanged,
        &Settings::foxStaysChanged,
        &Settings::santaVisitsChanged,
        &Settings::santaAnyTimeChanged,
        &Settings::bellsShowChanged,
        &Settings::santaNameChanged,
        &Settings::keepWishesChanged,
        &Settings::cardFooterChanged,
        &Settings::visitorMinutesChanged,
        &Settings::snowmenBuiltChanged,
        &Settings::effectChanged,
        &Settings::fireworksAmountChanged,
        &Settings::fireworksShowChanged,
        &Settings::clickToLaunchChanged,
        &Settings::newYearShowChanged,
        &Settings::newYearShownYearChanged,
        &Settings::rainAmountChanged,
        &Settings::lightningChanged,
        &Settings::sakuraAmountChanged,
        &Settings::leavesAmountChanged,
        &Settings::firefliesAmountChanged,
        &Settings::starfallAmountChanged,
        &Settings::starfallStarsChanged,
        &Settings::clickForMeteorChanged,
        &Settings::auroraBrightnessChanged,
        &Settings::auroraSnowChanged,
        &Settings::auroraNightSkyChanged,
        &Settings::snowWallpaperChanged,
        &Settings::leavesWallpaperChanged,
        &Settings::fireworksWallpaperChanged,
        &Settings::sakuraWallpaperChanged,
        &Settings::rainWallpaperChanged,
        &Settings::santaInDecemberChanged,
        &Settings::fairyLightsChanged,
        &Settings::hasOnboardedChanged,
    };
    return signalsByKey[static_cast<std::size_t>(key)];
}

Settings::Settings(platform::Defaults& defaults, const platform::MotionPreference& motion, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
{
    // Sampled a single time and not watched here: a change of the preference while the program
    // runs does not alter the defaults registered below.
    const bool reduceMotion = motion.reduceMotion();
    // Has to run before the loop that fills values_, or this run would still work with the old
    // height and show the migrated one only after the next start.
    migratePileHeight();

    std::map<std::string, DefaultsValue> registered;
    for (SettingKey key : SettingsKeys::allKeys()) {
        // Keys without a registered default are left out here but are still read below, so
        // SettingsKeys::read has to give a value for them as well.
        if (SettingsKeys::isRegistered(key))
            registered.emplace(SettingsKeys::name(key), SettingsKeys::registeredDefault(key, reduceMotion));
    }
    defaults_.registerDefaults(registered);

    // Fills the slots directly instead of through assign, so starting up neither writes the values
    // back nor emits signals. Until this loop has run, the slots hold the variant's first
    // alternative, and a getter of another type would throw.
    for (SettingKey key : SettingsKeys::allKeys())
        values_[static_cast<std::size_t>(key)] = SettingsKeys::read(defaults_, key);

    for (const char* retired : SettingsKeys::retiredKeys)
        defaults_.removeObject(retired);
}

// Snow piles were once limited to 30 pt; a height stored then at the old maximum means "as deep as it goes".
void Settings::migratePileHeight()
{
    if (defaults_.boolValue(SettingsKeys::pileHeightMigrationKey))
        return;
    // The mark is set even when there is no height to change, so the conversion happens at most
    // once per store. A user who later picks exactly 30 keeps it at the next start.
    defaults_.setObject(SettingsKeys::pileHeightMigrationKey, true);
    const std::string pileHeight = SettingsKeys::name(SettingKey::pileHeight);
    // Asks for a stored object first, so that a height the user never set is not turned into a
    // stored 60. A stored 30 becomes 60, a stored 29.5 stays as it is.
    if (defaults_.storedObject(pileHeight) && defaults_.doubleValue(pileHeight) >= 30.0)
        defaults_.setObject(pileHeight, 60.0);
}

// The named getters differ in the key and in the typed reader they call. The reader must match the
// type held in that slot, since std::get throws on any other. They look at values_ and not at the
// store, so a change made to the store from elsewhere stays unseen until the key is reloaded.
bool Settings::isOn() const
{
    return flag(SettingKey::isOn);
}
double Settings::amount() const
{
    return number(SettingKey::amount);
}
bool Settings::heavySnow() const
{
    return flag(SettingKey::heavySnow);
}
bool Settings::blizzard() const
{
    return flag(SettingKey::blizzard);
}
double Settings::speed() const
{
    return number(SettingKey::speed);
}
double Settings::wind() const
{
    return number(SettingKey::wind);
}
double Settings::pileHeight() const
{
    return number(SettingKey::pileHeight);
}
bool Settings::piling() const
{
    return flag(SettingKey::piling);
}
bool Settings::playWithSnow() const
{
    return flag(SettingKey::playWithSnow);
}
bool Settings::hideOverFullScreen() const
{
    return flag(SettingKey::hideOverFullScreen);
}
// Held as an integer and turned into the enumeration on each call.
SnowOverWindows Settings::snowOverWindows() const
{
    return snowOverWindowsValue(SettingKey::snowOverWindows);
}
bool Settings::behindWindows() const
{
    return flag(SettingKey::behindWindows);
}
bool Settings::keepWindowsClear() const
{
    return flag(SettingKey::keepWindowsClear);
}
// Builds a new list on each call. Changing the returned list has no effect on the setting; that
// takes setScreensOff or setScreen.
QStringList Settings::screensOff() const
{
    return textList(SettingKey::screensOff);
}
bool Settings::selfBuildSnowmen() const
{
    return flag(SettingKey::selfBuildSnowmen);
}
bool Settings::foxStays() const
{
    return flag(SettingKey::foxStays);
}
bool Settings::santaVisits() const
{
    return flag(SettingKey::santaVisits);
}
bool Settings::santaAnyTime() const
{
    return flag(SettingKey::santaAnyTime);
}
bool Settings::bellsShow() const
{
    return flag(SettingKey::bellsShow);
}
QString Settings::santaName() const
{
    return text(SettingKey::santaName);
}
bool Settings::keepWishes() const
{
    return flag(SettingKey::keepWishes);
}
bool Settings::cardFooter() const
{
    return flag(SettingKey::cardFooter);
}
int Settings::visitorMinutes() const
{
    return integer(SettingKey::visitorMinutes);
}
int Settings::snowmenBuilt() const
{
    return integer(SettingKey::snowmenBuilt);
}
WeatherEffect Settings::effect() const
{
    return effectValue(SettingKey::effect);
}
double Settings::fireworksAmount() const
{
    return number(SettingKey::fireworksAmount);
}
bool Settings::fireworksShow() const
{
    return flag(SettingKey::fireworksShow);
}
bool Settings::clickToLaunch() const
{
    return flag(SettingKey::clickToLaunch);
}
bool Settings::newYearShow() const
{
    return flag(SettingKey::newYearShow);
}
int Settings::newYearShownYear() const
{
    return integer(SettingKey::newYearShownYear);
}
double Settings::rainAmount() const
{
    return number(SettingKey::rainAmount);
}
bool Settings::lightning() const
{
    return flag(SettingKey::lightning);
}
double Settings::sakuraAmount() const
{
    return number(SettingKey::sakuraAmount);
}
double Settings::leavesAmount() const
{
    return number(SettingKey::leavesAmount);
}
double Settings::firefliesAmount() const
{
    return number(SettingKey::firefliesAmount);
}
double Settings::starfallAmount() const
{
    return number(SettingKey::starfallAmount);
}
bool Settings::starfallStars() const
{
    return flag(SettingKey::starfallStars);
}
bool Settings::clickForMeteor() const
{
    return flag(SettingKey::clickForMeteor);
}
double Settings::auroraBrightness() const
{
    return number(SettingKey::auroraBrightness);
}
bool Settings::auroraSnow() const
{
    return flag(SettingKey::auroraSnow);
}
bool Settings::auroraNightSky() const
{
    return flag(SettingKey::auroraNightSky);
}
QString Settings::snowWallpaper() const
{
    return text(SettingKey::snowWallpaper);
}
QString Settings::leavesWallpaper() const
{
    return text(SettingKey::leavesWallpaper);
}
QString Settings::fireworksWallpaper() const
{
    return text(SettingKey::fireworksWallpaper);
}
QString Settings::sakuraWallpaper() const
{
    return text(SettingKey::sakuraWallpaper);
}
QString Settings::rainWallpaper() const
{
    return text(SettingKey::rainWallpaper);
}
bool Settings::santaInDecember() const
{
    return flag(SettingKey::santaInDecember);
}
bool Settings::fairyLights() const
{
    return flag(SettingKey::fairyLights);
}
bool Settings::hasOnboarded() const
{
    return flag(SettingKey::hasOnboarded);
}

// The named setters mirror the getters: each one has to pass the type that its getter's reader
// takes out again. Range checks are left to assign, so a getter called right afterwards may give a
// different value from the one passed in.
void Settings::setIsOn(bool value)
{
    assign(SettingKey::isOn, value);
}
void Settings::setAmount(double value)
{
    assign(SettingKey::amount, value);
}
void Settings::setHeavySnow(bool value)
{
    assign(SettingKey::heavySnow, value);
}
void Settings::setBlizzard(bool value)
{
    assign(SettingKey::blizzard, value);
}
void Settings::setSpeed(double value)
{
    assign(SettingKey::speed, value);
}
void Settings::setWind(double value)
{
    assign(SettingKey::wind, value);
}
void Settings::setPileHeight(double value)
{
    assign(SettingKey::pileHeight, value);
}
void Settings::setPiling(bool value)
{
    assign(SettingKey::piling, value);
}
void Settings::setPlayWithSnow(bool value)
{
    assign(SettingKey::playWithSnow, value);
}
void Settings::setHideOverFullScreen(bool value)
{
    assign(SettingKey::hideOverFullScreen, value);
}
void Settings::setSnowOverWindows(SnowOverWindows value)
{
    // storedValue and snowOverWindowsFromStored are a pair: a change to one mapping needs the
    // matching change in the other.
    assign(SettingKey::snowOverWindows, storedValue(value));
}
void Settings::setBehindWindows(bool value)
{
    assign(SettingKey::behindWindows, value);
}
void Settings::setKeepWindowsClear(bool value)
{
    assign(SettingKey::keepWindowsClear, value);
}
void Settings::setScreensOff(const QStringList& value)
{
    // Replaces the whole list; to change one screen and leave the others alone, use setScreen.
    assign(SettingKey::screensOff, toList(value));
}
void Settings::setSelfBuildSnowmen(bool value)
{
    assign(SettingKey::selfBuildSnowmen, value);
}
void Settings::setFoxStays(bool value)
{
    assign(SettingKey::foxStays, value);
}
void Settings::setSantaVisits(bool value)
{
    assign(SettingKey::santaVisits, value);
}
void Settings::setSantaAnyTime(bool value)
{
    assign(SettingKey::santaAnyTime, value);
}
void Settings::setBellsShow(bool value)
{
    assign(SettingKey::bellsShow, value);
}
void Settings::setSantaName(const QString& value)
{
    // Stored as UTF-8, which text() decodes again, so names outside ASCII come back unchanged.
    assign(SettingKey::santaName, value.toStdString());
}
void Settings::setKeepWishes(bool value)
{
    assign(SettingKey::keepWishes, value);
}
void Settings::setCardFooter(bool value)
{
    assign(SettingKey::cardFooter, value);
}
void Settings::setVisitorMinutes(int value)
{
    // Widened to std::int64_t because integer() takes out that alternative; the same number held
    // as a double would make it throw.
    assign(SettingKey::visitorMinutes, std::int64_t { value });
}
void Settings::setSnowmenBuilt(int value)
{
    assign(SettingKey::snowmenBuilt, std::int64_t { value });
}
void Settings::setEffect(WeatherEffect value)
{
    // The effect is kept as text, and readStoredEffect turns that text back into the enumeration
    // in the getter.
    assign(SettingKey::effect, std::string(rawValue(value)));
}
void Settings::setFireworksAmount(double value)
{
    assign(SettingKey::fireworksAmount, value);
}
void Settings::setFireworksShow(bool value)
{
    assign(SettingKey::fireworksShow, value);
}
void Settings::setClickToLaunch(bool value)
{
    assign(SettingKey::clickToLaunch, value);
}
void Settings::setNewYearShow(bool value)
{
    assign(SettingKey::newYearShow, value);
}
void Settings::setNewYearShownYear(int value)
{
    assign(SettingKey::newYearShownYear, std::int64_t { value });
}
void Settings::setRainAmount(double value)
{
    assign(SettingKey::rainAmount, value);
}
void Settings::setLightning(bool value)
{
    assign(SettingKey::lightning, value);
}
void Settings::setSakuraAmount(double value)
{
    assign(SettingKey::sakuraAmount, value);
}
void Settings::setLeavesAmount(double value)
{
    assign(SettingKey::leavesAmount, value);
}
void Settings::setFirefliesAmount(double value)
{
    assign(SettingKey::firefliesAmount, value);
}
void Settings::setStarfallAmount(double value)
{
    assign(SettingKey::starfallAmount, value);
}
void Settings::setStarfallStars(bool value)
{
    assign(SettingKey::starfallStars, value);
}
void Settings::setClickForMeteor(bool value)
{
    assign(SettingKey::clickForMeteor, value);
}
void Settings::setAuroraBrightness(double value)
{
    assign(SettingKey::auroraBrightness, value);
}
void Settings::setAuroraSnow(bool value)
{
    assign(SettingKey::auroraSnow, value);
}
void Settings::setAuroraNightSky(bool value)
{
    assign(SettingKey::auroraNightSky, value);
}
void Settings::setSnowWallpaper(const QString& value)
{
    assign(SettingKey::snowWallpaper, value.toStdString());
}
void Settings::setLeavesWallpaper(const QString& value)
{
    assign(SettingKey::leavesWallpaper, value.toStdString());
}
void Settings::setFireworksWallpaper(const QString& value)
{
    assign(SettingKey::fireworksWallpaper, value.toStdString());
}
void Settings::setSakuraWallpaper(const QString& value)
{
    assign(SettingKey::sakuraWallpaper, value.toStdString());
}
void Settings::setRainWallpaper(const QString& value)
{
    assign(SettingKey::rainWallpaper, value.toStdString());
}
void Settings::setSantaInDecember(bool value)
{
    assign(SettingKey::santaInDecember, value);
}
void Settings::setFairyLights(bool value)
{
    assign(SettingKey::fairyLights, value);
}
void Settings::setHasOnboarded(bool value)
{
    assign(SettingKey::hasOnboarded, value);
}

// With A, B, A switched off, turning A on leaves B, and turning C off then gives B, C. Turning B
// off again returns early, with no write and no signal. Turning on a screen that is not in the
// list changes nothing in it, yet still writes and announces.
void Settings::setScreen(const QString& screenKey, bool on)
{
    // Takes a copy, because value() refers to the list inside values_, which is to change only in
    // updateInPlace, together with the write and the signal.
    std::vector<std::string> list = std::get<std::vector<std::string>>(value(SettingKey::screensOff));
    const std::string key = screenKey.toStdString();
    if (on) {
        // std::remove moves the other keys forward in their order and erase cuts off the rest, so
        // duplicates of the key go in one pass.
        list.erase(std::remove(list.begin(), list.end(), key), list.end());
    } else {
        if (std::find(list.begin(), list.end(), key) != list.end())
            return;
        list.push_back(key);
    }
    updateInPlace(SettingKey::screensOff, std::move(list));
}

// An empty result and an empty text are different answers: the first says that the weather has no
// picture key, the second that its key holds an empty id.
std::optional<QString> Settings::wallpaper(WeatherEffect weather) const
{
    const auto key = SettingsKeys::pictureKey(weather);
    if (!key)
        return std::nullopt;
    return text(*key);
}

void Settings::setWallpaper(const QString& pictureID, WeatherEffect weather)
{
    // Goes through assign, so choosing the picture already in use writes it again but emits
    // nothing.
    if (const auto key = SettingsKeys::pictureKey(weather))
        assign(*key, pictureID.toStdString());
}

void Settings::restoreDefaults(SettingsPage page)
{
    // A key in a restore group also has to be restorable. Otherwise reloadSetting would ignore it,
    // leaving the old value in values_ although the stored one is gone.
    for (SettingKey key : SettingsKeys::restoreGroup(page)) {
        // The stored value has to go first, or the reload would read it straight back. With it
        // removed, the read falls back to the default, and assign stores that value as the user's
        // own.
        defaults_.removeObject(SettingsKeys::name(key));
        reloadSetting(QString::fromLatin1(SettingsKeys::name(key)));
    }
}

void Settings::reloadSetting(const QString& key)
{
    const auto found = SettingsKeys::keyNamed(key.toStdString());
    // The name arrives as free text, so an unknown one is an ordinary case and ends here before
    // found is used.
    if (!found || !SettingsKeys::isRestorable(*found))
        return;
    // The value read is written back in normalised form, and the signal comes only if it differs
    // from the one in memory. Reloading an untouched key is therefore silent.
    assign(*found, SettingsKeys::read(defaults_, *found));
}

QString Settings::storedString(const QString& key, const QString& weather) const
{
    // Asks the store and not values_, unlike wallpaper(), which returns the id in memory without
    // applying the picture rule.
    return QString::fromStdString(
        SettingsKeys::storedPicture(defaults_, key.toStdString(), weather.toStdString()));
}

void Settings::toggleIsOn()
{
    updateInPlace(SettingKey::isOn, !isOn());
}

void Settings::addSnowmenBuilt(int count)
{
    // Widened before the addition: 2147483647 plus 1 is worked out as 2147483648 instead of
    // overflowing an int. Normalising then decides what is kept. A count of 0 still writes and
    // announces.
    updateInPlace(SettingKey::snowmenBuilt, static_cast<std::int64_t>(snowmenBuilt()) + count);
}

const DefaultsValue& Settings::value(SettingKey key) const
{
    // The reference leads into values_, so it shows later assignments too. Copy the value to
    // compare old with new.
    return values_[static_cast<std::size_t>(key)];
}

void Settings::setValue(SettingKey key, const DefaultsValue& newValue)
{
    assign(key, newValue);
}

// The comparison uses the normalised value, not the one passed in. If a range ended at 60 and 60
// were held, assigning 75 would compare 60 with 60: it writes 60 again and emits nothing.
void Settings::assign(SettingKey key, const DefaultsValue& newValue)
{
    // Built apart from the slot, so newValue may itself be a reference obtained from value() for
    // the same key.
    DefaultsValue kept = SettingsKeys::normalised(key, newValue);
    DefaultsValue& current = values_[static_cast<std::size_t>(key)];
    // Must be worked out before the move below, which overwrites the old value and empties kept.
    const bool changed = !(kept == current);
    current = std::move(kept);
    // write takes the value from values_, so it has to follow the line that stores it.
    write(key);
    // Comes last because directly connected slots run inside this call. They find the new value in
    // memory and in the store, and may assign settings themselves.
    if (changed)
        announce(key);
}

// For callers that have already worked out a new value from the current one. There is no
// comparison, so an equal value is announced too; use assign where a repeated value should stay
// silent.
void Settings::updateInPlace(SettingKey key, DefaultsValue newValue)
{
    values_[static_cast<std::size_t>(key)] = SettingsKeys::normalised(key, newValue);
    write(key);
    announce(key);
}

void Settings::write(SettingKey key)
{
    // The stored form is the normalised one from memory, so a value outside its range does not
    // reach the store this way.
    defaults_.setObject(SettingsKeys::name(key), value(key));
}

void Settings::announce(SettingKey key)
{
    assert(QThread::currentThread() == thread() && "settings are used on the main thread only");
    (this->*changedSignal(key))();
}

bool Settings::flag(SettingKey key) const
{
    // Throws std::bad_variant_access if the slot holds another type, as do the readers below.
    // SettingsKeys::read and normalised therefore have to keep each key's type fixed.
    return std::get<bool>(value(key));
}
double Settings::number(SettingKey key) const
{
    return std::get<double>(value(key));
}
int Settings::integer(SettingKey key) const
{
    // Narrows the 64-bit stored number; the result equals it only while it fits an int.
    return static_cast<int>(std::get<std::int64_t>(value(key)));
}
QString Settings::text(SettingKey key) const
{
    return QString::fromStdString(std::get<std::string>(value(key)));
}

QStringList Settings::textList(SettingKey key) const
{
    QStringList list;
    for (const std::string& item : std::get<std::vector<std::string>>(value(key)))
        list.append(QString::fromStdString(item));
    return list;
}

SnowOverWindows Settings::snowOverWindowsValue(SettingKey key) const
{
    return snowOverWindowsFromStored(std::get<std::int64_t>(value(key)));
}

WeatherEffect Settings::effectValue(SettingKey key) const
{
    // The text is parsed on each call, so the effect has no second copy that could drift from
    // values_.
    return readStoredEffect(std::get<std::string>(value(key)));
}

} // namespace kelvara::app
