#pragma once
// The application's owner: creates the long-lived models, runs the start-up road (one running copy,
// power monitoring, the global shortcuts, then the first window or the snow), brings the program
// forward when it is launched again, runs the command set and saves at quit. Main thread only.
// The wallpaper manager is optional: without a desktop picture there is none, and the welcome offers
// no painting.

#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "Kelvara/Overlay/OverlayController.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/Shell/CommandTarget.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/PowerMonitor.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/Tips/FirstTipsController.hpp"
#include "Kelvara/Tips/TipBubbleHost.hpp"
#include "Kelvara/Updates/MoveToApplications.hpp"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace kelvara::platform {
class DesktopPicture;
class GlobalShortcuts;
class ProcessLauncher;
class Trash;
class LoginItemService;
class ModifierKeys;
class MotionPreference;
class PowerSource;
class SingleInstance;
class UserNotices;
} // namespace kelvara::platform

namespace kelvara::app {

class DesktopPanels;
class MoveWindow;
class OnboardingModel;
class OnboardingWindow;
class Updater;
class UpdateWindows;
class WallpaperManager;

// The desktop the application runs on; all outlive the delegate.
struct AppServices {
    platform::Defaults& defaults;
    const platform::MotionPreference& motion;
    platform::PowerSource& power;
    platform::LoginItemService& loginItems;
    platform::SingleInstance& instance;
    platform::GlobalShortcuts& shortcuts;
    OverlayServices overlay; // what the overlay controller is made with
    // At quit: removes the snow cards not handed to other programs; none: the real folder is swept.
    std::function<void()> clearSnowCardFolder;
    platform::UserNotices* userNotices = nullptr; // none: messages for the user go to the log alone
    // Moving into Applications and updating; without them the copy counts as well placed and has no
    // updater.
    platform::ProcessLauncher* launcher = nullptr;
    platform::Trash* trash = nullptr;
    // The Option (Alt) key; none: the panel never reveals its debug section.
    platform::ModifierKeys* modifierKeys = nullptr;
    // This desktop's pictures; none: there is no wallpaper manager.
    platform::DesktopPicture* desktopPicture = nullptr;
    QString wallpaperFolder = {}; // empty: WallpaperManager::defaultFolder()
    // The overlay's panels when they are the desktop's own: the snow card is plugged into them with the
    // settings it reads. None: the panels have no snow card.
    DesktopPanels* snowCardPanels = nullptr;
    // At start, in the first copy only: removes an earlier run's snow cards; none: the real folder.
    std::function<void()> clearSnowCardLeftovers = {};
    // What the snow card's actions reach (mail program, file manager, its folder); none: nothing outside
    // the panel, so its files and mail are refused with a beep.
    std::function<SnowCardController::Outlets()> snowCardOutlets = {};
};

// Which window start-up shows first.
enum class FirstWindow { moveToApplications, onboarding, overlay };

struct StartFacts {
    bool shouldMove = false; // the copy runs from a place it should move out of
    bool hasOnboarded = false;
    // Whether those windows exist in this build; a missing one counts as done.
    bool moveWindowBuilt = false;
    bool onboardingBuilt = false;
};

// The move window when the copy should move and the onboarding is done; else the onboarding while it is
// not done; else the snow.
FirstWindow chooseFirstWindow(const StartFacts& facts);

class AppDelegate final : public CommandTarget {
    Q_OBJECT
public:
    // Bringing the program forward opens nothing this soon after launch.
    static constexpr double bringForwardAfter = 8;

    explicit AppDelegate(AppServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up road. False when another copy runs: it was asked to show itself and this copy must
    // quit at once (nothing else has started).
    bool finishLaunching();
    // A later launch asked this copy to show itself.
    void bringForward();
    // Creates and starts the overlay controller once.
    void startOverlay();
    // The snow switch: flips "isOn" through its setter.
    void toggleSnow();
    // Saves the snow play and removes the temporary snow-card folder; runs once, later calls do nothing.
    void prepareToQuit();
    AppActions makeActions() { return app::makeActions(*this); }

    DebugOptions& debug() { return debug_; }
    Settings& settings() { return settings_; }
    PowerMonitor& power() { return power_; }
    LoginItem& loginItem() { return loginItem_; }
    PlayState& playState() { return playState_; }
    // Tells the user, once, of every shortcut that could not be had (another program owns it).
    void tellShortcutFailures();
    AppShortcuts& shortcuts() { return shortcuts_; }
    SettingsNavigation& settingsNavigation() { return settingsNavigation_; }
    platform::Scheduler& scheduler() { return services_.overlay.scheduler; }
    platform::ScreenSource& screenSource() { return services_.overlay.screens; }
    const platform::MotionPreference& motion() const { return services_.motion; }
    platform::ModifierKeys* modifierKeys() const { return services_.modifierKeys; }
    const platform::Defaults& defaults() const { return services_.defaults; }
    platform::Defaults& defaults() { return services_.defaults; }
    std::optional<FirstWindow> firstWindow() const { return firstWindow_; }
    bool hasQuit() const { return quitPrepared_; }
    // None when the desktop gives no way to start processes.
    Updater* updater() { return updater_.get(); }
    // The one wallpaper manager, following screens and workspaces from start-up; none without a desktop
    // picture.
    WallpaperManager* wallpaperManager() { return wallpapers_.get(); }
    // The welcome window while it is open.
    OnboardingWindow* onboarding();
    // Seconds the menu-bar tip waits after the welcome closes.
    static constexpr double menuBarTipDelay = 1.2;
    static constexpr double welcomeFlurrySeconds = 20;

    // Opens and fronts the settings window; set by its host.
    std::function<void()> openSettings;
    // Where the tray icon is, for the tips; set by the tray's host. None: tucked away.
    std::function<StatusItemPlace()> trayIconPlace;
    // The first-run tips, made on first use.
    FirstTipsController& tips();

    // ---- Reached by the commands
    OverlayController* overlayController() override { return overlayController_.get(); }
    const Settings& currentSettings() const override { return settings_; }
    std::optional<Vec2> pointerLocation() override;
    void showOnboarding() override;
    void showTipsAgain() override;
    void checkForUpdates() override;

signals:
    // Another launch asked this copy to show itself.
    void showRequested();

private:
    void registerShortcuts();
    void clearSnowCardFolder();
    void startUpdater();
    void startWallpapers();
    void showMoveToApplications();
    // Moves the running copy into Applications off the main thread and calls back with the outcome;
    // when the moved copy opens, `opening` runs first and this copy quits.
    void moveIntoApplications(std::function<void()> opening, std::function<void(MoveOutcome)> done);
    // The welcome closed: apply it, mark it done and start the snow (with the flurry and the tips on a
    // first run).
    void finishOnboarding(OnboardingModel& model, bool firstRun);

    AppServices services_;
    DebugOptions debug_;
    Settings settings_;
    PowerMonitor power_;
    LoginItem loginItem_;
    PlayState playState_;
    SettingsNavigation settingsNavigation_;
    DefaultsShortcutStore shortcutStore_;
    AppShortcuts shortcuts_;
    std::unique_ptr<OverlayController> overlayController_;
    std::unique_ptr<TipBubbleHost> tipBubble_;
    std::unique_ptr<FirstTipsController> tips_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<UpdateWindows> updateWindows_;
    std::unique_ptr<MoveWindow> moveWindow_;
    std::unique_ptr<WallpaperManager> wallpapers_;
    QPointer<OnboardingWindow> onboarding_;
    double launchedAt_;
    std::optional<FirstWindow> firstWindow_;
    bool quitPrepared_ = false;
};

} // namespace kelvara::app
