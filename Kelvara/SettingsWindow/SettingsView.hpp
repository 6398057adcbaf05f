#pragma once
// The whole content of the settings window: the sidebar beside the current page's form. The page is
// rebuilt from nothing on every page change, so a page's own view state starts fresh each time.

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/Commands/AppActions.hpp"
#include "Kelvara/State/SettingsPage.hpp"

#include <QSplitter>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace kelvara::platform {
class Defaults;
class MotionPreference;
class Scheduler;
class ScreenSource;
} // namespace kelvara::platform

namespace kelvara::app {

class AppShortcuts;
class ConnectedScreens;
class FormPage;
class LoginItem;
class PlayState;
class Settings;
class SettingsNavigation;
class SettingsSidebar;
class Updater;
class ShowEffectPill;
class WallpaperManager;

// The shared models the pages work on; all outlive the view.
struct SettingsModels {
    Settings& settings;
    PlayState& playState;
    SettingsNavigation& navigation;
    platform::Scheduler& scheduler; // the effect actions' short wait
    LoginItem& loginItem;
    AppShortcuts& shortcuts; // the on/off and launch hotkeys' recorders
    platform::ScreenSource& screens; // the Screens section's list
    AppActions actions;
    Updater* updater = nullptr; // none: the General page has no updates section
    const platform::MotionPreference* motion = nullptr; // none: motion is never reduced
    platform::Defaults* diary = nullptr; // Santa's diary's store; none: no kept wishes on Snow Play
    WallpaperManager* wallpaper = nullptr; // none: the Wallpaper page says this desktop has no wallpapers
};

class SettingsView final : public QSplitter {
    Q_OBJECT
public:
    static constexpr double effectActionDelay = 0.5;

    explicit SettingsView(SettingsModels models, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsSidebar& sidebar() { return *sidebar_; }
    // The form of the page shown now.
    QWidget* pageWidget() const;
    QScrollArea& detail() { return *detail_; }
    SettingsModels& models() { return models_; }
    // The screen list of the Screens section: made the first time it is needed, kept while the view lives.
    ConnectedScreens& connectedScreens();

    // The last section of every page but Wallpaper: "Restore Defaults" for that page's settings.
    void addRestoreSection(FormPage& form, SettingsPage page);
    // The banner's pill of an effect page; none when hidden.
    ShowEffectPill* effectPill(WeatherEffect effect, bool hidden);
    // Switches the weather on, and to `effect` when one is given; when either had to change, `action`
    // runs half a second later, so the overlay is up for it; otherwise at once.
    void runEffectAction(std::optional<WeatherEffect> effect, std::function<void()> action);

signals:
    // The page shown changed; its title names the window.
    void pageShown(kelvara::app::SettingsPage page);

private:
    void showPage(SettingsPage page);

    SettingsModels models_;
    SettingsSidebar* sidebar_ = nullptr;
    QScrollArea* detail_ = nullptr;
    std::unique_ptr<ConnectedScreens> connectedScreens_;
};

} // namespace kelvara::app
