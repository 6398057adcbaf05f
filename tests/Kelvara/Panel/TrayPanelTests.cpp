// The tray panel behind a real tray: on its own Xvfb with trayer as the tray host, a click on the
// Kelvara tray icon opens the panel beside the icon and Escape closes it. The main page is
// photographed as it opens there.

#include "Kelvara/Panel/PanelPlacement.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Kelvara/Panel/TrayHost.hpp"
#include "tests/Kelvara/Shell/FakeApp.hpp"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {

class TrayPanelTest : public ::testing::Test, protected FakeApp {
protected:
    TrayPanelTest() { makeDelegate(); }
};

} // namespace

TEST_F(TrayPanelTest, AClickOnTheTrayIconOpensThePanelBesideItAndEscapeClosesIt)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop";
    if (!installed("trayer") || !installed("xdotool"))
        GTEST_SKIP() << "trayer or xdotool is not installed (scripts/install-deps.sh)";
    // A tray along the top edge, at the right, as many desktops have it.
    Helper tray(QStringLiteral("trayer"), trayerAlong(QStringLiteral("top")));
    ASSERT_TRUE(tray.started());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000))
        << "trayer owns no system tray selection";

    AppTray appTray(*delegate, QImage());
    ASSERT_TRUE(appTray.show());
    const QRect icon = embeddedIcon(appTray.icon(), false);
    ASSERT_FALSE(icon.isEmpty()) << "the tray never embedded the icon";

    PanelView& panel = appTray.panel();
    ASSERT_TRUE(clickTrayIcon(appTray.icon())) << "the pointer over the icon never reached its window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 20000)) << "the click opened no panel";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 20000));

    // Beside the icon: 4 px below it, centred on it as far as the work area's 6 px margin allows.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.geometry().top(), icon.bottom() + 1 + 4);
    const int centred = icon.center().x() - panel.width() / 2;
    EXPECT_EQ(panel.geometry().left(), std::min(centred, work.right() + 1 - 6 - panel.width()));
    EXPECT_LE(std::abs(panel.geometry().right() - icon.center().x()), panel.width());

    // Photographed once its banner has drawn.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = panel.screen()->grabWindow(panel.winId()).toImage();
            const auto* banner = panel.content()->findChild<QWidget*>("panelBanner");
            if (!banner || shot.size() != panel.size())
                return false;
            return QColor(shot.pixel(banner->mapTo(&panel, banner->rect().center())))
                != panel.palette().color(QPalette::Window);
        },
        10000));
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/tray-panel.png")));

    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 20000)) << "Escape left the panel open";
}

} // namespace kelvara::app::testing
