/*
 * Checks how ConnectedScreens turns the platform's screen list into named entries, follows its
 * changes and picks the screens for weather. The fake source holds both the list and its watchers:
 * a test edits the list, then calls changed() to announce it. A ConnectedScreens watches the
 * source for as long as it lives, so the source is declared first and outlives it.
 */
#include "Kelvara/State/Screens.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelvara::app {

namespace {

platform::ScreenInfo screen(const char* key, const char* name, bool builtIn = false, std::uint32_t number = 0)
{
    return platform::ScreenInfo { key, name, builtIn, number };
}

std::vector<std::string> keys(const std::vector<platform::ScreenInfo>& screens)
{
    std::vector<std::string> result;
    for (const auto& each : screens)
        result.push_back(each.key);
    return result;
}

} // namespace

TEST(ConnectedScreens, IdenticalNamesAreNumberedInScreenOrder)
{
    platform::FakeScreenSource source;
    source.list = { screen("A", "Monitor"), screen("B", "Built-in Panel", true), screen("C", "Monitor") };
    ConnectedScreens screens(source);
    ASSERT_EQ(screens.screens().size(), 3u);
    // The first entry is the main screen, even though B is the built-in one. Names that occur once
    // stay plain, and numbers count within a name, so C is the second Monitor although it is third
    // in the list.
    EXPECT_EQ(screens.screens()[0], (ConnectedScreens::Screen { "A", "Monitor (1)", true, false }));
    EXPECT_EQ(screens.screens()[1], (ConnectedScreens::Screen { "B", "Built-in Panel", false, true }));
    EXPECT_EQ(screens.screens()[2], (ConnectedScreens::Screen { "C", "Monitor (2)", false, false }));
}

TEST(ConnectedScreens, AnnouncesOnlyWhenTheListChanged)
{
    platform::FakeScreenSource source;
    source.list = { screen("A", "Monitor") };
    ConnectedScreens screens(source);
    QSignalSpy changed(&screens, &ConnectedScreens::screensChanged);

    source.changed(); // e.g. a resolution change: nothing the list shows
    EXPECT_EQ(changed.count(), 0);

    source.list.push_back(screen("B", "Monitor"));
    source.changed();
    EXPECT_EQ(changed.count(), 1);
    // The newcomer renames the older screen too, from "Monitor" to "Monitor (1)", under the same
    // single signal.
    EXPECT_EQ(screens.screens()[0].name, QStringLiteral("Monitor (1)"));

    std::swap(source.list[0], source.list[1]); // the primary changed
    source.changed();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(screens.screens()[0].isMain);
    EXPECT_EQ(screens.screens()[0].id, QStringLiteral("B"));
}

TEST(ConnectedScreens, StopsFollowingWhenReleased)
{
    platform::FakeScreenSource source;
    {
        ConnectedScreens screens(source);
    }
    EXPECT_TRUE(source.watchers.empty());
}

TEST(ConnectedScreens, ScreensForWeatherHonourTheOffListButNeverShowNone)
{
    const std::vector<platform::ScreenInfo> list { screen("A", "a"), screen("B", "b"), screen("C", "c") };
    EXPECT_EQ(
        keys(ConnectedScreens::screensForWeather(list, { "B" })), (std::vector<std::string> { "A", "C" }));
    // Switching off all screens counts as switching off none, and an unknown key such as X hides
    // nothing.
    EXPECT_EQ(keys(ConnectedScreens::screensForWeather(list, { "A", "B", "C" })),
        (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(keys(ConnectedScreens::screensForWeather(list, { "X" })),
        (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_TRUE(ConnectedScreens::screensForWeather({}, { "A" }).empty());
}

} // namespace kelvara::app
