/*
 * Builds the window on demand: openWindow() asks models(), which starts the navigation, which
 * starts the settings, the last two only when they are missing. A test can therefore prepare the
 * settings first and open the window last. The window works on the fixture's own objects, so a
 * test that starts over must reset the window before the navigation and the settings.
 */
#pragma once
// A settings window's models over in-memory defaults and a hand-driven scheduler.

#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/SettingsWindow/SettingsWindow.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Platform/Fakes/FakeGlobalShortcuts.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <memory>

namespace kelvara::app::testing {

class SettingsWindowTest : public SettingsFixture {
protected:
    static platform::FakeScreenSource oneScreen()
    {
        platform::FakeScreenSource source;
        source.list = { { "BUILTIN-KEY", "eDP-1", true, 0 } };
        return source;
    }

    SettingsNavigation& startNavigation()
    {
        if (!settings)
            start();
        navigation = std::make_unique<SettingsNavigation>(defaults);
        return *navigation;
    }

    SettingsModels models()
    {
        if (!navigation)
            startNavigation();
        SettingsModels made { *settings, playState, *navigation, scheduler, loginItem, shortcuts, screens,
            actions };
        made.diary = &defaults;
        return made;
    }

    SettingsWindow& openWindow()
    {
        // On a second call the new window is built before the assignment destroys the old one, so
        // both exist for a moment.
        window = std::make_unique<SettingsWindow>(models());
        return *window;
    }

    platform::FakeScheduler scheduler;
    PlayState playState { scheduler };
    platform::FakeLoginItemService loginService;
    LoginItem loginItem { loginService };
    platform::FakeGlobalShortcuts globalShortcuts;
    DefaultsShortcutStore shortcutStore { defaults };
    AppShortcuts shortcuts { globalShortcuts, shortcutStore };
    // One built-in screen unless a test connects more.
    platform::FakeScreenSource screens = oneScreen();
    AppActions actions;
    // Members are destroyed in reverse order, so the window goes first, then the navigation, then
    // the models declared above.
    std::unique_ptr<SettingsNavigation> navigation;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace kelvara::app::testing
