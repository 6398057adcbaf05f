// The overlay controller over Xvfb's one screen. Skips when Xvfb is missing. (Several monitors are tested
// on Xorg's dummy outputs, which Xvfb cannot offer.)

#include "Engine/World/SnowStore.hpp"
#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/Overlay/ControllerDesktopFixture.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvara::app::testing {

using OverlayDesktopTest = ControllerDesktopTest;

// Restarts are played by calling start() again: it destroys the old controller and builds another
// on the same folder, so the snowmen can come back only through what was saved.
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
    // This key matches no connected screen, so its snowman has to be taken in by the home screen.
    overlay.pendingSnowmen["elsewhere"] = { snowman };
    pollAndRestore();
    EXPECT_TRUE(overlay.pendingSnowmen.empty()) << "the home screen took its own and the detached screen's";
    EXPECT_EQ(overlay.saveSnowmen(), SnowmenFile::WriteResult::written);

    // From here on the references overlay and window are dangling, because start() destroyed what
    // they referred to; the test goes through controller instead.
    start();
    // Two are expected under the one key: the screen's own snowman and the one adopted from
    // "elsewhere".
    ASSERT_EQ(controller->pendingSnowmen[list[0].key].size(), 2u);
    pollAndRestore();
    controller->saveSnowmen();
    start();
    // A second round of restoring and saving must still give 2; more would mean that snowmen are
    // duplicated at each restart.
    EXPECT_EQ(controller->pendingSnowmen[list[0].key].size(), 2u);
}

// The first half asks the factory for an overlay directly, with no controller involved; the second
// lets the controller make and run its own.
TEST_F(OverlayDesktopTest, ANewOverlayStaysStoppedUntilTheControllerRunsIt)
{
    const std::vector<platform::ScreenInfo> list = screens.screens();
    OverlaySpec spec;
    spec.screen = list[0];
    spec.snowStore = std::make_shared<SnowStore>();
    const std::unique_ptr<ScreenOverlay> made = factory.makeOverlay(spec);
    EXPECT_FALSE(made->isRunning()) << "its windows are hidden, so the first run must show them";

    OverlayController& overlay = start();
    ASSERT_FALSE(overlay.overlays().empty());
    EXPECT_TRUE(overlay.overlays()[0].view->isRunning());
}

TEST_F(OverlayDesktopTest, APloughSentByCommandIsReportedFinishedByTheScreensView)
{
    OverlayController& overlay = start();
    pollAndRestore();
    WindowOverlay& window = windowOverlay(overlay.overlays()[0]);
    overlay.sendPlough();
    ASSERT_TRUE(window.world().toys.plough.has_value());
    // The play state knows of the plough as soon as it is sent, before any frame has run.
    EXPECT_TRUE(playState.ploughDriving());

    // The time is read once, so the second frame comes exactly 1/60 second after the first however
    // long the test takes.
    double now = clock.now();
    window.view().frame(now);
    EXPECT_TRUE(playState.ploughDriving());
    window.world().toys.plough.reset(); // driven off the screen
    // The end is noticed by a frame: the one before saw the plough in the world, this one finds it
    // gone and reports it.
    window.view().frame(now + 1.0 / 60);
    EXPECT_FALSE(playState.ploughDriving());
}

} // namespace kelvara::app::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The server and the platform variable must be settled before QGuiApplication is constructed,
    // since Qt chooses and opens its platform there. Being declared first, the server object also
    // outlives the application.
    kelvara::app::testing::XvfbServer xvfb("1280x800x24");
    if (!xvfb.running()) {
        kelvara::app::testing::ControllerDesktopTest::skipReason
            = "Xvfb is not installed: no X server for the overlay windows";
        // Without a server the offscreen platform still lets the application start, so the fixture
        // can skip its tests with the reason instead of Qt aborting.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
