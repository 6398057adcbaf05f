#pragma once
// An application delegate over fakes and no screens, so no overlay is ever made: for the tray and the
// windows it opens.

#include "Kelvara/Shell/AppDelegate.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeFrameClock.hpp"
#include "Platform/Fakes/FakeGlobalShortcuts.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "Platform/Fakes/FakeSingleInstance.hpp"

#include <memory>

namespace kelvara::app::testing {

struct NoOverlays final : OverlayFactory {
    std::unique_ptr<ScreenOverlay> makeOverlay(const OverlaySpec&) override { return nullptr; }
};

struct FakeApp {
    // A returning user: the welcome was done on an earlier run.
    void makeDelegate(platform::ProcessLauncher* launcher = nullptr)
    {
        defaults.setObject("hasOnboarded", true);
        OverlayServices overlay { scheduler, clock, notices, session, screens, defaults, overlays, panels,
            {} };
        AppServices services { defaults, motion, power, loginItems, instance, shortcuts, overlay, [] {} };
        services.launcher = launcher;
        services.modifierKeys = modifierKeys;
        services.desktopPicture = desktopPicture;
        services.wallpaperFolder = wallpaperFolder;
        delegate = std::make_unique<AppDelegate>(services);
    }

    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    platform::FakePowerSource power;
    platform::FakeLoginItemService loginItems;
    platform::FakeSingleInstance instance;
    platform::FakeGlobalShortcuts shortcuts;
    platform::FakeScheduler scheduler;
    platform::FakeFrameClock clock;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeScreenSource screens;
    NoOverlays overlays;
    FloatingPanels panels;
    platform::DesktopPicture* desktopPicture = nullptr; // none: no wallpaper manager
    platform::ModifierKeys* modifierKeys = nullptr; // none: the panel never shows its debug section
    QString wallpaperFolder;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace kelvara::app::testing
