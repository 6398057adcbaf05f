#pragma once
// The overlay controller on a real X server: real overlay windows and weather views on the process's own
// display, with fake session notices and defaults, saving to a private folder.

#include "Engine/World/Simulation.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "Kelvara/Overlay/OverlayController.hpp"
#include "Kelvara/Overlay/WindowOverlay.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/PowerMonitor.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "Platform/X11/QtFrameClock.hpp"
#include "Platform/X11/QtScheduler.hpp"
#include "Platform/X11/QtScreenSource.hpp"
#include "Platform/X11/XcbPointer.hpp"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>

namespace kelvara::app::testing {

class ControllerDesktopTest : public ::testing::Test {
public:
    // Set by main when there is no X server to run on.
    static inline std::string skipReason;

protected:
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    }

    OverlayController& start()
    {
        controller.reset();
        controller = std::make_unique<OverlayController>(debug, settings, power, playState,
            OverlayServices { scheduler, clock, notices, session, screens, defaults, factory, panels,
                dir.path() + QStringLiteral("/Kelvara") });
        controller->startWatching();
        return *controller;
    }

    // The controller reading the real desktop's windows and docks.
    OverlayController& startPolling(platform::WindowServer& windows, platform::DockSource& dock)
    {
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            dir.path() + QStringLiteral("/Kelvara") };
        services.windows = &windows;
        services.dock = &dock;
        services.pointer = &pointerSource;
        controller = std::make_unique<OverlayController>(debug, settings, power, playState, services);
        controller->startWatching();
        return *controller;
    }

    // Steps the world by hand, as many seconds of snow as asked, without waiting for the frame clock.
    static void snowFor(Simulation& world, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            world.advance(1.0 / 60.0);
    }

    // The snow lying on a pile, in square points.
    static double snowOn(const Pile& pile)
    {
        return std::accumulate(pile.heights().begin(), pile.heights().end(), 0.0);
    }

    static WindowOverlay& windowOverlay(Overlay& overlay)
    {
        return static_cast<WindowOverlay&>(*overlay.view);
    }

    // An empty desktop's window poll: the world lays out its ground, then gets its saved play.
    void pollAndRestore()
    {
        for (Overlay& overlay : controller->overlays()) {
            windowOverlay(overlay).view().update({}, false, false, {}, {}, 0, clock.now());
            controller->restoreDisplay(overlay);
        }
    }

    QTemporaryDir dir;
    platform::QtScheduler scheduler;
    platform::QtFrameClock clock;
    platform::XcbPointer pointerSource;
    platform::SharedPointer pointer { pointerSource };
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::QtScreenSource screens;
    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    platform::FakePowerSource powerSource;
    WindowOverlayFactory factory { WindowOverlay::Services { clock, pointer, ViewDefaults {}, nullptr } };
    FloatingPanels panels;
    Settings settings { defaults, motion };
    DebugOptions debug;
    PowerMonitor power { powerSource };
    PlayState playState { scheduler };
    std::unique_ptr<OverlayController> controller;
};

} // namespace kelvara::app::testing
