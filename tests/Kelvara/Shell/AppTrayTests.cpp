// The tray icon and its menu over an application on fakes: the switch, the icon and the texts.

#include "Kelvara/Shell/AppDelegate.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeFrameClock.hpp"
#include "Platform/Fakes/FakeGlobalShortcuts.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "Platform/Fakes/FakeSingleInstance.hpp"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <memory>

namespace kelvara::app {

namespace {

// No screens, so no overlay is ever made.
struct NoOverlays final : OverlayFactory {
    std::unique_ptr<ScreenOverlay> makeOverlay(const OverlaySpec&) override { return nullptr; }
};

QImage pixels(const QIcon& icon)
{
    return icon.pixmap(18).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class AppTrayTest : public ::testing::Test {
protected:
    AppTrayTest()
    {
        OverlayServices overlay { scheduler, clock, notices, session, screens, defaults, overlays, panels,
            {} };
        delegate = std::make_unique<AppDelegate>(
            AppServices { defaults, motion, power, loginItems, instance, shortcuts, overlay, [] {} });
    }

    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    platform::FakePowerSource power;
    platform::FakeLoginItemService loginItems;
    platform::FakeSingleInstance instance;
    platform::FakeGlobalShortcuts shortcuts;
    platform::FakeScheduler scheduler;
    platform::FakeFrameClock clock;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeScreenSource screens;
    NoOverlays overlays;
    FloatingPanels panels;
    std::unique_ptr<AppDelegate> delegate;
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

} // namespace kelvara::app
