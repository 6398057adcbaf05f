// The overlay controller on a real X server: real overlay windows and weather views over Xvfb's screen,
// saving to a private folder. Skips when Xvfb is missing. (Xvfb offers no way to split its screen into
// monitors; screens coming and going are tested on fake screens.)

#include "Engine/Simulation.hpp"
#include "Kelvara/DebugOptions.hpp"
#include "Kelvara/OverlayController.hpp"
#include "Kelvara/AuroraWindow.hpp"
#include "Kelvara/PlayState.hpp"
#include "Kelvara/PowerMonitor.hpp"
#include "Kelvara/Settings.hpp"
#include "Kelvara/WeatherView.hpp"
#include "Kelvara/WindowOverlay.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "Platform/X11/QtFrameClock.hpp"
#include "Platform/X11/QtScheduler.hpp"
#include "Platform/X11/QtScreenSource.hpp"
#include "Platform/X11/XcbPointer.hpp"
#include "tests/gpu/XvfbServer.hpp"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace kelvara::app::testing {

namespace {

// Set by main before the tests run when there is no X server; while it is empty, the tests go
// ahead.
std::string skipReason;

// Joins real Qt and XCB screens, clock, scheduler and pointer to fakes for notices, session,
// defaults, motion and power. All of these outlive a single controller, so calling start() again
// within a test acts like a restart of the application with the same settings and save folder.
class OverlayDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    }

    OverlayController& start()
    {
        // The old controller must be gone before the new one is built, as both use the same
        // services and folder. Assigning the new one alone would construct it while the old one
        // still lived.
        controller.reset();
        controller = std::make_unique<OverlayController>(debug, settings, power, playState,
            OverlayServices { scheduler, clock, notices, session, screens, defaults, factory, panels,
                dir.path() + QStringLiteral("/Kelvara") });
        controller->startWatching();
        return *controller;
    }

    // The cast is unchecked and relies on the controller's views coming from factory, a
    // WindowOverlayFactory.
    static WindowOverlay& windowOverlay(Overlay& overlay) { return static_cast<WindowOverlay&>(*overlay.view); }

    // An empty desktop's window poll: the world lays out its ground, then gets its saved play.
    void pollAndRestore()
    {
        for (Overlay& overlay : controller->overlays()) {
            windowOverlay(overlay).view().update({}, false, false, {}, {}, 0, clock.now());
            controller->restoreDisplay(overlay);
        }
    }

    // Members are destroyed in reverse order, so controller, declared last, goes before the
    // services it was given, and the folder goes last. A member built from another, such as
    // pointer from pointerSource, must come after it.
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

} // namespace

TEST_F(OverlayDesktopTest, TheScreenShowsItsOverlayAndKeepsItsSnowmenOverARestart)
{
    OverlayController& overlay = start();
    const std::vector<platform::ScreenInfo> list = screens.screens();
    ASSERT_EQ(overlay.overlays().size(), list.size());
    WindowOverlay& window = windowOverlay(overlay.overlays()[0]);
    EXPECT_EQ(overlay.overlays()[0].screenKey, list[0].key);
    EXPECT_EQ(window.frame(), list[0].frame);
    EXPECT_EQ(window.view().displayID(), list[0].displayNumber);
    EXPECT_EQ(window.world().width, list[0].frame.width);
    EXPECT_TRUE(window.isRunning());
    EXPECT_EQ(window.view().auroraPanel, static_cast<AuroraPanel*>(&window.auroraWindow()));

    SavedSnowman snowman;
    snowman.x = 300;
    snowman.offset = 300;
    snowman.radii = { 20, 15, 10 };
    overlay.pendingSnowmen[list[0].key] = { snowman };
    // No connected screen has this key, so this snowman has to be taken in by the home screen.
    // That is why two are expected under list[0].key after the restart, though only one was put
    // there.
    overlay.pendingSnowmen["elsewhere"] = { snowman };
    pollAndRestore();
    EXPECT_TRUE(overlay.pendingSnowmen.empty()) << "the home screen took its own and the detached screen's";
    EXPECT_EQ(overlay.saveSnowmen(), SnowmenFile::WriteResult::written);

    start();
    ASSERT_EQ(controller->pendingSnowmen[list[0].key].size(), 2u);
    pollAndRestore();
    // Restoring, saving and loading once more must still give two; a snowman lost or written twice
    // on the way would change the count.
    controller->saveSnowmen();
    start();
    EXPECT_EQ(controller->pendingSnowmen[list[0].key].size(), 2u);
}

TEST_F(OverlayDesktopTest, APloughSentByCommandIsReportedFinishedByTheScreensView)
{
    OverlayController& overlay = start();
    pollAndRestore();
    WindowOverlay& window = windowOverlay(overlay.overlays()[0]);
    overlay.sendPlough();
    ASSERT_TRUE(window.world().plough.has_value());
    EXPECT_TRUE(playState.ploughDriving());

    double now = clock.now();
    // This frame lets the view see the plough while it is still there. The plough is then cleared
    // by hand, and the next frame, 1/60 s later, finds it gone and ends ploughDriving().
    window.view().frame(now);
    EXPECT_TRUE(playState.ploughDriving());
    window.world().plough.reset(); // driven off the screen
    window.view().frame(now + 1.0 / 60);
    EXPECT_FALSE(playState.ploughDriving());
}

} // namespace kelvara::app::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Must come before QGuiApplication, which reads the display and platform variables that the
    // server object sets. Being declared first, it is also destroyed last, so the application
    // disconnects while the server still runs.
    kelvara::app::testing::XvfbServer xvfb("1280x800x24");
    if (!xvfb.running()) {
        kelvara::app::testing::skipReason = "Xvfb is not installed: no X server for the overlay windows";
        // Qt still needs a platform it can start on without a display, so that the tests can run
        // as far as their skip.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
