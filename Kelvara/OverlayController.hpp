#pragma once

#include "Engine/RepairChecks.hpp"
#include "Engine/SavedSnowman.hpp"
#include "Engine/SavedTree.hpp"
#include "Kelvara/DockGeometry.hpp"
#include "Kelvara/ScreenOverlay.hpp"
#include "Kelvara/SnowmenFile.hpp"
#include "Kelvara/WindowSnapshot.hpp"
#include "Platform/Scheduler.hpp"
#include "Platform/SessionNotices.hpp"
#include "Platform/Watchers.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvara {
class SnowStore;
}

namespace kelvara::platform {
class ClickMonitor;
class Defaults;
class DockSource;
class FrameClock;
class MotionPreference;
class Pointer;
class WindowServer;
class ScreenSource;
class SessionSource;
} // namespace kelvara::platform

namespace kelvara::app {

class DebugOptions;
class PlayState;
class PowerMonitor;
class Settings;

// A screen's layout as the overlays were built for it; a change of any field rebuilds them.
struct ScreenLayout {
    std::uint32_t displayID = 0;
    kelvara::Rect frame;
    double menuBarHeight = 0;
    double scale = 1;
    int refresh = 60;

    bool operator==(const ScreenLayout&) const = default;
};

// One screen's overlay and the key its snowmen and trees are saved under.
struct Overlay {
    std::unique_ptr<ScreenOverlay> view;
    std::string screenKey;
};

// What the controller works with besides the four shared models; all outlive it.
struct OverlayServices {
    platform::Scheduler& scheduler;
    platform::FrameClock& clock; // monotonic seconds
    platform::SessionNotices& notices;
    platform::SessionSource& session;
    platform::ScreenSource& screens;
    platform::Defaults& defaults; // the user defaults: debug values and Santa's memory
    OverlayFactory& factory;
    FloatingPanels& panels;
    std::optional<QString> dataFolder; // where "snowmen.json" lives; none: nothing is read or saved
    // Desktop facts beyond the screens; none: the work that needs one is skipped.
    platform::WindowServer* windows = nullptr;
    platform::DockSource* dock = nullptr;
    platform::Pointer* pointer = nullptr;
    platform::ClickMonitor* clicks = nullptr;
    platform::MotionPreference* motion = nullptr;
};

// The overlay's spine: one overlay per screen that shows weather, rebuilt when screens come and go, the
// app-wide snow store all screens' worlds share, and the saved snowmen and trees by screen key.
// Created once when the overlay starts and kept for the rest of the run. Main thread only.
class OverlayController final : public QObject {
    Q_OBJECT
public:
    static constexpr double saveInterval = 60;
    static constexpr double rebuildSettle = 0.3; // screen notices within this time rebuild once
    static constexpr std::size_t maxSnowmenPerScreen = 5;

    OverlayController(DebugOptions& debug, Settings& settings, PowerMonitor& power, PlayState& playState,
        OverlayServices services, QObject* parent = nullptr);
    ~OverlayController() override;

    // Registers the system notices, reads the session, restores the saved play, builds the overlays and
    // starts the save timer and the observers. A second call does nothing.
    void startWatching();
    bool isStarted() const { return screenObserver_.has_value(); }

    // ---- Saved snowmen and trees
    std::optional<QString> snowmenFileURL() const { return file_.path(); }
    // Reads the file into the pending snowmen and trees (setting a damaged file aside first).
    void restoreSnowmen();
    // Hands a screen's saved play to its world once the world has its ground (after its first window
    // sync); called after every window snapshot applied to a running overlay.
    void restoreDisplay(Overlay& overlay);
    // Writes the file when its contents changed.
    SnowmenFile::WriteResult saveSnowmen();
    // Notes that an open wish slip or snow card is owed again at the next start.
    void rememberOpenGifts();
    // The tree-placement message for 5 seconds.
    void showTreeMessage(const std::optional<QString>& message);

    // ---- Screens and overlays
    std::vector<ScreenLayout> currentLayout() const;
    void rebuildOverlays();
    // The screen-change handler: one rebuild (or realignment) after the notices settle.
    void scheduleRebuild();
    // Where the jingle bells hang on a screen, in its world's points.
    static Vec2 notchAnchor(const platform::ScreenInfo& screen);
    std::optional<std::uint32_t> homeDisplay() const;
    // The overlay a command acts on: the running one under the pointer (global points), else the main
    // screen's, else the first running one.
    Overlay* targetOverlay(std::optional<Vec2> pointer);

    // ---- Commands from the tray panel, the settings window and the shortcuts
    void sendPlough() { }
    void addTree() { }
    void sendSanta() { }
    void toggleSlingshot() { }
    void launchFirework() { }
    void meteorShower() { }

    // ---- Work of other parts of the overlay, reached through these
    void applyVisibility();
    void applySettings() { }
    void applyDebugOptions() { }
    void applyPowerSaving();
    void wakeRestingScreens(const char* /*reason*/) { }
    void realignPanels(double /*now*/) { }
    void noticeReceived(platform::SessionNotice /*notice*/) { }

    // ---- Window polling: every running view's frame asks for a poll; one desktop read at a time, its
    // answer applied to every running overlay's world on the main thread.
    static constexpr double pressedPollInterval = 19.0 / 1500.0; // a mouse button is down
    static constexpr double busyPollInterval = 11.0 / 375.0; // within a second of a window change
    static constexpr double idlePollInterval = 0.096;
    static constexpr double busyWindow = 1; // s after a window change that polls stay fast
    static constexpr double housekeepingInterval = 3;
    // A read not answered within this is abandoned and the next may start.
    static constexpr double abandonPollAfter = 2;
    // How often the answer is looked for while no view's frames do it.
    static constexpr double answerCheckInterval = 0.01;

    // The poll interval at a frame's timestamp.
    double pollInterval(double timestamp, bool buttonDown) const;
    // A frame's hook: applies a read that has come back, then starts the next when it is due.
    void scheduleFramePoll(double timestamp);
    // Starts one desktop read unless one is running, polling is off or the overlays are paused.
    void pollWindows();
    // Applies the answer of the running read once it has come back; false while none has.
    bool takeWindowAnswer();
    void applySnapshot(const WindowSnapshot& snapshot, bool mouseDown, const std::vector<std::uint32_t>& filledWindowIDs);
    // Each overlay's Dock box; `full` also refreshes the Dock's settings and may estimate the box.
    void readDock(bool full = true);
    // Whether "debug.noPolling" is set; read once, at the first poll.
    bool pollingDisabled();

    std::int32_t ownPID = processID();
    std::vector<TrackedWindow> lastWindows;
    std::vector<platform::DesktopRect> lastContentRects;
    std::set<std::uint32_t> lastSnowWindowIDs;
    bool mouseWasDown = false;
    double lastDockRead = 0;
    std::optional<std::map<std::uint32_t, bool>> spaces; // per display: shows a full-screen workspace
    bool pollInFlight = false;
    double pollStartedAt = 0;
    int snapshotsApplied = 0;
    DockMagnifier dockMagnifier;

    // ---- State
    const std::vector<Overlay>& overlays() const { return overlays_; }
    std::vector<Overlay>& overlays() { return overlays_; }
    const std::vector<ScreenLayout>& layout() const { return layout_; }
    const std::shared_ptr<SnowStore>& snowStore() const { return snowStore_; }
    const SnowmenFile& file() const { return file_; }

    bool screensAsleep = false;
    bool systemSleeping = false;
    bool screenLocked = false;
    bool sessionInactive = false;
    bool screenSaverRunning = false;
    std::set<std::uint32_t> fullScreenDisplays;
    std::map<std::uint32_t, StrandedRepair> panelRepairs;
    std::map<std::uint32_t, StrandedRepair> auroraRepairs;
    std::set<std::uint32_t> restingDisplays;
    std::map<std::uint32_t, double> frameRestarts;
    std::map<std::uint32_t, double> realigns;
    bool overlaysActive = false;
    double lastPoll = 0;
    double lastWindowChange = 0;
    bool spacesReadDue = true;
    std::map<std::string, std::vector<SavedSnowman>> pendingSnowmen;
    std::map<std::string, std::vector<SavedTree>> pendingTrees;
    std::map<std::string, std::vector<SavedSnowman>> waitingSnowmen;
    QStringList appliedScreensOff;
    std::set<std::uint32_t> restoredDisplays;
    bool rebuildPending = false;

private slots:
    void settingChanged();
    void debugOptionChanged();
    void powerStateChanged();

private:
    // ---- Window polling
    static std::int32_t processID();
    // The app's own windows for the read, and the insets of those that take part in the window list.
    std::vector<std::uint32_t> ownWindowIds() const;
    std::map<std::uint32_t, double> ownWindowInsets() const;
    double pointScale() const;
    // With no view running no frame takes the read's answer: a short timer does until the read ends.
    void awaitWindowAnswer();
    struct PollRequest {
        bool mouseDown = false;
    };
    PollRequest pollRequest_;
    std::optional<bool> noPolling_;

    void registerSystemObservers();
    void observeChanges();
    // Runs apply in one later main-thread task, however many changes come before it.
    void applyLater(bool& pending, void (OverlayController::*apply)());
    void startSaveTimer();
    std::vector<std::string> screenKeys() const;
    Overlay makeOverlay(const platform::ScreenInfo& screen);
    void refitOverlay(Overlay& overlay, const platform::ScreenInfo& screen);
    void parkDisplay(Overlay& overlay);
    bool runs(const Overlay& overlay) const;

    DebugOptions& debug_;
    Settings& settings_;
    PowerMonitor& power_;
    PlayState& playState_;
    OverlayServices services_;
    SnowmenFile file_;
    std::shared_ptr<SnowStore> snowStore_;
    std::vector<Overlay> overlays_;
    std::vector<ScreenLayout> layout_;
    std::vector<std::string> layoutKeys_; // the screen keys the overlays were built for, in screen order
    std::optional<double> renderScale_;
    std::vector<platform::Watchers::ID> systemObservers_;
    std::optional<platform::Watchers::ID> screenObserver_;
    platform::Scheduler::TimerID saveTimer_ = 0;
    platform::Scheduler::TimerID rebuildTimer_ = 0;
    bool settingsTaskPending_ = false;
    bool debugTaskPending_ = false;
    bool powerTaskPending_ = false;
};

} // namespace kelvara::app
