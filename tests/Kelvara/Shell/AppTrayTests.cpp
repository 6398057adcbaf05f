// The tray icon and its menu over an application on fakes: the switch, the icon, the texts and the
// settings window they open.

#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/SettingsWindow/SettingsWindow.hpp"
#include "Kelvara/Shell/AppDelegate.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "Kelvara/Shell/SettingsHost.hpp"
#include "Kelvara/Updates/UpdatesSection.hpp"
#include "Platform/Fakes/FakeDesktopPicture.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "tests/Kelvara/Shell/FakeApp.hpp"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kelvara::app {

namespace {

QImage pixels(const QIcon& icon)
{
    return icon.pixmap(18).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class AppTrayTest : public ::testing::Test, protected testing::FakeApp {
protected:
    AppTrayTest() { makeDelegate(nullptr); }
};

} // namespace

TEST_F(AppTrayTest, TheSwitchAndTheIconFollowTheSettingBothWays)
{
    ASSERT_TRUE(delegate->finishLaunching());
    AppTray tray(*delegate, QImage());
    const TrayIcons icons = makeTrayIcons(QImage(), trayMarkColour(QGuiApplication::palette()));
    ASSERT_NE(pixels(icons.awake), pixels(icons.asleep));

    EXPECT_TRUE(tray.onAction().isChecked());
    EXPECT_EQ(pixels(tray.icon().icon()), pixels(icons.awake));
    EXPECT_EQ(tray.icon().toolTip(), "Kelvara: On");

    tray.onAction().trigger(); // the user unticks it
    EXPECT_FALSE(delegate->settings().isOn());
    EXPECT_EQ(defaults.storedObject("isOn"), platform::DefaultsValue(false)) << "written through the setter";
    EXPECT_EQ(pixels(tray.icon().icon()), pixels(icons.asleep));
    EXPECT_EQ(tray.icon().toolTip(), "Kelvara: Off");

    delegate->toggleSnow(); // the shortcut, elsewhere
    EXPECT_TRUE(tray.onAction().isChecked());
    EXPECT_EQ(pixels(tray.icon().icon()), pixels(icons.awake));
}

TEST_F(AppTrayTest, TheDrawnFaceTakesTheOtherColourWhenTheThemeTurnsDark)
{
    ASSERT_TRUE(delegate->finishLaunching());
    const QPalette light = QGuiApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
    ASSERT_NE(trayMarkColour(light), trayMarkColour(dark));

    AppTray tray(*delegate, QImage());
    EXPECT_EQ(pixels(tray.icon().icon()), pixels(makeTrayIcons(QImage(), trayMarkColour(light)).awake));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(pixels(tray.icon().icon()), pixels(makeTrayIcons(QImage(), trayMarkColour(dark)).awake));
    QGuiApplication::setPalette(light);
    EXPECT_EQ(pixels(tray.icon().icon()), pixels(makeTrayIcons(QImage(), trayMarkColour(light)).awake));
}

TEST_F(AppTrayTest, TheMenuNamesThisDesktopsKeysAndOffersOnlyWhatExists)
{
    ASSERT_TRUE(delegate->finishLaunching());
    AppTray tray(*delegate, QImage());
    EXPECT_EQ(tray.onAction().text(), "On\tCtrl+Alt+Super+S");
    EXPECT_EQ(tray.quitAction().text(), "Quit Kelvara\tCtrl+Q");
    EXPECT_EQ(tray.settingsAction().text(), "Settings…\tCtrl+,");
    EXPECT_FALSE(tray.settingsAction().isEnabled()) << "no settings window to open yet";
    EXPECT_EQ(tray.icon().contextMenu(), &tray.menu());

    int opened = 0;
    delegate->openSettings = [&] { ++opened; };
    emit tray.menu().aboutToShow();
    ASSERT_TRUE(tray.settingsAction().isEnabled());
    tray.settingsAction().trigger();
    EXPECT_EQ(opened, 1);
}

TEST_F(AppTrayTest, ALeftClickTogglesThePanelAndTheRightClickKeepsTheMenu)
{
    ASSERT_TRUE(delegate->finishLaunching());
    AppTray tray(*delegate, QImage());
    EXPECT_EQ(tray.menu().actions().first(), &tray.openAction());

    emit tray.icon().activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(tray.panel().isVisible()) << "the right click is the menu's";
    emit tray.icon().activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(tray.panel().isVisible());
    EXPECT_EQ(tray.panel().pos(), tray.panelPlace());
    emit tray.icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(tray.panel().isVisible()) << "a second click closes it";

    // A click Qt takes for the second of a double click (soon after the last one, at the same spot) is the
    // user's first on a closed panel: it opens it, and never closes an open one.
    emit tray.icon().activated(QSystemTrayIcon::DoubleClick);
    ASSERT_TRUE(tray.panel().isVisible()) << "the click after Escape was lost";
    emit tray.icon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(tray.panel().isVisible());
    tray.panel().closePanel();

    tray.openAction().trigger();
    EXPECT_TRUE(tray.panel().isVisible());
    tray.panel().closePanel();
    EXPECT_EQ(defaults.boolValue(FirstTipsController::panelOpenedKey), true)
        << "the tips know the panel was found";
}

// Alt held over the open menu (to open the panel with its debug section) leaves the menu open; Escape
// still closes it.
TEST_F(AppTrayTest, AltOverTheOpenMenuKeepsItOpen)
{
    ASSERT_TRUE(delegate->finishLaunching());
    AppTray tray(*delegate, QImage());
    tray.menu().popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tray.menu()));
    QTest::keyPress(&tray.menu(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&tray.menu(), Qt::Key_Alt);
    EXPECT_TRUE(tray.menu().isVisible()) << "Alt closed the menu";
    QTest::keyClick(&tray.menu(), Qt::Key_Escape);
    EXPECT_FALSE(tray.menu().isVisible());
}

TEST(TrayIconPlace, IsTheIconsRectangleOnlyWhereATrayReportsOne)
{
    using Kind = StatusItemPlace::Kind;
    struct Case {
        bool shown;
        QRect geometry;
        StatusItemPlace expected;
    };
    const QRect screen(0, 0, 1920, 1080);
    const Case cases[] {
        { true, QRect(1800, 0, 24, 24), { Kind::visible, Rect { 1800, 0, 24, 24 }, false } },
        { true, QRect(40, 1056, 22, 24),
            { Kind::visible, Rect { 40, 1056, 22, 24 }, true } }, // a bottom tray
        { true, QRect(), {} }, // a tray that does not tell where its icons are
        { false, QRect(1800, 0, 24, 24), {} }, // the icon is not shown
    };
    for (const Case& test : cases)
        EXPECT_EQ(trayIconPlace(test.shown, test.geometry, screen), test.expected)
            << test.shown << " " << test.geometry.x() << "," << test.geometry.y();
}

TEST_F(AppTrayTest, SettingsFromTheTrayAndFromASecondLaunchOpenTheOneWindow)
{
    ASSERT_TRUE(delegate->finishLaunching());
    std::vector<bool> joins; // whether the window was on screen when it was brought to this workspace
    SettingsHost host(*delegate, [&](QWidget& window, bool mapped) {
        EXPECT_EQ(window.objectName(), "settings");
        joins.push_back(mapped);
    });
    AppTray tray(*delegate, QImage());
    emit tray.menu().aboutToShow();
    ASSERT_TRUE(tray.settingsAction().isEnabled());
    EXPECT_EQ(host.window(), nullptr) << "made on first use";

    tray.settingsAction().trigger();
    SettingsWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // A second launch soon after start opens nothing new; later it fronts the same window.
    window->close();
    instance.askToShow();
    EXPECT_FALSE(window->isVisible()) << "too soon after launch";
    clock.time += AppDelegate::bringForwardAfter + 1;
    instance.askToShow();
    EXPECT_EQ(host.window(), window);
    EXPECT_TRUE(window->isVisible());
    tray.settingsAction().trigger();
    EXPECT_EQ(host.window(), window) << "never a second window";
    EXPECT_EQ(joins, (std::vector<bool> { false, false, true }));
}

TEST_F(AppTrayTest, TheSettingsWindowsCommandsReachTheApplication)
{
    ASSERT_TRUE(delegate->finishLaunching());
    SettingsHost host(*delegate);
    delegate->openSettings();
    ASSERT_NE(host.window(), nullptr);
    const AppActions& actions = host.window()->view().models().actions;
    for (const auto* command :
        { &actions.clearSnow, &actions.sendPlough, &actions.sendSnowmen, &actions.sendFox, &actions.addTree,
            &actions.sendSanta, &actions.toggleSlingshot, &actions.launchFirework, &actions.meteorShower,
            &actions.auroraSurge, &actions.showWelcome, &actions.showTipsAgain, &actions.checkForUpdates }) {
        ASSERT_TRUE(static_cast<bool>(*command));
        (*command)(); // no overlay on this desktop: each does nothing, safely
    }
}

// The General page shows the application's one updater.
TEST_F(AppTrayTest, TheGeneralPageHoldsTheApplicationsUpdater)
{
    platform::FakeProcessLauncher launcher;
    makeDelegate(&launcher);
    ASSERT_TRUE(delegate->finishLaunching());
    ASSERT_NE(delegate->updater(), nullptr);
    {
        SettingsHost host(*delegate);
        delegate->openSettings();
        ASSERT_NE(host.window(), nullptr);
        EXPECT_EQ(host.window()->view().models().updater, delegate->updater());
        EXPECT_EQ(host.window()->findChildren<UpdatesSection*>().size(), 1);
    }
    delegate.reset(); // before the launcher it was made with
}

// The Wallpaper page works on the application's one wallpaper manager.
TEST_F(AppTrayTest, TheWallpaperPageHoldsTheApplicationsWallpaperManager)
{
    platform::FakeDesktopPicture pictures;
    QTemporaryDir folder;
    desktopPicture = &pictures;
    wallpaperFolder = folder.path();
    makeDelegate();
    ASSERT_TRUE(delegate->finishLaunching());
    ASSERT_NE(delegate->wallpaperManager(), nullptr);
    SettingsHost host(*delegate);
    delegate->openSettings();
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->view().models().wallpaper, delegate->wallpaperManager());
}

} // namespace kelvara::app
