/*
 * Pins the stored form of the settings: key names and order, number ranges, restore groups,
 * defaults, and what a start does to values already stored. The table of defaults is the reference
 * for both the plain tests of SettingsKeys and the fixture tests of a running Settings. A fixture
 * test puts raw values into the in-memory defaults, calls start() to build a store over them and
 * reads through value() or a getter. Registered defaults and stored values are separate layers, so
 * a fallback can be read without having been written.
 */
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <cmath>
#include <limits>
#include <set>

namespace kelvara::app::testing {

namespace {

using K = SettingKey;
using Strings = std::vector<std::string>;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Default {
    K key;
    const char* name;
    DefaultsValue value;
};

// Every setting in the store's order, with its default when Reduce Motion is off at start.
const std::vector<Default>& everyDefault()
{
    // The row order matters, because the test of names compares row i with entry i of allKeys(). A
    // new setting needs its row at the same place, with a whole number written as std::int64_t and
    // a text as std::string so that the value takes the right kind.
    static const std::vector<Default> table {
        { K::isOn, "isOn", true },
        { K::amount, "amount", 1.0 },
        { K::heavySnow, "heavySnow", false },
        { K::blizzard, "blizzard", false },
        { K::speed, "speed", 1.0 },
        { K::wind, "wind", 0.12 },
        { K::pileHeight, "pileHeight", 60.0 },
        { K::piling, "piling", true },
        { K::playWithSnow, "playWithSnow", true },
        { K::hideOverFullScreen, "hideOverFullScreen", true },
        { K::snowOverWindows, "snowOverWindows", std::int64_t { 1 } },
        { K::behindWindows, "behindWindows", false },
        { K::keepWindowsClear, "keepWindowsClear", false },
        { K::screensOff, "screensOff", Strings {} },
        { K::selfBuildSnowmen, "selfBuildSnowmen", true },
        { K::foxStays, "foxStays", true },
        { K::santaVisits, "santaVisits", true },
        { K::santaAnyTime, "santaAnyTime", true },
        { K::bellsShow, "bellsShow", true },
        { K::santaName, "santaName", std::string() },
        { K::keepWishes, "keepWishes", false },
        { K::cardFooter, "cardFooter", true },
        { K::visitorMinutes, "visitorMinutes", std::int64_t { 5 } },
        { K::snowmenBuilt, "snowmenBuilt", std::int64_t { 0 } },
        { K::effect, "effect", std::string("snow") },
        { K::fireworksAmount, "fireworksAmount", 0.6 },
        { K::fireworksShow, "fireworksShow", true },
        { K::clickToLaunch, "clickToLaunch", false },
        { K::newYearShow, "newYearShow", true },
        { K::newYearShownYear, "newYearShownYear", std::int64_t { 0 } },
        { K::rainAmount, "rainAmount", 0.7 },
        { K::lightning, "lightning", true },
        { K::sakuraAmount, "sakuraAmount", 0.7 },
        { K::leavesAmount, "leavesAmount", 0.7 },
        { K::firefliesAmount, "firefliesAmount", 0.7 },
        { K::starfallAmount, "starfallAmount", 0.7 },
        { K::starfallStars, "starfallStars", true },
        { K::clickForMeteor, "clickForMeteor", false },
        { K::auroraBrightness, "auroraBrightness", 0.8 },
        { K::auroraSnow, "auroraSnow", true },
        { K::auroraNightSky, "auroraNightSky", true },
        { K::snowWallpaper, "snowWallpaper", std::string("w1-rooftop") },
        { K::leavesWallpaper, "leavesWallpaper", std::string("l1-countryside") },
        { K::fireworksWallpaper, "fireworksWallpaper", std::string("f1-oldtown") },
        { K::sakuraWallpaper, "sakuraWallpaper", std::string("s1-stroll") },
        { K::rainWallpaper, "rainWallpaper", std::string("r1-shop") },
        { K::santaInDecember, "santaInDecember", true },
        { K::fairyLights, "fairyLights", false },
        { K::hasOnboarded, "hasOnboarded", false },
    };
    return table;
}

} // namespace

TEST(SettingsKeys, NamesAndOrderOfEveryKey)
{
    // Must stop the test on a mismatch, since the loop indexes both lists up to settingCount.
    ASSERT_EQ(everyDefault().size(), settingCount);
    for (std::size_t i = 0; i < settingCount; ++i) {
        const Default& row = everyDefault()[i];
        EXPECT_EQ(SettingsKeys::allKeys()[i], row.key);
        EXPECT_STREQ(SettingsKeys::name(row.key), row.name);
        EXPECT_EQ(SettingsKeys::keyNamed(row.name), row.key);
    }
    // The migration flag lives in the same defaults but is no setting, so its name must not
    // resolve to a key.
    EXPECT_FALSE(SettingsKeys::keyNamed("pileHeightRangeV2").has_value());
}

TEST(SettingsKeys, RangesOfEveryNumber)
{
    struct Row {
        K key;
        double low, high;
    };
    const Row rows[] = { { K::amount, 0.1, 1 }, { K::speed, 0.5, 2 }, { K::wind, -1, 1 },
        { K::pileHeight, 6, 60 }, { K::fireworksAmount, 0.1, 1 }, { K::rainAmount, 0.1, 1 },
        { K::sakuraAmount, 0.1, 1 }, { K::leavesAmount, 0.1, 1 }, { K::firefliesAmount, 0.1, 1 },
        { K::starfallAmount, 0.1, 1 }, { K::auroraBrightness, 0.3, 1 } };
    std::set<K> numbers;
    for (const Row& row : rows) {
        const auto range = SettingsKeys::range(row.key);
        ASSERT_TRUE(range.has_value()) << SettingsKeys::name(row.key);
        EXPECT_DOUBLE_EQ(range->low, row.low);
        EXPECT_DOUBLE_EQ(range->high, row.high);
        numbers.insert(row.key);
    }
    // The reverse check: a key is of the number kind exactly when it has a row above. Integers
    // such as visitorMinutes are of another kind and have no row.
    for (K key : SettingsKeys::allKeys()) {
        EXPECT_EQ(SettingsKeys::kind(key) == SettingKind::number, numbers.count(key) == 1)
            << SettingsKeys::name(key);
    }
}

TEST(SettingsKeys, RestoreGroups)
{
    const auto names = [](SettingsPage page) {
        std::vector<std::string> list;
        for (K key : SettingsKeys::restoreGroup(page))
            list.emplace_back(SettingsKeys::name(key));
        return list;
    };
    EXPECT_EQ(names(SettingsPage::general),
        (Strings { "hideOverFullScreen", "fairyLights", "snowOverWindows", "behindWindows",
            "keepWindowsClear", "screensOff" }));
    EXPECT_EQ(names(SettingsPage::snow),
        (Strings { "amount", "heavySnow", "blizzard", "speed", "wind", "piling", "pileHeight" }));
    EXPECT_EQ(names(SettingsPage::fireworks),
        (Strings { "fireworksShow", "fireworksAmount", "newYearShow", "clickToLaunch" }));
    EXPECT_EQ(names(SettingsPage::rain), (Strings { "rainAmount", "wind", "lightning" }));
    EXPECT_EQ(names(SettingsPage::sakura), (Strings { "sakuraAmount", "wind" }));
    EXPECT_EQ(names(SettingsPage::leaves), (Strings { "leavesAmount", "wind" }));
    EXPECT_EQ(names(SettingsPage::fireflies), (Strings { "firefliesAmount" }));
    EXPECT_EQ(
        names(SettingsPage::starfall), (Strings { "starfallAmount", "starfallStars", "clickForMeteor" }));
    EXPECT_EQ(names(SettingsPage::aurora), (Strings { "auroraBrightness", "auroraNightSky", "auroraSnow" }));
    EXPECT_EQ(names(SettingsPage::snowPlay),
        (Strings { "playWithSnow", "selfBuildSnowmen", "foxStays", "visitorMinutes", "santaVisits",
            "santaAnyTime", "bellsShow", "santaName", "keepWishes", "cardFooter" }));
    EXPECT_TRUE(names(SettingsPage::wallpaper).empty());

    int restorable = 0;
    for (K key : SettingsKeys::allKeys())
        restorable += SettingsKeys::isRestorable(key) ? 1 : 0;
    // The groups above hold 41 entries, but wind stands in four of them (snow, rain, sakura and
    // leaves), which leaves 38 different keys. The other 11 of the 49 settings, such as isOn,
    // effect and hasOnboarded, are in no group.
    EXPECT_EQ(restorable, 38);
}

TEST(SettingsPages, RawValuesRoundTrip)
{
    for (SettingsPage page : allSettingsPages)
        EXPECT_EQ(settingsPageFromRawValue(rawValue(page)), page);
    EXPECT_EQ(rawValue(SettingsPage::snowPlay), "snowPlay");
    EXPECT_FALSE(settingsPageFromRawValue("Snow").has_value());
}

TEST_F(SettingsFixture, FreshStartReadsEveryRegisteredDefault)
{
    Settings& store = start();
    for (const Default& row : everyDefault())
        EXPECT_EQ(store.value(row.key), row.value) << row.name;
    EXPECT_EQ(store.effect(), WeatherEffect::snow);
    EXPECT_EQ(store.snowOverWindows(), SnowOverWindows::light);
}

TEST_F(SettingsFixture, FreshStartWritesOnlyTheMigrationFlag)
{
    start();
    // Registering a default must not store it. The one write is the flag that the pile height was
    // migrated, set even when there was no old height to move.
    EXPECT_EQ(defaults.totalWrites, 1);
    EXPECT_EQ(defaults.stored.size(), 1u);
    EXPECT_EQ(defaults.storedObject("pileHeightRangeV2"), DefaultsValue(true));
}

TEST_F(SettingsFixture, EveryKeyButTwoIsRegistered)
{
    start();
    for (const Default& row : everyDefault()) {
        const bool registered = defaults.object(row.name).has_value();
        // An answer from object() may come from the registered layer, so after a fresh start an
        // empty one means that no default was registered. The two exceptions still read as false
        // and as an empty list.
        EXPECT_EQ(registered, row.key != K::blizzard && row.key != K::screensOff) << row.name;
    }
}

TEST_F(SettingsFixture, ReduceMotionPicksGentlerDefaultsButStoredValuesWin)
{
    Settings& reduced = start(true);
    EXPECT_DOUBLE_EQ(reduced.amount(), 0.35);
    EXPECT_FALSE(reduced.lightning());

    // Restarting destroys the previous store, so the reference reduced must not be used from here
    // on. The normal values return, which shows that the gentler ones were not stored.
    Settings& normal = start(false);
    EXPECT_DOUBLE_EQ(normal.amount(), 1.0);
    EXPECT_TRUE(normal.lightning());

    defaults.setObject("amount", 0.6);
    defaults.setObject("lightning", true);
    EXPECT_DOUBLE_EQ(start(true).amount(), 0.6);
    EXPECT_TRUE(settings->lightning());
}

TEST_F(SettingsFixture, StoredValuesAreReadBackWithTheirRules)
{
    struct Case {
        K key;
        DefaultsValue stored;
        DefaultsValue expected;
    };
    // Finite numbers are clamped to their range: 5.0 becomes 1.0, and a pile height of 2.0 becomes
    // 6.0. NaN and both infinities go to the low end, which is why inf gives 0.1 and not 1.0. A
    // value outside a fixed choice returns to the default: 3 visitor minutes become 5, and
    // l2-village as snow wallpaper gives w1-rooftop. A negative snowman count becomes 0, while the
    // year is kept as stored, even -7.
    const Case cases[] = {
        { K::amount, 5.0, 1.0 },
        { K::amount, 0.0, 0.1 },
        { K::amount, -inf, 0.1 },
        { K::amount, nan, 0.1 },
        { K::amount, inf, 0.1 },
        { K::wind, nan, -1.0 },
        { K::wind, -0.4, -0.4 },
        { K::pileHeight, 2.0, 6.0 },
        { K::auroraBrightness, 0.1, 0.3 },
        { K::speed, 3.0, 2.0 },
        { K::visitorMinutes, std::int64_t { 3 }, std::int64_t { 5 } },
        { K::visitorMinutes, std::int64_t { 0 }, std::int64_t { 0 } },
        { K::visitorMinutes, std::int64_t { 10 }, std::int64_t { 10 } },
        { K::snowmenBuilt, std::int64_t { -4 }, std::int64_t { 0 } },
        { K::snowmenBuilt, std::int64_t { 12 }, std::int64_t { 12 } },
        { K::newYearShownYear, std::int64_t { -7 }, std::int64_t { -7 } },
        { K::snowOverWindows, std::int64_t { 0 }, std::int64_t { 0 } },
        { K::snowOverWindows, std::int64_t { 2 }, std::int64_t { 2 } },
        { K::snowOverWindows, std::int64_t { 3 }, std::int64_t { 1 } },
        { K::snowOverWindows, std::int64_t { -1 }, std::int64_t { 1 } },
        { K::snowWallpaper, std::string("l2-village"), std::string("w1-rooftop") },
        { K::snowWallpaper, std::string("w6-himalaya"), std::string("w6-himalaya") },
        { K::rainWallpaper, std::string("r2-avenue"), std::string("r2-avenue") },
        { K::leavesWallpaper, std::string("nothing"), std::string("l1-countryside") },
        { K::effect, std::string("fireflies"), std::string("snow") },
        { K::effect, std::string("aurora"), std::string("aurora") },
        { K::effect, std::string("Aurora"), std::string("snow") },
        // Values of the wrong kind go through the defaults' conversion, then the rule.
        { K::amount, std::string("abc"), 0.1 },
        { K::amount, std::string("0.5"), 0.5 },
        { K::isOn, std::string("no"), false },
        { K::isOn, std::string("YES"), true },
        { K::piling, std::int64_t { 0 }, false },
        { K::screensOff, std::string("A"), Strings {} },
        { K::santaName, std::int64_t { 5 }, std::string("5") },
        { K::santaName, Strings { "Ann" }, std::string() },
        { K::visitorMinutes, 2.9, std::int64_t { 2 } }, // a number read as an integer is truncated
        { K::visitorMinutes, std::string("10"), std::int64_t { 10 } },
        { K::effect, true, std::string("snow") },
    };
    for (const Case& c : cases) {
        // Emptying the store also drops the migration flag left by the previous case, so the
        // migration runs again for each row. The pile height row uses 2.0, too low to be raised to
        // 60, and so shows the clamp alone.
        defaults.stored.clear();
        defaults.setObject(SettingsKeys::name(c.key), c.stored);
        // The pointer difference is the row's index, which tells apart rows that share a key.
        EXPECT_EQ(start().value(c.key), c.expected) << SettingsKeys::name(c.key) << " case " << (&c - cases);
    }
}

TEST_F(SettingsFixture, UnregisteredKeysReadFalseAndEmpty)
{
    Settings& store = start();
    EXPECT_FALSE(store.blizzard());
    EXPECT_TRUE(store.screensOff().isEmpty());
}

TEST_F(SettingsFixture, PileHeightMigratesOnce)
{
    defaults.setObject("pileHeight", 45.0);
    // Without the flag, an old height of 45 is raised to the top of the range, and the new value
    // is written back.
    EXPECT_DOUBLE_EQ(start().pileHeight(), 60.0);
    EXPECT_EQ(defaults.storedObject("pileHeight"), DefaultsValue(60.0));

    // Clearing removes the flag as well, so the migration runs once more. 29.9 lies just under the
    // bound of 30 and stays.
    defaults.stored.clear();
    defaults.setObject("pileHeight", 29.9);
    EXPECT_DOUBLE_EQ(start().pileHeight(), 29.9);

    // The flag is set by now, so 45 is a new choice and must survive. The second restart checks
    // that the first one did not alter it.
    settings->setPileHeight(45.0);
    EXPECT_DOUBLE_EQ(start().pileHeight(), 45.0);
    EXPECT_DOUBLE_EQ(start().pileHeight(), 45.0);
}

TEST_F(SettingsFixture, MigrationReadsTheOldHeightAsText)
{
    // This covers two rules at once: the text is read as a number, and exactly 30 already counts
    // as a height to raise. Left alone, it would read as 30, not 60.
    defaults.setObject("pileHeight", std::string("30"));
    EXPECT_DOUBLE_EQ(start().pileHeight(), 60.0);
}

TEST_F(SettingsFixture, RetiredKeysAreRemovedAtStart)
{
    // The keys come from the list under test itself, so a key added there is covered without a
    // change here.
    for (const char* key : SettingsKeys::retiredKeys)
        defaults.setObject(key, true);
    start();
    for (const char* key : SettingsKeys::retiredKeys)
        EXPECT_FALSE(defaults.storedObject(key).has_value()) << key;
}

} // namespace kelvara::app::testing
