#pragma once
// A settings window's models over in-memory defaults and a hand-driven scheduler.

#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/SettingsWindow/SettingsWindow.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <memory>

namespace kelvara::app::testing {

class SettingsWindowTest : public SettingsFixture {
protected:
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
        return SettingsModels { *settings, playState, *navigation, scheduler, actions };
    }

    SettingsWindow& openWindow()
    {
        window = std::make_unique<SettingsWindow>(models());
        return *window;
    }

    platform::FakeScheduler scheduler;
    PlayState playState { scheduler };
    AppActions actions;
    std::unique_ptr<SettingsNavigation> navigation;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace kelvara::app::testing
