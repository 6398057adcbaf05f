// The overlay controller's pauses on the real session buses: a private D-Bus daemon with a stand-in
// screen saver and logind, the real notices reader, and overlays without windows.
#include "tests/Platform/X11/FakeSessionServices.hpp"
#include "tests/Platform/X11/PrivateDesktop.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include "Platform/X11/X11SessionNotices.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <QTest>

namespace kelvara::app::testing {

namespace {

using kelvara::testing::FakeSessionServices;
using kelvara::testing::PrivateBusConnection;
using kelvara::testing::PrivateDesktop;

class ControllerSessionTest : public OverlayControllerTest {
protected:
    // The controller is inherited, and base members are destroyed after those declared here.
    // Without this reset it would outlive realNotices.
    ~ControllerSessionTest() override { controller.reset(); } // before the notices it watches go

    // The stand-in services and a controller that hears them through the real notices reader.
    OverlayController& startOnBus(const QString& clientName)
    {
        const QString bus = PrivateDesktop::shared().busAddress();
        services = std::make_unique<FakeSessionServices>(bus);
        client = std::make_unique<PrivateBusConnection>(bus, clientName);
        // One private connection fills both bus parameters. On a real machine logind is on the
        // system bus and the screen saver on the session bus; here both are on the same daemon.
        realNotices = std::make_unique<platform::X11SessionNotices>(
            client->connection(), client->connection(), motion);
        controller = std::make_unique<OverlayController>(debug, settings, power, playState,
            OverlayServices {
                scheduler, clock, *realNotices, session, screens, defaults, factory, panels, folder() });
        controller->startWatching();
        return *controller;
    }
    // Waits up to 20 seconds until each overlay's view agrees with the expected state. With no
    // overlays the loop finds no mismatch, so the answer is then true for either value.
    bool running(bool expected)
    {
        return QTest::qWaitFor(
            [this, expected] {
                for (const Overlay& overlay : controller->overlays()) {
                    if (overlay.view->isRunning() != expected)
                        return false;
                }
                return true;
            },
            20000);
    }

    // These three are destroyed in reverse order: the reader goes first, then the connection it
    // was built on, then the services.
    std::unique_ptr<FakeSessionServices> services;
    std::unique_ptr<PrivateBusConnection> client;
    std::unique_ptr<platform::X11SessionNotices> realNotices;
};

} // namespace

TEST_F(ControllerSessionTest, TheScreenSaverStartingPausesTheOverlayAndItsEndResumesIt)
{
    KELVARA_NEED_BUS();
    OverlayController& overlay = startOnBus(QStringLiteral("controller saver client"));
    ASSERT_TRUE(services->isRegistered());
    // Seen running first, so that the stop below can be put down to the screen saver and not to an
    // overlay that had never started.
    ASSERT_TRUE(running(true));

    services->announceScreenSaver(true);
    EXPECT_TRUE(running(false));
    EXPECT_TRUE(overlay.screenSaverRunning);

    services->announceScreenSaver(false);
    EXPECT_TRUE(running(true));
    EXPECT_FALSE(overlay.screenSaverRunning);
}

TEST_F(ControllerSessionTest, ASleepIsHeldUntilThePlayIsSavedAndTheOverlayStops)
{
    KELVARA_NEED_BUS();
    OverlayController& overlay = startOnBus(QStringLiteral("controller sleep client"));
    ASSERT_TRUE(running(true));
    // The delay has to be held and the file absent before the sleep is announced; otherwise the
    // checks below could pass on the starting state.
    ASSERT_TRUE(services->newestDelayHeld());
    ASSERT_FALSE(QFile::exists(filePath()));

    services->prepareForSleep(true);
    EXPECT_TRUE(running(false));
    EXPECT_TRUE(QFile::exists(filePath())) << "the play was saved";
    // The release is no D-Bus message but the closing of a file descriptor, so the test has to
    // keep asking until it shows.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !services->newestDelayHeld(); }, 20000))
        << "and the sleep let go";

    services->prepareForSleep(false);
    EXPECT_TRUE(running(true));
    EXPECT_FALSE(overlay.systemSleeping);
}

} // namespace kelvara::app::testing
