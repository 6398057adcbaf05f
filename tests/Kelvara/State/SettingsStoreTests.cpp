/*
 * Checks the rules Settings follows in memory, against fake defaults that count writes and signal
 * spies that count announcements. An ordinary assignment is first brought into its valid range,
 * then written even if unchanged, and announced only if the kept value differs. Toggling, adding,
 * switching screens, restoring a page and reloading a key each have their own variation, tested
 * separately. Loops over the setting keys use otherValue to get a valid new value, and the closing
 * test converts between stored values and Qt properties to check the named accessors.
 */
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include "Engine/Rules/PaintedWallpaper.hpp"

#include <cmath>
#include <limits>

namespace kelvara::app::testing {

namespace {

using K = SettingKey;
using Strings = std::vector<std::string>;

// A valid value of the key that differs from the current one.
DefaultsValue otherValue(const Settings& store, K key)
{
    // The result must be a value the store keeps as it is, since callers compare it with what the
    // store holds afterwards.
    const DefaultsValue& current = store.value(key);
    switch (SettingsKeys::kind(key)) {
    case SettingKind::flag:
        return !std::get<bool>(current);
    case SettingKind::number: {
        const auto range = *SettingsKeys::range(key);
        // Both ends of the range survive clamping. For amount, 1.0 gives 0.1, and a second call
        // after that gives 1.0 again.
        return std::get<double>(current) == range.low ? range.high : range.low;
    }
    case SettingKind::integer:
        // Adding 1 would not do here, because visitorMinutes replaces some values (3 becomes 5). 2
        // and 10 are both kept.
        if (key == K::visitorMinutes)
            return std::get<std::int64_t>(current) == 10 ? std::int64_t { 2 } : std::int64_t { 10 };
        return std::get<std::int64_t>(current) + 1;
    case SettingKind::snowOverWindows:
        return std::get<std::int64_t>(current) == 2 ? std::int64_t { 0 } : std::int64_t { 2 };
    case SettingKind::text:
        return std::get<std::string>(current) + "x";
    case SettingKind::textList: {
        Strings list = std::get<Strings>(current);
        // The number is the list size before the push, so an empty list gains SCREEN-0 and the
        // next call adds SCREEN-1, with no duplicates.
        list.push_back("SCREEN-" + std::to_string(list.size()));
        return list;
    }
    case SettingKind::effect:
        // Both names are effects the setting accepts; fireflies, for one, would be turned into
        // snow.
        return std::string(std::get<std::string>(current) == "aurora" ? "rain" : "aurora");
    case SettingKind::picture: {
        const auto pictures = PaintedWallpapers::forEffect(rawValue(*SettingsKeys::pictureWeather(key)));
        // Needs at least three pictures for each weather that has a picture setting.
        return std::get<std::string>(current) == pictures[1].id ? pictures[2].id : pictures[1].id;
    }
    }
    return current;
}

} // namespace

TEST_F(SettingsFixture, EveryAssignmentWritesAndAnnouncesOnlyItsOwnChange)
{
    Settings& store = start();
    for (K key : SettingsKeys::allKeys()) {
        // New spies for each key, so their counts start from zero and hold only this key's
        // assignments.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (K each : SettingsKeys::allKeys())
            spies.push_back(spyOn(store, each));
        const std::string name = SettingsKeys::name(key);
        // The count is compared relative to this point, so earlier writes to the same key do not
        // matter.
        const int writesBefore = defaults.writesOf(name);
        const DefaultsValue next = otherValue(store, key);

        store.setValue(key, next);
        EXPECT_EQ(store.value(key), next) << name;
        EXPECT_EQ(defaults.storedObject(name), next) << name;
        EXPECT_EQ(defaults.writesOf(name), writesBefore + 1) << name;
        // Spies were added in allKeys() order but are looked up by enum value, so allKeys() must
        // list the keys in enum order, starting at 0.
        for (K each : SettingsKeys::allKeys())
            EXPECT_EQ(spies[static_cast<std::size_t>(each)]->count(), each == key ? 1 : 0)
                << name << " announced " << SettingsKeys::name(each);

        store.setValue(key, next); // the same value again: written, not announced
        EXPECT_EQ(defaults.writesOf(name), writesBefore + 2) << name;
        EXPECT_EQ(spies[static_cast<std::size_t>(key)]->count(), 1) << name;
    }
}

TEST_F(SettingsFixture, NamedSettersFollowTheSameRule)
{
    Settings& store = start();
    const auto spy = spyOn(store, K::amount);
    // amount starts at 1, so the first call is a change and the second is not: two writes, one
    // announcement.
    store.setAmount(0.5);
    store.setAmount(0.5);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(defaults.writesOf("amount"), 2);
    EXPECT_DOUBLE_EQ(store.amount(), 0.5);

    // The typed setters convert to the stored form: an effect becomes its name, snowOverWindows
    // its number and a QStringList a vector of UTF-8 strings.
    store.setEffect(WeatherEffect::aurora);
    EXPECT_EQ(defaults.storedObject("effect"), DefaultsValue(std::string("aurora")));
    store.setSnowOverWindows(SnowOverWindows::full);
    EXPECT_EQ(defaults.storedObject("snowOverWindows"), DefaultsValue(std::int64_t { 2 }));
    store.setScreensOff({ QStringLiteral("A"), QStringLiteral("B") });
    EXPECT_EQ(defaults.storedObject("screensOff"), DefaultsValue(Strings { "A", "B" }));
    store.setSantaName(QStringLiteral("Åsa"));
    EXPECT_EQ(store.santaName(), QStringLiteral("Åsa"));
}

TEST_F(SettingsFixture, EveryNumberIsClampedWhenSetAsWellAsWhenRead)
{
    Settings& store = start();
    for (K key : SettingsKeys::allKeys()) {
        // Keys without a range are skipped; their rules are tested separately below.
        const auto range = SettingsKeys::range(key);
        if (!range)
            continue;
        const std::string name = SettingsKeys::name(key);
        // Finite values go to the nearest end, while NaN and both infinities go to the low end.
        // For amount, with the range 0.1 to 1, 6 is kept as 1, -4.9 as 0.1 and the midpoint 0.55
        // unchanged.
        const struct {
            double assigned;
            double kept;
        } cases[] = { { range->high + 5, range->high }, { range->low - 5, range->low },
            { std::numeric_limits<double>::quiet_NaN(), range->low },
            { std::numeric_limits<double>::infinity(), range->low },
            { -std::numeric_limits<double>::infinity(), range->low },
            { (range->low + range->high) / 2, (range->low + range->high) / 2 } };
        for (const auto& c : cases) {
            store.setValue(key, c.assigned);
            EXPECT_EQ(store.value(key), DefaultsValue(c.kept)) << name << " = " << c.assigned;
            // The clamped value is what reaches storage, not the one assigned.
            EXPECT_EQ(defaults.storedObject(name), DefaultsValue(c.kept)) << name << " = " << c.assigned;
        }
    }
}

TEST_F(SettingsFixture, AnOutOfRangeAssignmentEqualToTheClampedValueIsNotAChange)
{
    Settings& store = start();
    const auto spy = spyOn(store, K::amount);
    // Clamping comes before the comparison: 7 becomes 1, which equals the current value, so no
    // signal is sent.
    store.setAmount(7); // amount is already 1
    EXPECT_EQ(spy->count(), 0);
    EXPECT_DOUBLE_EQ(store.amount(), 1.0);
    EXPECT_DOUBLE_EQ(start().amount(), 1.0);
}

TEST_F(SettingsFixture, IntegersEffectsAndPicturesFollowTheirRulesWhenSet)
{
    Settings& store = start();
    // 3 is moved to 5, while 0 is a valid choice and stays 0.
    store.setVisitorMinutes(3);
    EXPECT_EQ(store.visitorMinutes(), 5);
    store.setVisitorMinutes(0);
    EXPECT_EQ(store.visitorMinutes(), 0);
    // The count cannot go below zero.
    store.setSnowmenBuilt(-2);
    EXPECT_EQ(store.snowmenBuilt(), 0);
    store.setEffect(WeatherEffect::fireflies);
    EXPECT_EQ(store.effect(), WeatherEffect::snow);
    // r2-avenue is not accepted as a snow picture, so the fallback w1-rooftop is both held and
    // stored.
    store.setSnowWallpaper(QStringLiteral("r2-avenue"));
    EXPECT_EQ(store.snowWallpaper(), QStringLiteral("w1-rooftop"));
    EXPECT_EQ(defaults.storedObject("snowWallpaper"), DefaultsValue(std::string("w1-rooftop")));
}

TEST_F(SettingsFixture, InPlaceUpdatesAlwaysAnnounce)
{
    Settings& store = start();
    const auto on = spyOn(store, K::isOn);
    store.toggleIsOn();
    EXPECT_FALSE(store.isOn());
    store.toggleIsOn();
    EXPECT_TRUE(store.isOn());
    EXPECT_EQ(on->count(), 2);
    EXPECT_EQ(defaults.writesOf("isOn"), 2);

    const auto built = spyOn(store, K::snowmenBuilt);
    store.addSnowmenBuilt(2);
    // Adding 0 leaves the count at 2 but still announces, unlike setting the same value through a
    // setter.
    store.addSnowmenBuilt(0);
    EXPECT_EQ(store.snowmenBuilt(), 2);
    EXPECT_EQ(built->count(), 2);
}

TEST_F(SettingsFixture, SwitchingScreensOnAndOff)
{
    Settings& store = start();
    const auto spy = spyOn(store, K::screensOff);
    store.setScreen(QStringLiteral("A"), false);
    store.setScreen(QStringLiteral("B"), false);
    // Switched-off screens are appended, so the list keeps the order in which they went off.
    EXPECT_EQ(store.screensOff(), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_EQ(spy->count(), 2);

    // Off again for a key already off: nothing at all.
    store.setScreen(QStringLiteral("A"), false);
    EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(defaults.writesOf("screensOff"), 2);

    // On for a key that is not off: the same list, written and announced.
    store.setScreen(QStringLiteral("C"), true);
    EXPECT_EQ(spy->count(), 3);
    EXPECT_EQ(defaults.writesOf("screensOff"), 3);

    // On removes every entry of the key and keeps the others' order.
    store.setScreensOff(
        { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("D") });
    store.setScreen(QStringLiteral("A"), true);
    EXPECT_EQ(store.screensOff(), (QStringList { QStringLiteral("B"), QStringLiteral("D") }));
    EXPECT_EQ(defaults.storedObject("screensOff"), DefaultsValue(Strings { "B", "D" }));
}

TEST_F(SettingsFixture, RestoringTheRainPageResetsTheSharedWind)
{
    Settings& store = start();
    store.setRainAmount(0.2);
    store.setWind(-0.9);
    store.setLightning(false);
    store.setAmount(0.4);
    // Created after setWind, so the single announcement expected below comes from the restore
    // alone.
    const auto wind = spyOn(store, K::wind);

    store.restoreDefaults(SettingsPage::rain);
    EXPECT_DOUBLE_EQ(store.rainAmount(), 0.7);
    // Wind belongs to several weather pages, so restoring the rain page also changes it for the
    // others.
    EXPECT_DOUBLE_EQ(store.wind(), 0.12);
    EXPECT_TRUE(store.lightning());
    EXPECT_DOUBLE_EQ(store.amount(), 0.4); // not on the rain page
    EXPECT_EQ(wind->count(), 1);
    // The restored keys hold explicit stored values equal to this run's defaults.
    EXPECT_EQ(defaults.storedObject("rainAmount"), DefaultsValue(0.7));
    EXPECT_EQ(defaults.storedObject("wind"), DefaultsValue(0.12));
    EXPECT_EQ(defaults.storedObject("lightning"), DefaultsValue(true));
}

TEST_F(SettingsFixture, EveryWeatherPageWithWindRestoresIt)
{
    for (SettingsPage page :
        { SettingsPage::snow, SettingsPage::rain, SettingsPage::sakura, SettingsPage::leaves }) {
        // Wind is moved away from 0.12 again for each page, so a page that failed to restore it
        // would show 0.9.
        Settings& store = start();
        store.setWind(0.9);
        store.restoreDefaults(page);
        EXPECT_DOUBLE_EQ(store.wind(), 0.12) << rawValue(page);
    }
}

TEST_F(SettingsFixture, RestoringAPageLeavesOtherPagesAlone)
{
    Settings& store = start();
    // With each key moved off its current value, a key restored by mistake would stand out.
    for (K key : SettingsKeys::allKeys())
        store.setValue(key, otherValue(store, key));
    // The snapshot is taken in a second loop, after all assignments, so it holds the final state
    // even if setting one key affected another.
    std::array<DefaultsValue, settingCount> changed;
    for (K key : SettingsKeys::allKeys())
        changed[static_cast<std::size_t>(key)] = store.value(key);

    store.restoreDefaults(SettingsPage::snowPlay);
    const auto group = SettingsKeys::restoreGroup(SettingsPage::snowPlay);
    for (K key : SettingsKeys::allKeys()) {
        const bool inGroup = std::find(group.begin(), group.end(), key) != group.end();
        // Keys in the page's restore group must be back at their defaults; the rest must match the
        // snapshot.
        const DefaultsValue expected
            = inGroup ? SettingsKeys::registeredDefault(key, false) : changed[static_cast<std::size_t>(key)];
        EXPECT_EQ(store.value(key), expected) << SettingsKeys::name(key);
    }
}

TEST_F(SettingsFixture, RestoringUsesThisRunsDefaults)
{
    // The argument selects a run whose default amount is 0.35 instead of 1.0, and restoring must
    // use that value.
    Settings& reduced = start(true);
    reduced.setAmount(0.9);
    reduced.setBlizzard(true);
    reduced.restoreDefaults(SettingsPage::snow);
    EXPECT_DOUBLE_EQ(reduced.amount(), 0.35);
    EXPECT_FALSE(reduced.blizzard());
    // The restored default is written out explicitly; the stored entry is not removed.
    EXPECT_EQ(defaults.storedObject("blizzard"), DefaultsValue(false));
}

TEST_F(SettingsFixture, RestoringTheGeneralPageEmptiesTheScreenList)
{
    Settings& store = start();
    store.setScreen(QStringLiteral("A"), false);
    store.setFairyLights(true);
    store.restoreDefaults(SettingsPage::general);
    EXPECT_TRUE(store.screensOff().isEmpty());
    EXPECT_FALSE(store.fairyLights());
}

TEST_F(SettingsFixture, RestoringTheWallpaperPageChangesNothing)
{
    Settings& store = start();
    store.setSnowWallpaper(QStringLiteral("w3-village"));
    // Counted after the assignment, so the comparison shows that the restore itself writes
    // nothing.
    const int writes = defaults.totalWrites;
    store.restoreDefaults(SettingsPage::wallpaper);
    EXPECT_EQ(defaults.totalWrites, writes);
    EXPECT_EQ(store.snowWallpaper(), QStringLiteral("w3-village"));
}

TEST_F(SettingsFixture, ReloadingIgnoresKeysNoPageRestores)
{
    Settings& store = start();
    store.setIsOn(false);
    // Removes the stored value behind the store's back. A reload that honoured isOn would now find
    // nothing and return to the default true, so staying false shows that the key was ignored.
    defaults.removeObject("isOn");
    const int writes = defaults.totalWrites;
    for (const char* key : { "isOn", "effect", "snowWallpaper", "santaInDecember", "snowmenBuilt",
             "newYearShownYear", "hasOnboarded", "noSuchKey" })
        store.reloadSetting(QString::fromLatin1(key));
    EXPECT_FALSE(store.isOn());
    EXPECT_EQ(defaults.totalWrites, writes);

    // Written straight to the defaults, so the store learns of it only through reloadSetting. This
    // comes after the write count check because setObject is itself a write.
    defaults.setObject("speed", 1.5);
    store.reloadSetting(QStringLiteral("speed"));
    EXPECT_DOUBLE_EQ(store.speed(), 1.5);
}

TEST_F(SettingsFixture, PicturesByWeather)
{
    Settings& store = start();
    EXPECT_EQ(store.wallpaper(WeatherEffect::snow), QStringLiteral("w1-rooftop"));
    EXPECT_EQ(store.wallpaper(WeatherEffect::rain), QStringLiteral("r1-shop"));
    // These effects have no picture setting, so there is no value at all, not an empty name.
    for (WeatherEffect none : { WeatherEffect::aurora, WeatherEffect::fireflies, WeatherEffect::starfall })
        EXPECT_FALSE(store.wallpaper(none).has_value());

    const int writes = defaults.totalWrites;
    // With no picture setting for starfall, the call is dropped before anything is written.
    store.setWallpaper(QStringLiteral("w2-market"), WeatherEffect::starfall);
    EXPECT_EQ(defaults.totalWrites, writes);

    const auto spy = spyOn(store, K::snowWallpaper);
    // Already the current picture: written once, not announced, as with the other setters.
    store.setWallpaper(QStringLiteral("w1-rooftop"), WeatherEffect::snow);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(defaults.writesOf("snowWallpaper"), 1);
    store.setWallpaper(QStringLiteral("w2-market"), WeatherEffect::snow);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(store.snowWallpaper(), QStringLiteral("w2-market"));
}

TEST_F(SettingsFixture, StoredStringFollowsThePictureRule)
{
    Settings& store = start();
    defaults.setObject("rainWallpaper", std::string("r3-busstop"));
    // The second argument names the weather whose pictures are valid. The stored r3-busstop passes
    // for rain, but for snow it gives way to the snow fallback w1-rooftop.
    EXPECT_EQ(store.storedString(QStringLiteral("rainWallpaper"), QStringLiteral("rain")),
        QStringLiteral("r3-busstop"));
    EXPECT_EQ(store.storedString(QStringLiteral("rainWallpaper"), QStringLiteral("snow")),
        QStringLiteral("w1-rooftop"));
    // aurora has no pictures to fall back on and nothing is stored under this key, so the result
    // is empty.
    EXPECT_EQ(store.storedString(QStringLiteral("nothingStored"), QStringLiteral("aurora")), QString());
}

} // namespace kelvara::app::testing

namespace kelvara::app::testing {

namespace {

// Turns a property read from the store into the form setValue and storedObject use. The
// alternative held must match as well as the value, since a DefaultsValue with a different type
// inside never compares equal.
DefaultsValue fromProperty(const QVariant& property, SettingKey key)
{
    switch (SettingsKeys::kind(key)) {
    case SettingKind::flag:
        return property.toBool();
    case SettingKind::number:
        return property.toDouble();
    case SettingKind::integer:
        // The integer alternative is std::int64_t, so the property's number is widened to exactly
        // that type.
        return static_cast<std::int64_t>(property.toLongLong());
    case SettingKind::snowOverWindows:
        return storedValue(qvariant_cast<SnowOverWindows>(property));
    case SettingKind::effect:
        return std::string(rawValue(qvariant_cast<WeatherEffect>(property)));
    case SettingKind::text:
    case SettingKind::picture:
        return property.toString().toStdString();
    case SettingKind::textList: {
        std::vector<std::string> list;
        for (const QString& item : property.toStringList())
            list.push_back(item.toStdString());
        return list;
    }
    }
    return false;
}

// The reverse of fromProperty, giving setProperty a QVariant of the type the property expects.
QVariant toProperty(const DefaultsValue& value, SettingKey key)
{
    switch (SettingsKeys::kind(key)) {
    case SettingKind::flag:
        return std::get<bool>(value);
    case SettingKind::number:
        return std::get<double>(value);
    case SettingKind::integer:
        return static_cast<int>(std::get<std::int64_t>(value));
    case SettingKind::snowOverWindows:
        // Enum values need QVariant::fromValue, as QVariant has no implicit conversion from them.
        return QVariant::fromValue(snowOverWindowsFromStored(std::get<std::int64_t>(value)));
    case SettingKind::effect:
        // The dereference needs a known effect name, which otherValue provides.
        return QVariant::fromValue(*weatherEffectFromRawValue(std::get<std::string>(value)));
    case SettingKind::text:
    case SettingKind::picture:
        return QString::fromStdString(std::get<std::string>(value));
    case SettingKind::textList: {
        QStringList list;
        for (const std::string& item : std::get<std::vector<std::string>>(value))
            list.append(QString::fromStdString(item));
        return list;
    }
    }
    return {};
}

} // namespace

// Each named getter and setter reaches its own key.
TEST_F(SettingsFixture, NamedPropertiesReachTheirOwnKeys)
{
    Settings& store = start();
    for (SettingKey key : SettingsKeys::allKeys()) {
        const char* name = SettingsKeys::name(key);
        const DefaultsValue first = otherValue(store, key);
        store.setValue(key, first);
        // The getter is checked against a value set by key, and the setter below against a value
        // read by key. A round trip through the property alone would also pass if getter and
        // setter shared the same wrong key.
        EXPECT_EQ(fromProperty(store.property(name), key), first) << name;

        // Computed after the first assignment, so it differs from first and a setter that did
        // nothing would be noticed.
        const DefaultsValue second = otherValue(store, key);
        // setProperty returns false for a name that is not a declared property, so this also
        // checks that each key's name is a property name.
        ASSERT_TRUE(store.setProperty(name, toProperty(second, key))) << name;
        EXPECT_EQ(store.value(key), second) << name;
        EXPECT_EQ(defaults.storedObject(name), second) << name;
    }
}

} // namespace kelvara::app::testing
