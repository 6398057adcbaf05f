// The overlay windows' repairs on a real X11 desktop (Xvfb, openbox, xcompmgr): a window the window
// manager put on another workspace is found stranded, put back on every workspace, and replaced by a
// new native window.

#include "Kelvara/OverlayWindow.hpp"
#include "tests/overlay/OverlayDesktop.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

// Runs the event loop until the condition holds or five seconds pass.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString desktopOf(unsigned long window)
{
    return OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("get_desktop_for_window"), QString::number(window) })
        .trimmed();
}

} // namespace

TEST(OverlayRepair, AWindowLeftOnAnotherWorkspaceIsStrandedUntilItRejoinsThemAll)
{
    if (!overlaySkipReason.empty())
        GTEST_SKIP() << overlaySkipReason;
    OverlayDesktop desktop;
    const QString why = desktop.start();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("set_num_desktops"), QStringLiteral("2") });
    ASSERT_TRUE(OverlayWindow::compositorPresent());

    const QRect box = QGuiApplication::primaryScreen()->geometry();
    const platform::DesktopRect screen { 0, 0, static_cast<double>(box.width()), static_cast<double>(box.height()) };
    OverlayWindow window(screen, OverlayWindow::Layer::above);
    window.showOverlay();
    ASSERT_TRUE(waitFor([&window] { return window.isExposed(); }));
    EXPECT_FALSE(window.isStranded()) << "on every workspace";

    const unsigned long id = window.winId();
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(id), QStringLiteral("1") });
    ASSERT_TRUE(waitFor([&] { return desktopOf(id) == QLatin1String("1"); }));
    EXPECT_TRUE(window.isStranded());

    window.rejoinAllWorkspaces();
    EXPECT_TRUE(waitFor([&window] { return !window.isStranded(); }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(desktopOf(id), QStringLiteral("-1")) << "on every workspace again";

    // A replacement is a new native window, hidden until shown, again on every workspace.
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(id), QStringLiteral("1") });
    ASSERT_TRUE(waitFor([&window] { return window.isStranded(); }));
    window.recreate(screen);
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(window.winId(), id);
    window.showOverlay();
    EXPECT_TRUE(waitFor([&window] { return window.isExposed(); }));
    EXPECT_FALSE(window.isStranded());
    EXPECT_EQ(desktopOf(window.winId()), QStringLiteral("-1"));

    // A window whose workspace cannot be read is not stranded.
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("set_desktop_for_window"), QString::number(window.winId()), QStringLiteral("1") });
    ASSERT_TRUE(waitFor([&window] { return window.isStranded(); }));
    OverlayDesktop::run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("-remove"), QStringLiteral("_NET_WM_DESKTOP") });
    EXPECT_TRUE(waitFor([&window] { return !window.isStranded(); }));
}

} // namespace kelvara::app::testing
