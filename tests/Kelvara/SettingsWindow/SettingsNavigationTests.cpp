// The page the settings window shows and how it is remembered.

#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

namespace kelvara::app::testing {

// Each case puts a raw value in the store, builds the navigation on it and checks the page it
// picks. An unusable value must lead to General and still be left in the store as it was.
TEST_F(SettingsWindowTest, TheRememberedPageIsRestoredOrFallsBackToGeneralWithoutAWrite)
{
    struct Case {
        std::optional<platform::DefaultsValue> stored;
        SettingsPage expected;
    };
    const Case cases[] = {
        { std::nullopt, SettingsPage::general }, // a fresh install
        { std::string("wallpaper"), SettingsPage::wallpaper },
        { std::string("snowPlay"), SettingsPage::snowPlay }, { std::string("aurora"), SettingsPage::aurora },
        { std::string("Wallpaper"), SettingsPage::general }, // case matters
        { std::string("settings"), SettingsPage::general }, { std::string(""), SettingsPage::general },
        { std::string("fireflies"), SettingsPage::general }, // effects not offered
        { std::string("starfall"), SettingsPage::general },
        { std::int64_t { 3 }, SettingsPage::general }, // not a text at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? ::testing::PrintToString(*c.stored) : "nothing");
        // Clears what the previous case left, so that the first kind of case really finds no key.
        defaults.stored.erase(SettingsNavigation::key);
        if (c.stored)
            defaults.stored[SettingsNavigation::key] = *c.stored;
        // The count runs on over all cases, so only the difference across the start says anything.
        const int writes = defaults.writesOf(SettingsNavigation::key);
        EXPECT_EQ(startNavigation().page(), c.expected);
        EXPECT_EQ(defaults.writesOf(SettingsNavigation::key), writes) << "nothing written at start";
        // Skipped for the empty case, since indexing the map would itself create the missing
        // entry.
        if (c.stored) {
            EXPECT_EQ(defaults.stored[SettingsNavigation::key], *c.stored) << "the old text stays";
        }
    }
}

TEST_F(SettingsWindowTest, EveryAssignmentIsWrittenButOnlyAChangeIsAnnounced)
{
    SettingsNavigation& pages = startNavigation();
    QSignalSpy changes(&pages, &SettingsNavigation::pageChanged);
    // Nothing is stored, so the navigation starts on General and this first call is a change; the
    // second is not, but is written all the same.
    pages.setPage(SettingsPage::snowPlay);
    pages.setPage(SettingsPage::snowPlay);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(defaults.writesOf(SettingsNavigation::key), 2);
    EXPECT_EQ(defaults.stored[SettingsNavigation::key], platform::DefaultsValue(std::string("snowPlay")));
}

TEST(SettingsPageInfo, EffectPagesTakeTheirEffectsTitles)
{
    EXPECT_EQ(pageForEffect(WeatherEffect::leaves), SettingsPage::leaves);
    EXPECT_EQ(pageTitle(pageForEffect(WeatherEffect::leaves)), "Autumn");
    EXPECT_EQ(pageTitle(SettingsPage::snowPlay), "Snow Play");
    // Going from effect to page and back must return the same effect, so no two effects may share
    // a page.
    for (WeatherEffect effect : allWeatherEffects)
        EXPECT_EQ(pageEffect(pageForEffect(effect)), effect);
    // A page that belongs to no effect gives an empty result, so callers must check before using
    // it.
    EXPECT_EQ(pageEffect(SettingsPage::wallpaper), std::nullopt);
}

} // namespace kelvara::app::testing
