// The overlay controller on two real monitors side by side: Xorg's dummy outputs DUMMY0 (1024×768) and
// DUMMY1 (800×600, right of it), switched off and on again with xrandr. Skips when that server cannot start.

#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/Overlay/ControllerDesktopFixture.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include "Kelvara/Overlay/OverlayWindow.hpp"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kelvara::app::testing {

namespace {

// Runs the controller against a real X server, changing the desktop with xrandr and xdotool and
// then running the event loop until the change shows in the controller or its worlds. main brings
// up the server and its second output before Qt connects, or leaves a skip reason for the fixture.
// The tests share that one server, so an output switched off by one test stays off for the next
// until SetUp switches it on again.
const QString secondOutput = QStringLiteral("DUMMY1");

// True only when xrandr started, ended within ten seconds, did not crash and returned 0. That says
// nothing about Qt having seen the new layout, so callers wait for the screens or overlays to
// change as well.
bool xrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool secondScreenOn()
{
    return xrandr({ QStringLiteral("--output"), secondOutput, QStringLiteral("--mode"),
        QStringLiteral("800x600"), QStringLiteral("--right-of"), QStringLiteral("DUMMY0") });
}

// Events are processed while waiting, since Qt learns of a screen coming or going through its
// event loop; a plain sleep would never see it.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return OverlayDesktop::processEventsUntil(done, timeoutMs);
}

// Where the X server has put a window's top-left corner.
QPoint placedAt(const QWindow& window)
{
    const QString info = OverlayDesktop::run(
        QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window.winId()) });
    const auto value = [&info](const char* label) {
        const QRegularExpressionMatch match
            = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        // With no match, as when xwininfo printed nothing, the result is -1. Neither screen starts
        // there (the origins are 0,0 and 1024,0), so a failed query can't pass for a placed
        // window.
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return { value("Absolute upper-left X"), value("Absolute upper-left Y") };
}

SavedSnowman snowmanAt(double x)
{
    SavedSnowman snowman;
    snowman.x = x;
    snowman.offset = x;
    snowman.radii = { 20, 15, 10 };
    return snowman;
}

class TwoScreensTest : public ControllerDesktopTest {
protected:
    void SetUp() override
    {
        ControllerDesktopTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check, a run with
        // no X server would go on to call xrandr and fail instead of skipping.
        if (IsSkipped())
            return;
        if (QGuiApplication::screens().size() != 2) { // a test before switched it off
            ASSERT_TRUE(secondScreenOn() && waitFor([] { return QGuiApplication::screens().size() == 2; }));
        }
    }

    // Null when no overlay has the key, which is how a test sees that a screen is gone. The
    // pointer leads into the controller's own collection, so look it up again after a screen
    // change or a restart.
    Overlay* overlayOn(const std::string& key)
    {
        for (Overlay& overlay : controller->overlays())
            if (overlay.screenKey == key)
                return &overlay;
        return nullptr;
    }
};

} // namespace

TEST_F(TwoScreensTest, EveryScreenShowsItsOwnOverlayWhereTheScreenIs)
{
    OverlayController& overlay = start();
    const std::vector<platform::ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(overlay.overlays().size(), 2u);
    // Overlays and waiting snowmen are both looked up by key, so two alike outputs must still get
    // different ones.
    EXPECT_NE(list[0].key, list[1].key);
    EXPECT_NE(list[0].displayNumber, list[1].displayNumber);
    EXPECT_EQ(list[1].frame, (kelvara::Rect { 1024, 0, 800, 600 }));

    for (std::size_t i = 0; i < list.size(); ++i) {
        Overlay& each = overlay.overlays()[i];
        WindowOverlay& window = windowOverlay(each);
        EXPECT_EQ(each.screenKey, list[i].key);
        EXPECT_EQ(window.frame(), list[i].frame);
        EXPECT_EQ(window.world().width, list[i].frame.width);
        EXPECT_EQ(window.world().height, list[i].frame.height);
        EXPECT_TRUE(window.isRunning());
        const QPoint origin(static_cast<int>(list[i].frame.x), static_cast<int>(list[i].frame.y));
        // The X server may place the window some time after it is shown, so its position is asked
        // for repeatedly.
        EXPECT_TRUE(waitFor([&window, origin] { return placedAt(window.snowWindow()) == origin; }))
            << "screen " << i << "'s snow window is at " << placedAt(window.snowWindow()).x() << ","
            << placedAt(window.snowWindow()).y();
    }
    EXPECT_EQ(windowOverlay(overlay.overlays()[0]).world().width, 1024);
    EXPECT_EQ(windowOverlay(overlay.overlays()[1]).world().width, 800);
}

TEST_F(TwoScreensTest, AScreensSnowmenWaitWhileItIsGoneAndComeBackWithIt)
{
    start();
    const std::vector<platform::ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), 2u);
    const std::string leaving = list[1].key;
    // One snowman here and two on the leaving screen, so a mix-up between the screens shows in the
    // counts.
    controller->pendingSnowmen[list[0].key] = { snowmanAt(200) };
    controller->pendingSnowmen[leaving] = { snowmanAt(300), snowmanAt(500) };
    pollAndRestore();
    ASSERT_TRUE(controller->pendingSnowmen.empty());
    ASSERT_EQ(overlayOn(leaving)->view->world().toys.snowmen.size(), 2u);

    ASSERT_TRUE(xrandr({ QStringLiteral("--output"), secondOutput, QStringLiteral("--off") }));
    ASSERT_TRUE(waitFor([this] { return controller->overlays().size() == 1; }));
    EXPECT_EQ(overlayOn(leaving), nullptr);
    // The two snowmen went from the waiting list into the world at the restore; losing the screen
    // must put them back.
    EXPECT_EQ(controller->pendingSnowmen[leaving].size(), 2u)
        << "the gone screen's snowmen are kept under its key";
    EXPECT_EQ(controller->saveSnowmen(), SnowmenFile::WriteResult::written);

    start();
    EXPECT_EQ(controller->pendingSnowmen[leaving].size(), 2u)
        << "and survive a restart while the screen is away";

    ASSERT_TRUE(secondScreenOn());
    ASSERT_TRUE(waitFor([this] { return controller->overlays().size() == 2; }));
    Overlay* back = overlayOn(leaving);
    ASSERT_NE(back, nullptr) << "the returning screen has its old key";
    pollAndRestore();
    EXPECT_EQ(back->view->world().toys.snowmen.size(), 2u);
    // This snowman was in a live world when saved, while the other two were waiting, so the file
    // has to carry both kinds.
    EXPECT_EQ(overlayOn(list[0].key)->view->world().toys.snowmen.size(), 1u);
    EXPECT_TRUE(controller->pendingSnowmen.empty());
}

// The real pointer, moved and pressed with xdotool, carries a held ball from the first screen into the
// second.
TEST_F(TwoScreensTest, ABallDraggedOntoTheOtherScreenIsHeldThereAndLetGoAtTheButtonsRelease)
{
    OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
        std::nullopt };
    // Set before the services are moved into the controller, which is why this test builds its own
    // instead of calling start().
    services.pointer = &pointerSource;
    controller = std::make_unique<OverlayController>(debug, settings, power, playState, std::move(services));
    controller->startWatching();
    ASSERT_EQ(controller->overlays().size(), 2u);
    pollAndRestore();
    WeatherView& first = windowOverlay(controller->overlays()[0]).view();
    WeatherView& second = windowOverlay(controller->overlays()[1]).view();
    ASSERT_TRUE(receiveHeldSnowball(first.simulation(), 14, 0.5, 1000, 500));

    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("1224"), QStringLiteral("300") });
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("mousedown"), QStringLiteral("1") });
    // xdotool's fake input reaches the server on its own connection: wait until ours sees it.
    ASSERT_TRUE(waitFor([this] {
        const platform::PointerState state = pointerSource.query();
        return state.leftDown() && state.x == 1224 && state.y == 300;
    })) << "the pointer never went down at (1224, 300)";
    // A failed ASSERT returns from the test at once; the destructor still releases the button, so
    // the next test doesn't begin with it down.
    struct ButtonUp {
        ~ButtonUp()
        {
            OverlayDesktop::run(
                QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
        }
    } letGoWhateverHappens;
    const double now = clock.now() + 1;
    // One frame of the first view alone must hand the ball over: no events run between here and
    // the checks.
    first.frame(now);
    EXPECT_FALSE(first.simulation().toys.heldBallID.has_value());
    ASSERT_TRUE(second.simulation().toys.heldBallID.has_value());
    // Copied now, because the held ID is cleared at the release and the ball is looked up once
    // more after that.
    const std::uint32_t ball = *second.simulation().toys.heldBallID;
    // Root x 1224 less the second screen's left edge at 1024 gives 200; both screens start at y 0,
    // so 300 stays.
    EXPECT_DOUBLE_EQ(findBall(second.simulation(), ball)->x, 200);
    EXPECT_DOUBLE_EQ(findBall(second.simulation(), ball)->y, 300);

    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
    // Views share one pointer sample for a few milliseconds: tick until one taken after the release.
    EXPECT_TRUE(waitFor([&] {
        // `now` was set 1 ahead of the clock, so the clock lags at first; the max keeps this
        // view's time from falling behind the frame already run.
        second.frame(std::max(clock.now(), now + 1.0 / 60));
        return !second.simulation().toys.heldBallID.has_value();
    })) << "the ball was still held after the button came up";
    EXPECT_NE(findBall(second.simulation(), ball), nullptr);
}

} // namespace kelvara::app::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before the server, so it is destroyed after it and the folder outlasts the server
    // using it.
    QTemporaryDir folder;
    kelvara::app::testing::XvfbServer server(
        kelvara::app::testing::XvfbServer::DummyOutputs { folder.path().toStdString() });
    if (!server.running()) {
        kelvara::app::testing::ControllerDesktopTest::skipReason
            = "Xorg with the dummy video driver could not start (it needs xserver-xorg-video-dummy and root)";
        // QGuiApplication aborts when it can't reach a display; the offscreen platform lets it
        // start so that the tests can report their skip.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (std::system("xrandr --addmode DUMMY1 800x600 && xrandr --output DUMMY1 --mode 800x600 "
                           "--right-of DUMMY0")
        != 0) {
        kelvara::app::testing::ControllerDesktopTest::skipReason
            = "xrandr could not switch on a second dummy output";
    }
    // Created only now, because Qt picks its platform and connects to the display here.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
