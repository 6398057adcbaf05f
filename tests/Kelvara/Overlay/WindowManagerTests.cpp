// The overlay controller on the window managers people use: openbox with xcompmgr, xfwm4, KWin and mutter,
// each compositing on its own private Xvfb with a private session bus. The same cases run on every manager:
// snow on a real xterm, clicks through the overlay, stacking and workspaces, full screen, the panel's strut.
// A manager that cannot run here skips with its reason.

#include "Engine/Fox/FoxState.hpp"
#include "Engine/Toys/SnowToys.hpp"
#include "Engine/World/Simulation.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "Platform/X11/X11WindowStack.hpp"
#include "tests/Kelvara/Overlay/ControllerDesktopFixture.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QDir>
#include <QImage>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

constexpr int deadline = 30000; // ms: generous, the whole suite may run beside a software compositor

bool waitFor(const std::function<bool()>& condition, int milliseconds = deadline)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

QString wmctrl(const QStringList& arguments)
{
    return OverlayDesktop::run(QStringLiteral("wmctrl"), arguments);
}

class WindowManagerTest : public ControllerDesktopTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override
    {
        if (!overlaySkipReason.empty())
            GTEST_SKIP() << overlaySkipReason;
        ControllerDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const OverlayDesktop::Started started = desktop.start(GetParam());
        if (!started.cannotRun.isEmpty())
            GTEST_SKIP() << started.cannotRun.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    // The controller on the real desktop, with heavy snow on its one screen.
    WindowOverlay& startSnowing()
    {
        OverlayController& overlay = startPolling(x11, x11);
        EXPECT_EQ(overlay.overlays().size(), 1u);
        WindowOverlay& screen = windowOverlay(overlay.overlays().at(0));
        screen.view().heavySnow = true;
        screen.view().applyFrameRate();
        screen.world().heavySnow = true;
        screen.world().amount = 1;
        return screen;
    }

    bool listedAbove(unsigned long upper, unsigned long lower) const
    {
        const std::vector<unsigned long> order = desktop.stackingOrder();
        const auto top = std::find(order.begin(), order.end(), desktop.topLevelOf(upper));
        const auto bottom = std::find(order.begin(), order.end(), desktop.topLevelOf(lower));
        return top != order.end() && bottom != order.end() && top > bottom;
    }

    // Opens two xterms at the geometries: one window changing among others is not taken for a workspace
    // switch. False when either did not open.
    bool openXterms(const QString& geometry, const QString& otherGeometry)
    {
        xterm = desktop.openXterm(geometry, QStringLiteral("kelvara-first"));
        otherXterm = desktop.openXterm(otherGeometry, QStringLiteral("kelvara-second"));
        return xterm != 0 && otherXterm != 0;
    }

    // Waits for the xterm's pile, lets it snow heavily on it for a while and returns the snow lying there;
    // none when no pile came.
    static std::optional<double> settleSnow(Simulation& world, std::uint32_t id)
    {
        if (!waitFor([&] { return world.piles.count(id) == 1; }))
            return std::nullopt;
        snowFor(world, 8);
        return snowOn(*world.piles.at(id));
    }

    // The panel across the bottom: the scene on it photographed, and its rows free of weather.
    void photographTheScene(const Simulation& world);
    void expectNothingOverThePanel(const QImage& panelAlone, int panelTop);

    QImage desktopBeforeThePanel;
    // Every failure names the manager it happened under.
    ::testing::ScopedTrace trace_ { __FILE__, __LINE__,
        std::string("window manager: ") + managerName(GetParam()) };
    OverlayDesktop desktop;
    platform::x11::X11Desktop x11;
    unsigned long xterm = 0;
    unsigned long otherXterm = 0;
};

TEST_P(WindowManagerTest, SnowSettlesOnAnXtermAndFollowsItsMove)
{
    ASSERT_TRUE(openXterms(QStringLiteral("40x8+60+100"), QStringLiteral("20x4+420+60")));
    const unsigned long window = xterm;
    const auto id = static_cast<std::uint32_t>(window);
    const QImage before = OverlayDesktop::grabScreen();
    ASSERT_FALSE(before.isNull());

    WindowOverlay& screen = startSnowing();
    Simulation& world = screen.world();
    const std::optional<double> settled = settleSnow(world, id);
    ASSERT_TRUE(settled) << "no pile on the xterm";
    EXPECT_GT(*settled, 0) << "no snow settled on the xterm";
    // The pile lies along the top of the decorated frame, above the client area.
    const platform::DesktopRect client = OverlayDesktop::clientFrame(window);
    EXPECT_LE(world.piles.at(id)->edgeY, client.y);
    EXPECT_GT(world.piles.at(id)->edgeY, client.y - 60);
    EXPECT_NEAR(world.piles.at(id)->windowMinX, client.x, 20);

    const double oldX = world.piles.at(id)->windowMinX;
    const double oldTop = world.piles.at(id)->edgeY;
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(window),
            QStringLiteral("240"), QStringLiteral("180") });
    ASSERT_TRUE(waitFor([&] {
        return world.piles.count(id) == 1 && world.piles.at(id)->windowMinX > oldX + 100
            && world.piles.at(id)->edgeY > oldTop + 40;
    })) << "the pile did not follow the xterm";
    EXPECT_GT(snowOn(*world.piles.at(id)), 0.5 * *settled) << "the snow stayed behind";

    // Snow shows over the desktop below the windows, drawn through the manager's compositor.
    QImage after;
    EXPECT_TRUE(waitFor([&] {
        after = OverlayDesktop::grabScreen();
        return OverlayDesktop::brightened(before, after, after.height() - 60, after.height()) > 30;
    })) << "no snow visible over the desktop";
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    after.save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/window-manager-%1.png")
                   .arg(QLatin1String(managerName(GetParam()))));
}

TEST_P(WindowManagerTest, AClickOverTheXtermFallsThroughTheOverlay)
{
    ASSERT_TRUE(openXterms(QStringLiteral("30x6+20+60"), QStringLiteral("30x6+340+60")));
    const unsigned long first = xterm;
    const unsigned long second = otherXterm;
    WindowOverlay& screen = startSnowing();
    const unsigned long snow = screen.snowWindow().winId();
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(snow); })) << "the snow window did not show";
    const QString missed
        = OverlayDesktop::whyClickMissed(first, second, [&] { EXPECT_FALSE(screen.view().catching()); });
    EXPECT_TRUE(missed.isEmpty()) << missed.toStdString();
}

// The snow window is override-redirect: it shows while the window manager is held up, unframed, and lets
// clicks through once the manager runs again.
TEST_P(WindowManagerTest, TheSnowWindowShowsWithoutTheManagerAndAClickFallsThrough)
{
    ASSERT_TRUE(openXterms(QStringLiteral("30x6+20+60"), QStringLiteral("30x6+340+60")));
    const unsigned long first = xterm;
    const unsigned long second = otherXterm;
    desktop.holdWindowManager(true);
    WindowOverlay& screen = startSnowing();
    const unsigned long snow = screen.snowWindow().winId();
    EXPECT_TRUE(waitFor([&] { return desktop.isViewable(snow); }))
        << "the snow window waited for the manager";
    desktop.holdWindowManager(false);
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(snow); })) << "the snow window did not show";
    EXPECT_TRUE(desktop.isOverrideRedirect(snow));
    EXPECT_EQ(desktop.frameOf(snow), 0u) << "the manager framed the snow window";
    bool catching = false;
    const QString missed
        = OverlayDesktop::whyClickMissed(first, second, [&] { catching = screen.view().catching(); });
    EXPECT_TRUE(missed.isEmpty()) << missed.toStdString() << (catching ? "; the view caught the pointer" : "")
                                  << "; the snow window's frame "
                                  << (desktop.frameTakesClicks(snow) ? "takes clicks" : "lets clicks through")
                                  << ", the window itself "
                                  << (desktop.takesClicks(snow) ? "takes clicks" : "lets clicks through")
                                  << "; " << OverlayDesktop::windowStates(snow).toStdString() << "; "
                                  << desktop.managerReport().toStdString();
}

TEST_P(WindowManagerTest, TheOverlayStaysAboveTheXtermAndTheAuroraBelowOutOfTheSwitcher)
{
    const unsigned long window
        = desktop.openXterm(QStringLiteral("30x6+60+60"), QStringLiteral("kelvara-raised"));
    ASSERT_NE(window, 0u);
    settings.setEffect(WeatherEffect::aurora);
    WindowOverlay& screen = startSnowing();
    const unsigned long snow = screen.snowWindow().winId();
    const unsigned long aurora = screen.auroraWindow().winId();
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(snow) && desktop.manages(aurora); }))
        << "the snow window did not show, or the manager did not take the aurora window";

    // The user brings the xterm to the front: it stays between the two.
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) });
    EXPECT_TRUE(waitFor([&] { return OverlayDesktop::activeWindow() == window; }));
    EXPECT_TRUE(waitFor([&] { return listedAbove(snow, window); }))
        << "the snow window went below the xterm: " << OverlayDesktop::windowStates(snow).toStdString();
    EXPECT_TRUE(waitFor([&] { return listedAbove(window, aurora); }))
        << "the aurora window came above the xterm";

    // The snow window is override-redirect: no manager lists it, so no taskbar, pager or switcher does.
    // The aurora window's states as the manager keeps them: below, and out of taskbars, pagers and
    // switchers.
    EXPECT_TRUE(desktop.isOverrideRedirect(snow));
    EXPECT_FALSE(desktop.manages(snow));
    const QString auroraStates = OverlayDesktop::windowStates(aurora);
    EXPECT_TRUE(auroraStates.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << auroraStates.toStdString();
    EXPECT_TRUE(auroraStates.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
        << auroraStates.toStdString();
    EXPECT_TRUE(auroraStates.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")))
        << auroraStates.toStdString();
    if (GetParam() == WindowManager::kwin) { // KWin's switcher has a skip state of its own
        EXPECT_TRUE(auroraStates.contains(QStringLiteral("_KDE_NET_WM_STATE_SKIP_SWITCHER")))
            << auroraStates.toStdString();
    }
    EXPECT_NE(OverlayDesktop::activeWindow(), snow);
    EXPECT_NE(OverlayDesktop::activeWindow(), aurora);
}

// A window manager that raises a frame with a plain raise puts it over the snow window: the snow window goes
// back above it, and a managed window of the letter's tier stays above the snow.
TEST_P(WindowManagerTest, AFrameRaisedOverTheSnowGoesBackUnderItAndTheLetterStaysAbove)
{
    WindowOverlay& screen = startSnowing();
    const unsigned long snow = screen.snowWindow().winId();
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(snow); })) << "the snow window did not show";
    const unsigned long frame = desktop.openUnmanagedFrame(200, 200, 300, 150);
    ASSERT_NE(frame, 0u);
    desktop.restackPlainly(frame);
    EXPECT_TRUE(waitFor([&] { return listedAbove(snow, frame); })) << "the raised frame stayed over the snow";
    // Out of the way while the letter comes: the manager places its windows among the frames it knows.
    desktop.restackPlainly(frame, 0, true);

    // The letter's tier: managed and kept above the normal windows by the manager, above the snow by the
    // program's stack.
    QWindow letter;
    letter.setFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    letter.setGeometry(300, 260, 240, 120);
    letter.show();
    const unsigned long letterId = letter.winId();
    ASSERT_TRUE(waitFor([&] { return desktop.manages(letterId) && desktop.isViewable(letterId); }))
        << "the manager did not take the letter";
    platform::processWindowStack().enroll(letterId, platform::StackTier::panel, platform::StackKind::managed);
    // mutter raises every override-redirect window above its managed windows itself, at once: there the
    // letter is under the snow (the snow lets its clicks through, and the letter keeps the focus).
    const bool letterAbove = GetParam() != WindowManager::mutter;
    EXPECT_TRUE(!letterAbove || waitFor([&] { return listedAbove(letterId, snow); }))
        << "the letter is under the snow";

    // The frame raised to just under the letter, as a manager raises a normal window under its windows
    // kept above: the snow goes back above the frame and stays under the letter.
    desktop.restackPlainly(frame, desktop.topLevelOf(letterId), true);
    EXPECT_TRUE(waitFor([&] { return listedAbove(snow, frame); })) << "the raised frame stayed over the snow";
    EXPECT_TRUE(!letterAbove || listedAbove(letterId, snow)) << "the snow went over the letter";
    // And it stays so, once the manager has had its say: no restacking back and forth with it.
    OverlayDesktop::pump(1000);
    const std::vector<unsigned long> settled = desktop.stackingOrder();
    OverlayDesktop::pump(1000);
    EXPECT_EQ(desktop.stackingOrder(), settled) << "the stack kept changing";
    EXPECT_TRUE(listedAbove(snow, frame));
    EXPECT_TRUE(!letterAbove || listedAbove(letterId, snow));
    platform::processWindowStack().withdraw(letterId);
}

TEST_P(WindowManagerTest, SwitchingWorkspacesKeepsTheOverlayAndThePiles)
{
    ASSERT_TRUE(openXterms(QStringLiteral("40x8+60+100"), QStringLiteral("20x4+420+60")));
    const unsigned long window = xterm;
    const auto id = static_cast<std::uint32_t>(window);
    WindowOverlay& screen = startSnowing();
    Simulation& world = screen.world();
    ASSERT_TRUE(waitFor([&] { return world.piles.count(id) == 1; })) << "no pile on the xterm";
    snowFor(world, 8);
    const double settled = snowOn(*world.piles.at(id));
    ASSERT_GT(settled, 0);
    const unsigned long snow = screen.snowWindow().winId();

    ASSERT_TRUE(desktop.switchWorkspace(1)) << "the manager did not switch to the second workspace";
    // KWin and mutter keep windows of other workspaces mapped: the workspace property tells.
    EXPECT_TRUE(waitFor([&] {
        return std::none_of(controller->lastWindows.begin(), controller->lastWindows.end(),
            [id](const TrackedWindow& w) { return w.id == id; });
    })) << "the xterm of the first workspace is still read as shown";
    EXPECT_TRUE(desktop.isViewable(snow)) << "the snow window did not come along";
    EXPECT_FALSE(screen.isStranded(OverlayPart::snow));
    // A window opened here opens below the snow.
    const unsigned long here
        = desktop.openXterm(QStringLiteral("30x6+100+200"), QStringLiteral("kelvara-elsewhere"));
    ASSERT_NE(here, 0u);
    EXPECT_TRUE(waitFor([&] { return listedAbove(snow, here); })) << "the new xterm opened above the snow";
    const int polls = controller->snapshotsApplied;
    ASSERT_TRUE(waitFor([&] { return controller->snapshotsApplied >= polls + 3; }));

    ASSERT_TRUE(desktop.switchWorkspace(0)) << "the manager did not switch back";
    ASSERT_TRUE(waitFor([&] {
        return world.piles.count(id) == 1 && snowOn(*world.piles.at(id)) > 0.5 * settled;
    })) << "the xterm's pile was lost across the switch";
}

TEST_P(WindowManagerTest, AFullScreenWindowPausesItsScreen)
{
    const unsigned long window
        = desktop.openXterm(QStringLiteral("30x6+60+60"), QStringLiteral("kelvara-full"));
    ASSERT_NE(window, 0u);
    WindowOverlay& screen = startSnowing();
    ASSERT_TRUE(screen.isRunning());
    const std::uint32_t display = screen.displayID();

    wmctrl({ QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window), QStringLiteral("-b"),
        QStringLiteral("add,fullscreen") });
    EXPECT_TRUE(waitFor([&] {
        return controller->fullScreenDisplays.count(display) == 1 && !screen.isRunning();
    })) << "the screen kept snowing over the full-screen xterm";

    wmctrl({ QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window), QStringLiteral("-b"),
        QStringLiteral("remove,fullscreen") });
    EXPECT_TRUE(waitFor([&] { return controller->fullScreenDisplays.empty() && screen.isRunning(); }))
        << "the screen stayed paused after the xterm left full screen";
}

// A panel across the whole bottom is the floor: no Dock, the world ends at the panel's top and the
// snowmen, the fox and the slingshot stand there.
TEST_P(WindowManagerTest, APanelAcrossTheBottomIsTheFloor)
{
    desktopBeforeThePanel = OverlayDesktop::grabScreen();
    const QImage& before = desktopBeforeThePanel;
    const QString why = desktop.startPanel(100);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // The panel alone, once it has drawn itself: the same rows in two shots half a second apart. What its
    // rows must still show under the snow.
    const int panelTop = before.height() - 32;
    const auto panelRows = [&](const QImage& shot) { return shot.copy(0, panelTop, shot.width(), 32); };
    QImage panelAlone = OverlayDesktop::grabScreen();
    ASSERT_TRUE(waitFor([&] {
        OverlayDesktop::processEventsUntil([] { return false; }, 500);
        const QImage again = OverlayDesktop::grabScreen();
        const bool still = panelRows(again) == panelRows(panelAlone);
        panelAlone = again;
        return still;
    })) << "the panel never stood still";
    WindowOverlay& screen = startSnowing();
    Simulation& world = screen.world();
    const double screenHeight = screen.view().boundsHeight();
    ASSERT_TRUE(waitFor([&] { return std::abs(world.height - (screenHeight - 32)) <= 4; }))
        << "the world does not end at the panel's top: " << world.height << " of " << screenHeight;
    EXPECT_FALSE(world.dockBox.has_value()) << "the panel was taken for the Dock";
    EXPECT_FALSE(screen.dockRect().has_value());
    EXPECT_EQ(x11.bottomReserved(screen.displayID()), 0);
    ASSERT_TRUE(waitFor([&] { return world.ground->hasSpans(); })) << "no ground along the panel";
    EXPECT_EQ(world.ground->spans.front().minX, 0);
    EXPECT_EQ(world.ground->spans.back().maxX, world.width);
    // The fox first, with no snowman to go after: it wanders along the panel's top while they come.
    EXPECT_TRUE(sendFox(world)) << "the fox did not come";
    EXPECT_GT(summonSnowmen(world), 0) << "no snowmen came";
    ASSERT_TRUE(placeSlingshot(world, std::nullopt));
    EXPECT_LE(world.toys.slingshot->y, world.height);
    EXPECT_GE(world.toys.slingshot->x, Slingshot::sideMargin);

    // The snowmen walk in along the panel's top and stand there: photographed once the screen shows them.
    ASSERT_TRUE(waitFor([&] { return world.toys.arrivals.empty() && !world.toys.balls.empty(); }))
        << "the snowmen never arrived";
    for (const Snowball& ball : world.toys.balls)
        EXPECT_LT(ball.y, world.height) << "a ball below the panel's top";
    // Photographed on openbox with tint2, the desktop this layout is known from. (Under mutter the snow
    // window was seen moved off its place while the recovery put it back: a picture there need not show
    // what the world holds at that moment.)
    if (GetParam() == WindowManager::openbox)
        photographTheScene(world);
    // The panel's rows, looked at under openbox with tint2 and xfwm4 with xfce4-panel.
    if (GetParam() != WindowManager::openbox && GetParam() != WindowManager::xfwm4)
        return;
    expectNothingOverThePanel(panelAlone, panelTop);
}

void WindowManagerTest::photographTheScene(const Simulation& world)
{
    const QImage& before = desktopBeforeThePanel;
    // Some snowball of the scene (the fox may knock a snowman over meanwhile) shows white on the screen.
    const auto snowWhiteAtABall = [&world](const QImage& shot) {
        for (const Snowball& ball : world.toys.balls)
            for (int dy = -6; dy <= 6; dy += 3)
                for (int dx = -6; dx <= 6; dx += 3) {
                    const QPoint at(static_cast<int>(ball.x) + dx, static_cast<int>(ball.y) + dy);
                    if (shot.rect().contains(at) && QColor(shot.pixel(at)).lightness() > 200)
                        return true;
                }
        return false;
    };
    QImage after;
    EXPECT_TRUE(waitFor([&] {
        after = OverlayDesktop::grabScreen();
        return snowWhiteAtABall(after);
    })) << "no snowman on the screen";
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    after.save(
        QStringLiteral(KELVARA_SCREENSHOT_DIR "/floor-%1.png").arg(QLatin1String(managerName(GetParam()))));
    EXPECT_GT(OverlayDesktop::brightened(
                  before, after, static_cast<int>(world.height) - 40, static_cast<int>(world.height)),
        30)
        << "nothing drawn along the panel's top";
}

void WindowManagerTest::expectNothingOverThePanel(const QImage& panelAlone, int panelTop)
{
    const QImage& before = desktopBeforeThePanel;
    // Nothing of the weather shows over the panel: its rows stay as the panel drew them, shot after shot
    // of falling snow, but for the clock, which may turn to the next minute meanwhile.
    std::vector<bool> clockColumns(static_cast<std::size_t>(before.width()), false);
    for (int y = panelTop; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (panelAlone.pixel(x, y) != panelAlone.pixel(0, y))
                for (int near = std::max(0, x - 24); near < std::min(before.width(), x + 25); ++near)
                    clockColumns[static_cast<std::size_t>(near)] = true;
    ASSERT_LT(std::count(clockColumns.begin(), clockColumns.end(), true), before.width() / 2)
        << "the panel's rows are not plain enough to see snow on";
    int overPanel = 0;
    for (int shot = 0; shot < 8; ++shot) {
        const QImage snowing = OverlayDesktop::grabScreen();
        for (int y = panelTop; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (!clockColumns[static_cast<std::size_t>(x)]
                    && snowing.pixel(x, y) != panelAlone.pixel(x, y))
                    ++overPanel;
        if (overPanel > 0) {
            snowing.save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/floor-over-panel-%1.png")
                             .arg(QLatin1String(managerName(GetParam()))));
            break;
        }
    }
    EXPECT_EQ(overPanel, 0) << "the weather is drawn over the panel's rows";
}

// A narrower panel along the bottom is the Dock, with the ground beside it at the screen's bottom edge.
TEST_P(WindowManagerTest, ANarrowBottomPanelIsTheDock)
{
    const QString why = desktop.startPanel(40);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    WindowOverlay& screen = startSnowing();
    Simulation& world = screen.world();
    // The world follows the panel poll by poll: what it settles on is checked, not the first sight of it.
    const auto dockInPlace = [&] {
        return world.dockBox.has_value() && std::abs(world.dockBox->maxY() - world.height) <= 2
            && std::abs(world.dockBox->height - 32) <= 4
            && std::abs(world.dockBox->width - world.width * 0.4) <= 8;
    };
    EXPECT_TRUE(waitFor(dockInPlace))
        << "no dock along the bottom, 32 high and 40 % wide: " << (world.dockBox ? "" : "none")
        << (world.dockBox
                   ? std::to_string(world.dockBox->width) + " x " + std::to_string(world.dockBox->height)
                       + " ending at " + std::to_string(world.dockBox->maxY())
                   : std::string())
        << " in a world " << world.width << " x " << world.height;
    EXPECT_EQ(world.height, screen.view().boundsHeight()) << "the world ends above the screen's bottom";
    EXPECT_TRUE(waitFor([&] { return std::abs(x11.bottomReserved(screen.displayID()) - 32) <= 4; }))
        << "the strut is not what the panel keeps free: " << x11.bottomReserved(screen.displayID());
    ASSERT_TRUE(waitFor([&] { return world.ground->hasSpans(); })) << "no ground beside the dock";
    EXPECT_GT(summonSnowmen(world), 0) << "no snowmen came";
}

} // namespace

// Names the manager in the test's title.
void PrintTo(WindowManager manager, std::ostream* out)
{
    *out << managerName(manager);
}

namespace {

std::string nameOf(const ::testing::TestParamInfo<WindowManager>& info)
{
    return managerName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerTest,
    ::testing::Values(
        WindowManager::openbox, WindowManager::xfwm4, WindowManager::kwin, WindowManager::mutter),
    nameOf);

} // namespace
} // namespace kelvara::app::testing
