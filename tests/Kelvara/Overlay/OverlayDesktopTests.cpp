// One weather view over a real X11 desktop (Xvfb, openbox, xcompmgr, two xterms): snow shows over
// the desktop and settles on a scripted window list, clicks fall through to the xterm below, snow
// can be grabbed, and the windows carry their window-manager states. Clicks fall through the overlay
// windows too when the window manager takes them late or restarts.

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/X11/QtFrameClock.hpp"
#include "Platform/X11/XcbPointer.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

// Generous: the whole suite may be running beside this on a software renderer.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

// Warnings of the "kelvara.overlay" category while it lives.
class OverlayWarnings {
public:
    OverlayWarnings()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&OverlayWarnings::handle);
    }
    ~OverlayWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> stored;
        return stored;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category != nullptr && std::string(context.category) == "kelvara.overlay")
            lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(OverlayDesktop, WithoutACompositorNothingIsMappedUntilOneRunsAndTheUserIsToldOnce)
{
    if (!overlaySkipReason.empty())
        GTEST_SKIP() << overlaySkipReason;
    OverlayDesktop desktop;
    if (const QString missing = OverlayDesktop::missingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString why = desktop.start(false);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    OverlayWarnings warnings;
    const QRect box = QGuiApplication::primaryScreen()->geometry();
    const platform::DesktopRect screen { 0, 0, static_cast<double>(box.width()),
        static_cast<double>(box.height()) };
    OverlayWindow snowWindow(screen, OverlayWindow::Layer::above);
    AuroraWindow auroraWindow(screen);
    snowWindow.showOverlay();
    auroraWindow.orderFront();
    OverlayDesktop::pump(200);
    EXPECT_FALSE(snowWindow.isVisible());
    EXPECT_FALSE(auroraWindow.isVisible());
    ASSERT_EQ(OverlayWarnings::lines().size(), 1u);
    EXPECT_NE(OverlayWarnings::lines()[0].find("No compositing manager"), std::string::npos);

    // The windows asked to show come once a compositor runs, and go with it.
    const QString started = desktop.startCompositor();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    EXPECT_TRUE(waitFor([&] { return snowWindow.isExposed() && auroraWindow.isExposed(); }));
    const QString killed = desktop.killCompositor();
    ASSERT_TRUE(killed.isEmpty()) << killed.toStdString();
    EXPECT_TRUE(waitFor([&] {
        return !desktop.isViewable(snowWindow.winId()) && !desktop.isViewable(auroraWindow.winId());
    }));
    const auto told = std::count_if(OverlayWarnings::lines().begin(), OverlayWarnings::lines().end(),
        [](const std::string& line) { return line.find("No compositing manager") != std::string::npos; });
    EXPECT_EQ(told, 1);
}

TEST(OverlayDesktop, SnowOverARealDesktop)
{
    if (!overlaySkipReason.empty())
        GTEST_SKIP() << overlaySkipReason;
    OverlayDesktop desktop;
    if (const QString missing = OverlayDesktop::missingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString why = desktop.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const unsigned long first
        = desktop.openXterm(QStringLiteral("30x6+20+60"), QStringLiteral("kelvara-first"));
    const unsigned long second
        = desktop.openXterm(QStringLiteral("30x6+340+60"), QStringLiteral("kelvara-second"));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_TRUE(OverlayWindow::compositorPresent());

    const QRect screenBox = QGuiApplication::primaryScreen()->geometry();
    const Rect screen { 0, 0, static_cast<double>(screenBox.width()),
        static_cast<double>(screenBox.height()) };
    const QImage before = OverlayDesktop::grabScreen();
    ASSERT_FALSE(before.isNull());

    OverlayWindow snowWindow(screen, OverlayWindow::Layer::above);
    AuroraWindow auroraWindow(screen);
    platform::QtFrameClock clock;
    platform::XcbPointer mouse;
    platform::SharedPointer pointer(mouse);
    WeatherViewServices services { clock, pointer, snowWindow.gpu(), ViewDefaults {}, nullptr, nullptr };
    WeatherView view(1, std::nullopt, std::make_shared<SnowStore>(), screen, 0, services);
    view.auroraPanel = &auroraWindow;
    view.simulation().aurora().isOn = true; // brings the aurora window in
    snowWindow.setView(&view);
    snowWindow.showOverlay();
    view.moveToWindow(&snowWindow);

    // The scripted window list: the two xterms, front to back.
    std::vector<TrackedWindow> windows;
    for (const unsigned long id : { second, first }) {
        TrackedWindow window;
        window.id = static_cast<std::uint32_t>(id);
        window.frame = OverlayDesktop::clientFrame(id);
        window.holdsSnow = true;
        windows.push_back(window);
    }
    const std::vector<Rect> content { windows[0].frame, windows[1].frame };

    // Snow for a while (a second's worth of ticks, however slow the machine), with window polls ten
    // times a second.
    int ticks = 0;
    view.onFrame = [&ticks](double) { ++ticks; };
    QElapsedTimer elapsed;
    elapsed.start();
    while ((ticks < 60 || elapsed.elapsed() < 2000) && elapsed.elapsed() < 60000) {
        view.update(windows, false, false, {}, content, 0, clock.now());
        OverlayDesktop::pump(100);
    }
    const double seconds = elapsed.elapsed() / 1000.0;
    std::printf("overlay: %d ticks in %.2f s (%.1f per second)\n", ticks, seconds, ticks / seconds);
    EXPECT_GE(ticks, 60) << "the frame link does not tick";

    // Flakes over the desktop below the xterms.
    const QImage after = OverlayDesktop::grabScreen();
    ASSERT_FALSE(after.isNull());
    const int flakes = OverlayDesktop::brightened(before, after, 200, after.height() - 40);
    EXPECT_GT(flakes, 30) << "no snow visible over the desktop";
    if (!qgetenv("KELVARA_SAVE_RENDERS").isEmpty())
        after.save(
            QString::fromLocal8Bit(qgetenv("KELVARA_SAVE_RENDERS")) + QStringLiteral("/overlay-desktop.png"));

    // Snow settles on the scripted windows.
    ASSERT_EQ(view.simulation().piles.count(static_cast<std::uint32_t>(first)), 1u);

    // The snow window is override-redirect, unframed and listed by no manager (so on every workspace
    // and in no taskbar); the aurora window is managed, below the normal windows.
    EXPECT_TRUE(desktop.isOverrideRedirect(snowWindow.winId()));
    EXPECT_EQ(desktop.frameOf(snowWindow.winId()), 0u);
    EXPECT_FALSE(desktop.manages(snowWindow.winId()));
    ASSERT_TRUE(auroraWindow.isVisible());
    const QString auroraStates = OverlayDesktop::windowStates(auroraWindow.winId());
    EXPECT_TRUE(auroraStates.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << auroraStates.toStdString();

    // A click over the first xterm falls through the overlay and focuses it.
    EXPECT_TRUE(OverlayDesktop::clickReaches(first, second, [&view] { EXPECT_FALSE(view.catching()); }));

    // Over the snow along the bottom the overlay takes the press and scoops a ball.
    Simulation& world = view.simulation();
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("300"),
            QString::number(static_cast<int>(world.height - 13)) });
    EXPECT_TRUE(waitFor([&view] { return view.catching(); }));
    EXPECT_FALSE(snowWindow.ignoresMouseEvents());
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("mousedown"), QStringLiteral("1") });
    EXPECT_TRUE(waitFor([&view] { return view.grabbing(); }));
    EXPECT_TRUE(world.toys.heldBallID);
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
    EXPECT_TRUE(waitFor([&view] { return !view.grabbing(); }));

    view.auroraPanel = nullptr;
    view.moveToWindow(nullptr);
    snowWindow.setView(nullptr);
}

} // namespace
} // namespace kelvara::app::testing

namespace kelvara::app::testing {
namespace {

// Shows both overlay windows over two xterms while the window manager is held up, so that it takes
// them only afterwards, as on a busy machine or during a login with many programs starting.
class LateWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        const OverlayDesktop::Readiness ready = desktop.startUnlessMissing(overlaySkipReason);
        if (!ready.skip.empty())
            GTEST_SKIP() << ready.skip;
        ASSERT_TRUE(ready.failure.isEmpty()) << ready.failure.toStdString();
        first = desktop.openXterm(QStringLiteral("30x6+20+60"), QStringLiteral("kelvara-late-first"));
        second = desktop.openXterm(QStringLiteral("30x6+340+60"), QStringLiteral("kelvara-late-second"));
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);
        const QRect box = QGuiApplication::primaryScreen()->geometry();
        const platform::DesktopRect screen { 0, 0, static_cast<double>(box.width()),
            static_cast<double>(box.height()) };
        snowWindow = std::make_unique<OverlayWindow>(screen, OverlayWindow::Layer::above);
        auroraWindow = std::make_unique<AuroraWindow>(screen);

        desktop.holdWindowManager(true);
        snowWindow->showOverlay();
        auroraWindow->orderFront();
        OverlayDesktop::syncWithServer(); // the map requests wait at the stopped window manager
        EXPECT_FALSE(desktop.isFramed(snowWindow->winId()));
        desktop.holdWindowManager(false);
        ASSERT_TRUE(waitFor([this] { return framed(); })) << "openbox took the aurora window";
    }

    // The aurora window in a frame of the manager's; the snow window, override-redirect, shown unframed.
    bool framed() const
    {
        return desktop.isFramed(auroraWindow->winId()) && desktop.isViewable(snowWindow->winId())
            && desktop.frameOf(snowWindow->winId()) == 0;
    }
    // Whether the aurora window sits below both xterms in the X server's stack.
    bool auroraUnderTheXterms() const
    {
        const std::vector<unsigned long> order = desktop.stackingOrder();
        const auto place = [&order](unsigned long window) {
            return std::find(order.begin(), order.end(), window) - order.begin();
        };
        const auto aurora = place(desktop.topLevelOf(auroraWindow->winId()));
        return aurora < place(desktop.topLevelOf(first)) && aurora < place(desktop.topLevelOf(second));
    }
    bool framesLetClicksThrough() const
    {
        return !desktop.takesClicks(snowWindow->winId()) && !desktop.frameTakesClicks(auroraWindow->winId());
    }

    OverlayDesktop desktop;
    unsigned long first = 0;
    unsigned long second = 0;
    std::unique_ptr<OverlayWindow> snowWindow;
    std::unique_ptr<AuroraWindow> auroraWindow;
};

TEST_F(LateWindowManager, ClicksStillFallThroughTheOverlayWindows)
{
    EXPECT_TRUE(waitFor([this] { return framesLetClicksThrough(); }))
        << "the window manager's frames keep a full input shape";
    EXPECT_TRUE(OverlayDesktop::clickReaches(first, second)) << "the click reached the xterm under the snow";
}

TEST_F(LateWindowManager, ClicksStillFallThroughAfterTheWindowManagerRestarts)
{
    EXPECT_TRUE(waitFor([this] { return framesLetClicksThrough(); }));
    const QString why = desktop.restartWindowManager();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // The old openbox gave the windows back to the root before it went; the new one frames them.
    ASSERT_TRUE(waitFor([this] { return framed(); })) << "the new openbox took the aurora window";
    EXPECT_TRUE(waitFor([this] { return framesLetClicksThrough(); }))
        << "the new window manager's frames keep a full input shape";
    EXPECT_TRUE(OverlayDesktop::clickReaches(first, second)) << "the click reached the xterm under the snow";
}

TEST_F(LateWindowManager, TheAuroraStaysBelowTheWindowsAfterTheWindowManagerRestarts)
{
    ASSERT_TRUE(waitFor([this] { return auroraUnderTheXterms(); }));
    // The states go with the window manager that kept them, as many erase them when they let a window
    // go: the new one knows only what it is asked for.
    OverlayDesktop::run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(auroraWindow->winId()), QStringLiteral("-remove"),
            QStringLiteral("_NET_WM_STATE") });
    const QString why = desktop.restartWindowManager();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ASSERT_TRUE(waitFor([this] { return framed(); })) << "the new openbox took the aurora window";
    EXPECT_TRUE(waitFor([this] {
        return OverlayDesktop::windowStates(auroraWindow->winId())
            .contains(QStringLiteral("_NET_WM_STATE_BELOW"));
    })) << OverlayDesktop::windowStates(auroraWindow->winId()).toStdString();

    // Raised, as a click or a new window would: a window kept below stays under the normal ones.
    OverlayDesktop::run(
        QStringLiteral("xdotool"), { QStringLiteral("windowraise"), QString::number(auroraWindow->winId()) });
    OverlayDesktop::syncWithServer();
    EXPECT_TRUE(waitFor([this] { return auroraUnderTheXterms(); })) << "the aurora window covers the xterms";
}

} // namespace
} // namespace kelvara::app::testing
