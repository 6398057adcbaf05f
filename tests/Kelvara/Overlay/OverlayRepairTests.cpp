// The overlay windows' repairs on a real X11 desktop (Xvfb, openbox, xcompmgr): a window the window
// manager put on another workspace is found stranded, put back on every workspace, and replaced by a
// new native window.

#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/Overlay/WindowOverlay.hpp"
#include "Kelvara/View/FrameLog.hpp"
#include "Platform/X11/QtFrameClock.hpp"
#include "Platform/X11/XcbPointer.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

// Generous: the whole suite may be running beside this on a software renderer.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

QString desktopOf(unsigned long window)
{
    return OverlayDesktop::run(
        QStringLiteral("xdotool"), { QStringLiteral("get_desktop_for_window"), QString::number(window) })
        .trimmed();
}

// openbox and xcompmgr on the process's own display, started once: a window manager started again on the
// same display finds the last one's marks on the root window and may not yet manage new windows.
class OverlayRepair : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!overlaySkipReason.empty())
            return;
        desktop = std::make_unique<OverlayDesktop>();
        whyNot = desktop->start();
    }
    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override
    {
        if (!overlaySkipReason.empty())
            GTEST_SKIP() << overlaySkipReason;
        if (const QString missing = OverlayDesktop::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(whyNot.isEmpty()) << whyNot.toStdString();
        ASSERT_TRUE(OverlayWindow::compositorPresent());
    }

    static inline std::unique_ptr<OverlayDesktop> desktop;
    static inline QString whyNot;
};

} // namespace

TEST_F(OverlayRepair, AWindowLeftOnAnotherWorkspaceIsStrandedUntilItRejoinsThemAll)
{
    OverlayDesktop::run(
        QStringLiteral("xdotool"), { QStringLiteral("set_num_desktops"), QStringLiteral("2") });

    const QRect box = QGuiApplication::primaryScreen()->geometry();
    const platform::DesktopRect screen { 0, 0, static_cast<double>(box.width()),
        static_cast<double>(box.height()) };
    // The snow window is override-redirect: no manager puts it on a workspace.
    OverlayWindow snow(screen, OverlayWindow::Layer::above);
    snow.showOverlay();
    ASSERT_TRUE(waitFor([&snow] { return snow.isExposed(); }));
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(snow.winId()), QStringLiteral("1") });
    EXPECT_FALSE(snow.isStranded());

    // The aurora window is managed.
    OverlayWindow window(screen, OverlayWindow::Layer::below);
    window.showOverlay();
    ASSERT_TRUE(waitFor([&window] { return window.isExposed(); }));
    EXPECT_FALSE(window.isStranded()) << "on every workspace";

    const unsigned long id = window.winId();
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(id), QStringLiteral("1") });
    ASSERT_TRUE(waitFor([&] { return desktopOf(id) == QLatin1String("1"); }));
    EXPECT_TRUE(window.isStranded());

    // openbox takes the window anew before it reads the request and says workspace 0 meanwhile:
    // only every workspace is the answer.
    window.rejoinAllWorkspaces();
    EXPECT_TRUE(waitFor([&] { return desktopOf(id) == QLatin1String("-1"); })) << "on every workspace again";
    EXPECT_FALSE(window.isStranded());
    EXPECT_TRUE(window.isVisible());

    // A replacement is a new native window, hidden until shown, again on every workspace.
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(id), QStringLiteral("1") });
    ASSERT_TRUE(waitFor([&window] { return window.isStranded(); }));
    window.recreate(screen);
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(window.winId(), id);
    window.showOverlay();
    EXPECT_TRUE(waitFor([&window] { return window.isExposed(); }));
    EXPECT_TRUE(waitFor([&window] { return desktopOf(window.winId()) == QLatin1String("-1"); }));
    EXPECT_FALSE(window.isStranded());

    // A window whose workspace cannot be read is not stranded.
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(window.winId()), QStringLiteral("1") });
    ASSERT_TRUE(waitFor([&window] { return window.isStranded(); }));
    OverlayDesktop::run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("-remove"),
            QStringLiteral("_NET_WM_DESKTOP") });
    EXPECT_TRUE(waitFor([&window] { return !window.isStranded(); }));
}

TEST_F(OverlayRepair, AReplacedSnowWindowAndARestartedFrameLinkKeepTheViewDrawing)
{
    const QRect box = QGuiApplication::primaryScreen()->geometry();
    platform::ScreenInfo screen { "screen", "screen", false, 1 };
    screen.frame = Rect { 0, 0, static_cast<double>(box.width()), static_cast<double>(box.height()) };
    screen.visibleFrame = screen.frame;
    platform::QtFrameClock clock;
    platform::XcbPointer mouse;
    platform::SharedPointer pointer(mouse);
    QTemporaryDir dir;
    FrameLog frames((dir.path() + QStringLiteral("/frames.csv")).toStdString());
    WindowOverlay overlay(OverlaySpec { screen, std::nullopt, 0, std::make_shared<SnowStore>() },
        WindowOverlay::Services { clock, pointer, ViewDefaults {}, &frames });
    overlay.setRunning(true);
    // Frames drawn (not skipped) since the log's window began, with that window's start.
    const auto drawn = [&frames] {
        const auto found = frames.counts().find(1);
        if (found == frames.counts().end())
            return std::pair { 0.0, 0 };
        return std::pair { found->second.start, found->second.frames - found->second.skipped };
    };
    const auto drawsOn = [&] {
        const auto before = drawn();
        return waitFor([&] {
            const auto now = drawn();
            const int since = now.first == before.first ? now.second - before.second : now.second;
            return overlay.isVisible(OverlayPart::snow) && since >= 3;
        });
    };
    ASSERT_TRUE(drawsOn());

    const WId old = overlay.snowWindow().winId();
    overlay.setRunning(false);
    overlay.replaceWindow(OverlayPart::snow, screen.frame);
    overlay.setRunning(true);
    EXPECT_NE(overlay.snowWindow().winId(), old);
    EXPECT_TRUE(drawsOn()) << "the view draws into the new window";

    overlay.restartFrameLink();
    EXPECT_TRUE(drawsOn()) << "a new frame link ticks";
}

} // namespace kelvara::app::testing
