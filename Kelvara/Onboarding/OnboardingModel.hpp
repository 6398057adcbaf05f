#pragma once
// One walk through the welcome: which pages it has and which one shows, the choices made on the way
// and the move into Applications. No widgets, so the whole flow runs headless. It writes its results
// into the settings, the login item and the wallpaper manager. Main thread only.

#include "Engine/Rules/AppLocation.hpp"
#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Engine/Rules/QuickPresets.hpp"
#include "Kelvara/Commands/MoveOutcome.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara::platform {
class Scheduler;
}

namespace kelvara::app {

class LoginItem;
class Settings;
class WallpaperManager;

enum class OnboardingPage { install, hello, yours, wallpaper, ready };

// hello, yours and ready always, in that order; install first when the copy should move; wallpaper
// just before ready when a snow painting can be shown.
std::vector<OnboardingPage> onboardingPages(bool inGoodPlace, bool wallpaperAvailable);

// The snow paintings the wallpaper page offers, in catalogue order: those the manager can set (bundled,
// or downloadable); none without a manager.
std::vector<PaintedWallpaper> onboardingPaintings(const WallpaperManager* wallpaper);

class OnboardingModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool sawYours READ sawYours NOTIFY sawYoursChanged)
    Q_PROPERTY(bool wallpaperSet READ wallpaperSet NOTIFY wallpaperSetChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
public:
    static constexpr const char* defaultMoveFailure = "Kelvara couldn't copy itself into Applications.";

    struct Place {
        AppLocation::Verdict verdict;
        // This walk runs in the copy a move has just opened, on a first run.
        bool movedIn = false;
        AppLocation::Leftover leftover = AppLocation::Leftover::leave;
        // This build looks for updates (it was made with an update feed): only then does the install page
        // promise them.
        bool looksForUpdates = false;
    };

    // `wallpaper` may be null: there is then no wallpaper page. The scheduler defers the move by one
    // turn so the moving state is drawn first.
    OnboardingModel(Settings& settings, LoginItem& loginItem, WallpaperManager* wallpaper, Place place,
        platform::Scheduler& scheduler, QObject* parent = nullptr);

    Settings& settings() const { return settings_; }
    WallpaperManager* wallpaperManager() const { return wallpaper_; }
    bool inGoodPlace() const { return inGoodPlace_; }
    bool movedIn() const { return movedIn_; }
    AppLocation::Leftover leftover() const { return leftover_; }
    bool looksForUpdates() const { return looksForUpdates_; }
    const std::vector<OnboardingPage>& pages() const { return pages_; }
    const std::vector<PaintedWallpaper>& paintings() const { return paintings_; }

    int index() const { return index_; }
    OnboardingPage page() const { return pages_[static_cast<std::size_t>(index_)]; }
    bool isLastPage() const { return index_ + 1 == static_cast<int>(pages_.size()); }
    bool openAtLogin() const { return openAtLogin_; }
    void setOpenAtLogin(bool on);
    bool sawYours() const { return sawYours_; }
    const std::optional<QString>& pickedWallpaper() const { return pickedWallpaper_; }
    void setPickedWallpaper(const std::optional<QString>& id);
    bool wallpaperSet() const { return wallpaperSet_; }
    bool moving() const { return moving_; }
    const std::optional<QString>& moveFailure() const { return moveFailure_; }
    void setMove(MoveCommand move);

    // Kept only in the settings: the preset the snow settings match, else snow.
    QuickPresets::SnowLevel snowLevel() const;
    void setSnowLevel(QuickPresets::SnowLevel level);

    // The painting the wallpaper stage shows: the picked one when the catalogue knows it, else the
    // first on offer.
    const PaintedWallpaper* shownPainting() const;

    // One page on (the wallpaper page applies its pick as it is left); the last page stays.
    void next();
    // One page back; nothing is undone.
    void back();
    // Applies what was chosen: a pick left on the wallpaper page, and the open-at-login choice when
    // the user saw it and it can be applied. Safe to call again.
    void finish();
    // Sets the picked painting, once, when the manager takes it; a busy manager gets it once it is free
    // (even after the walk has ended).
    void applyWallpaper();
    // A pick waits for the busy manager.
    bool wallpaperWaiting() const { return waitingPick_ != nullptr; }
    // Begins the move; ignored while one runs.
    void startMove();

signals:
    void indexChanged();
    void openAtLoginChanged();
    void sawYoursChanged();
    void pickedWallpaperChanged();
    void wallpaperSetChanged();
    void movingChanged();
    void moveFailureChanged();
    void snowLevelChanged();

private:
    void setIndex(int index);
    void setSawYours(bool saw);
    void setWallpaperSet(bool set);
    void setMoving(bool moving);
    void setMoveFailure(const std::optional<QString>& failure);
    void waitForManager();

    Settings& settings_;
    LoginItem& loginItem_;
    WallpaperManager* wallpaper_;
    platform::Scheduler& scheduler_;
    bool inGoodPlace_;
    bool movedIn_;
    AppLocation::Leftover leftover_;
    bool looksForUpdates_;
    std::vector<PaintedWallpaper> paintings_;
    std::vector<OnboardingPage> pages_;
    int index_ = 0;
    bool openAtLogin_ = true;
    bool sawYours_ = false;
    std::optional<QString> pickedWallpaper_;
    bool wallpaperSet_ = false;
    std::shared_ptr<QString> waitingPick_; // shared with the wait, which may outlive the walk
    MoveCommand move_;
    bool moving_ = false;
    std::optional<QString> moveFailure_;
};

} // namespace kelvara::app
