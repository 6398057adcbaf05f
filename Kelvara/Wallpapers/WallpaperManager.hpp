#pragma once
// The one owner of the desktop pictures the program puts on the screens: it remembers each screen's
// own picture before covering it and gives it back, paints the weather's scene per screen size, sets
// catalogue paintings (bundled, or downloaded once and verified), puts the choice back on the weather
// screens after screen and workspace changes, keeps the wallpaper folder tidy and says in `note` what
// went wrong. Everything runs on the main thread but the painting, the copying and the download, whose
// results come back to it.

#include "Engine/Rules/FullScreen.hpp"
#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Engine/Rules/WallpaperMemory.hpp"
#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/Wallpapers/WallpaperRecords.hpp"
#include "Platform/DesktopPicture.hpp"
#include "Platform/Scheduler.hpp"
#include "Platform/ScreenSource.hpp"
#include "Platform/SessionNotices.hpp"

#include <QImage>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <string>

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app {

class WallpaperManager final : public QObject {
    Q_OBJECT
public:
    using Screens = std::vector<platform::ScreenInfo>;
    using Pictures = std::vector<std::optional<QString>>;

    struct Places {
        QString folder; // where painted, copied and downloaded pictures live
        QString resources; // the application's resource folder (catalogue under "wallpapers/")
    };

    WallpaperManager(platform::Defaults& defaults, platform::ScreenSource& screens,
        platform::DesktopPicture& desktop, Places places, QObject* parent = nullptr);
    ~WallpaperManager() override;

    // ~/.local/share/Kelvara/Wallpapers.
    static QString defaultFolder();

    // Observable state for the wallpaper page.
    bool isWorking() const { return working_; }
    bool canRestore() const { return canRestore_; }
    const std::optional<QString>& note() const { return note_; }
    const std::optional<QString>& downloading() const { return downloading_; }
    int downloads() const { return downloads_; }
    const QString& folder() const { return places_.folder; }

    // The screens that show weather; all attached screens until the shell sets it.
    void setWeatherScreens(std::function<Screens()> weatherScreens);
    // The month (1-12) the December variants look at; the calendar's by default.
    void setMonth(std::function<int()> month);
    // The download's trust store; the system's by default.
    void setTls(QSslConfiguration tls) { tls_ = std::move(tls); }

    // --- user actions
    // Paints the effect's scene for each weather screen's pixel size and sets it.
    void usePainted(WeatherEffect effect);
    // Sets a catalogue painting (its December variant in December when wanted and bundled).
    void useCatalogue(const PaintedWallpaper& entry, bool inDecember);
    // Puts every screen's own picture back and forgets the choice.
    void restore();
    // The user moved on (another effect shown): the last message goes, unless work is under way.
    void clearNote();

    // --- following screens and workspaces
    // Once: watches the screens and the workspace switches, then looks at a chosen wallpaper soon.
    void start(platform::Scheduler& scheduler, platform::SessionNotices& notices);
    // Which displays show a full-screen workspace now; none when that cannot be told.
    void setFullScreenSpaces(std::function<std::optional<FullScreenSpaces>()> spaces);
    // A screen or workspace change: makes sure a follow run looks at the screens a moment later.
    void follow(bool displaysChanged);
    // One look at the weather screens: puts the chosen wallpaper where it belongs now.
    void followStep(WallpaperMemory::FollowReason reason);
    bool isFollowing() const { return following_; }
    // The keys of the attached screens, sorted.
    std::vector<std::string> displayKeys() const;
    const std::vector<std::string>& layout() const { return layout_; }
    int displayChanges() const { return displayChanges_; }

    // --- catalogue
    // The catalogue entries that can be set here: bundled, or downloadable from the build's server.
    std::vector<PaintedWallpaper> catalogue() const;
    std::optional<QString> wallpaperResource(const QString& fileName) const;
    bool isBundled(const QString& fileName) const { return wallpaperResource(fileName).has_value(); }
    std::optional<QString> localFile(const PaintedWallpaper& entry) const;
    bool needsDownload(const PaintedWallpaper& entry) const;
    // The painting's small picture for the grid; null when it is missing or does not load.
    QImage paintingThumbnail(const QString& name) const;

    // --- records
    std::optional<ChosenWallpaper> loadChosen() const;
    void storeChosen(const std::optional<ChosenWallpaper>& chosen);
    SavedWallpapers loadSaved() const;
    void storeSaved(const SavedWallpapers& saved);

    // --- steps the flows share (public for the follow flow and the tests)
    // One picture per screen, by position; a new choice is recorded for the screens it was set on.
    void apply(
        const Pictures& pictures, const Screens& screens, const std::optional<ChosenWallpaper>& chosen);
    // Removes renders of other versions and stray pictures; catalogue files stay.
    void prune();
    // Paints (or reuses) the scene per screen and calls `done` with one picture per screen.
    void paintAndApply(WeatherEffect effect, const Screens& screens, std::function<void(Pictures)> done);

    // The largest picture stored in the folder.
    static constexpr qint64 maxStoredBytes = 64LL * 1024 * 1024;
    // Off the main thread. Copies the picture into the folder as <name>-<12 hex of its SHA-256>.png,
    // writing only when no copy with those bytes is there; none when it cannot be read or written.
    static std::optional<QString> storeInFolder(
        const QString& source, const QString& folder, const QString& name);
    // Off the main thread. One file per size, painted once per name; a file that does not decode is
    // painted again.
    static Pictures paint(const QString& folder, const std::vector<QSize>& sizes, WeatherEffect effect);
    // A screen's size in device pixels, rounded half away from zero.
    static QSize pixelSize(const platform::ScreenInfo& screen);

signals:
    void workingChanged(bool working);
    void canRestoreChanged(bool canRestore);
    void noteChanged();
    void downloadingChanged();
    void downloadsChanged(int downloads);

private:
    void setWorking(bool working);
    void setCanRestore(bool canRestore);
    void setNote(std::optional<QString> note);
    void setDownloading(std::optional<QString> id);
    void download(const PaintedWallpaper& entry);
    bool isAttached(const platform::ScreenInfo& screen) const;
    void refreshCanRestore(const SavedWallpapers& saved);
    void screensChanged();
    void beginFollowCycle();
    void followPass();

    platform::Defaults& defaults_;
    platform::ScreenSource& screens_;
    platform::DesktopPicture& desktop_;
    Places places_;
    std::function<Screens()> weatherScreens_;
    std::function<int()> month_;
    QSslConfiguration tls_;
    bool working_ = false;
    bool canRestore_ = false;
    std::optional<QString> note_;
    std::optional<QString> downloading_;
    int downloads_ = 0;

    // Following: a run is a few cycles; a cycle one or two passes after delays.
    platform::Scheduler* scheduler_ = nullptr;
    platform::SessionNotices* notices_ = nullptr;
    platform::Watchers::ID screenWatch_ = 0;
    platform::Watchers::ID workspaceWatch_ = 0;
    std::function<std::optional<FullScreenSpaces>()> fullScreenSpaces_;
    std::vector<std::string> layout_;
    int displayChanges_ = 0;
    int displayChangesDone_ = 0;
    bool followAgain_ = false;
    bool following_ = false;
    int followCycles_ = 0;
    int cycleChanges_ = 0;
    WallpaperMemory::FollowReason cycleReason_ = WallpaperMemory::FollowReason::spaceChanged;
    std::vector<double> cycleDelays_;
    platform::Scheduler::TimerID followTimer_ = 0;
};

namespace WallpaperNotes {
inline constexpr const char* movingOwn
    = "Your own wallpaper is a moving one, which apps can't put back. Restore opens "
      "Wallpaper settings so you can pick it again.";
inline constexpr const char* setNone = "Couldn't set the wallpaper.";
inline constexpr const char* setSome = "Couldn't set it on every display.";
inline constexpr const char* restoreMoving
    = "Your wallpaper was a moving one, which apps can't set. Pick it again in Wallpaper settings.";
inline constexpr const char* restoreMissing
    = "Your previous picture is no longer there. Choose one in Wallpaper settings.";
inline constexpr const char* restoreNotOurs = "This desktop isn't showing a Kelvara wallpaper, so there's "
                                              "nothing to put back here. If another desktop "
                                              "still shows one, switch to it and restore there.";
inline constexpr const char* restoreUnknown
    = "This desktop doesn't tell apps which picture it showed before, so Kelvara can't put yours back. "
      "Kelvara's wallpaper is off; set your own again with the tool you set it with.";
inline constexpr const char* catalogueMissing = "This wallpaper is missing from the app.";
inline constexpr const char* paintFailed
    = "Couldn't paint the wallpaper. Check that there is free space, then try again.";
inline constexpr const char* noScene = "Snow has no painted scene; pick one of the snow paintings instead.";
inline constexpr const char* copyFailed
    = "Couldn't copy the wallpaper. Check that there is free space, then try again.";
} // namespace WallpaperNotes

} // namespace kelvara::app
