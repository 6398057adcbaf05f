#pragma once

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Engine/Christmas/SavedTree.hpp"
#include "Engine/Rules/FullScreen.hpp"
#include "Engine/Rules/RepairChecks.hpp"
#include "Engine/Toys/SavedSnowman.hpp"
#include "Kelvara/Overlay/ScreenOverlay.hpp"
#include "Kelvara/Overlay/SnowmenFile.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "Kelvara/View/TipScene.hpp"
#include "Platform/ClickMonitor.hpp"
#include "Platform/Scheduler.hpp"
#include "Platform/SessionNotices.hpp"
#include "Platform/Watchers.hpp"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvara {
class Simulation;
class SnowStore;
} // namespace kelvara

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
class UserNotices;
} // namespace kelvara::platform

namespace kelvara::app {

// The window-list records; their rules (and the rectangle name they bring) stay out of this header.
struct TrackedWindow;
struct WindowSnapshot;

class DebugOptions;
class PlayState;
class PowerMonitor;
class Settings;

// What a play command says under the play tiles when it cannot act.
namespace PlayMessages {
QString notSnowing(); // no screen runs its weather now
QString noGround(); // no snow along the bottom of the screen to stand or walk on
QString missingPictures(const QString& what); // the pictures of `what` did not load
} // namespace PlayMessages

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
// The last values of a world's play counters that the controller has acted on.
struct PlayCounters {
    int giftsDropped = 0;
    int victories = 0;
    int visitGifts = 0;
    int wishesCaught = 0;
    int giftsOpened = 0;
};

struct Overlay {
    std::unique_ptr<ScreenOverlay> view;
    std::string screenKey;
    PlayCounters counted;
    // The owed gift has been set down in this overlay's world, or found lying there: once per world, and a
    // rebuilt screen has a new one.
    bool waitingGiftDealt = false;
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
    platform::UserNotices* userNotices = nullptr; // none: messages for the user go to the log alone
    // Whether the slingshot's pictures loaded; unset: they did not, and the slingshot is not offered.
    std::function<bool()> slingshotArt = nullptr;
    // Whether the tree pictures loaded; unset: they did not, and no tree is offered or added.
    std::function<bool()> treeArt = nullptr;
    // Whether every picture Santa needs loaded; unset: they did not, and Santa neither visits nor wins.
    std::function<bool()> santaArt = nullptr;
    // Whether the fox's rig and pictures loaded; unset: they did not, and the fox neither visits, stays
    // nor comes when sent.
    std::function<bool()> foxArt = nullptr;
    // The wall clock and the calendar for calendar matters: seconds since 1970-01-01 00:00 UTC, read in the
    // calendar's zone (the user's own by default).
    std::function<double()> wallClock = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    Calendar calendar = {};
};

// The overlay's spine: one overlay per screen that shows weather, rebuilt when screens come and go, the
// app-wide snow store all screens' worlds share, and the saved snowmen and trees by screen key.
// Created once when the overlay starts and kept for the rest of the run. Main thread only.
class OverlayController final : public QObject {
    Q_OBJECT
public:
    static constexpr double saveInterval = 60;
    static constexpr double rebuildSettle = 0.3; // screen notices within this time rebuild once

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
    // Writes the file when its contents changed. A failed save at quit is told as final: no later one
    // comes.
    enum class SaveMoment { whileRunning, atQuit };
    SnowmenFile::WriteResult saveSnowmen(SaveMoment moment = SaveMoment::whileRunning);
    // Notes that an open wish slip or snow card is owed again at the next start.
    void rememberOpenGifts();
    // Which displays show a full-screen window, as the last window poll found it.
    FullScreenSpaces fullScreenSpaces() const;
    // A play command's answer under the play tiles for 5 seconds; none clears it.
    void showPlayMessage(const std::optional<QString>& message);

    // ---- Screens and overlays
    std::vector<ScreenLayout> currentLayout() const;
    void rebuildOverlays();
    // The screen-change handler: one rebuild (or realignment) after the notices settle.
    void scheduleRebuild();
    // Where the jingle bells hang on a screen, in its world's points.
    static Vec2 notchAnchor(const platform::ScreenInfo& screen);
    std::optional<std::uint32_t> homeDisplay() const;
    // The overlay of a view, or none once the view is gone.
    Overlay* overlayOf(const ScreenOverlay* view);
    // The overlay a command acts on: the running one under the pointer (global points), else the main
    // screen's, else the first running one.
    Overlay* targetOverlay(std::optional<Vec2> pointer);

    // ---- Commands from the tray panel, the settings window and the shortcuts, and play across screens
    static constexpr double tipDeepSnowDepth = 10; // points of snow a deep-snow tip points at
    // The plough drives on the screen with the Dock, wherever the pointer is.
    void sendPlough();
    // A tree on the target screen, or a message saying why not; nothing without the tree pictures.
    void addTree();
    void sendSanta();
    // Puts every standing slingshot away, or brings one out on the target screen.
    void toggleSlingshot();
    // On the screen under the pointer; any effect, while the weather is on.
    void launchFirework();
    // On the screen under the pointer, only while stars fall.
    void meteorShower();
    // Gives an overlay's view its play handlers; done once when the overlay is made.
    void installPlayHandlers(ScreenOverlay& view);
    void ploughFinished();
    // Moves the ball held in the source's world to the screen under the pointer; true when it moved.
    bool carryOut(ScreenOverlay& source);
    void treeClicked(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& view);
    void treeGrabbed();
    void slingshotMoved(ScreenOverlay& view);
    // Lets go of the ball in whichever world holds it.
    void releaseHeld();
    // Notes whether a slingshot stands and remembers where this overlay's one stands.
    void storeSlingshot(Overlay& overlay);
    // Puts the previous run's slingshot back once; called for every running overlay after each snapshot.
    void restoreSlingshot(Overlay& overlay);
    bool mainScreenInFullScreen() const;
    TipScene tipScene();
    bool slingshotRestored = false;

    // ---- Work of other parts of the overlay, reached through these
    void applyVisibility();
    void applyDebugOptions();
    void applyPowerSaving();

    // ---- Pausing and system notices, the watch timer, realignment and repair
    static constexpr double watchInterval = 1; // s, while running
    static constexpr double pausedWatchInterval = 3; // s, while paused
    static constexpr double frameStallTime = 3; // s without a frame before the link is made again
    static constexpr double retryInterval = 30; // s between realignments or link restarts that did not help
    static constexpr double framesTolerance = 1; // pt a window may be off its screen's frame
    static constexpr int realignTries = 3; // windows put back before the view draws for where they are
    static constexpr double realignInterval = 2; // s between those tries

    // Sets and clears the pause flags (and does what each notice asks besides); the caller applies
    // visibility afterwards.
    void noticeReceived(platform::SessionNotice notice);
    // Asks the system about each pause that is on and ends those it has contradicted often enough (or,
    // for the system sleep, that have lasted 30 s), then applies visibility when it ended any.
    void checkPauseNotices(double now);
    bool isPaused() const
    {
        return screensAsleep || systemSleeping || screenLocked || sessionInactive || screenSaverRunning;
    }
    // The repeating watch timer: none while snow is off, else 1 s, or 3 s while paused.
    void updateWatchTimer();
    std::optional<double> watchTimerInterval() const
    {
        return watchTimer_ != 0 ? watchInterval_ : std::nullopt;
    }
    void watchTick();
    // Puts overlays back on their screens' frames; a display gone starts the screen-settle task.
    void realignPanels(double now);
    // Brings windows left on another workspace back, step by step; at most once a second.
    void repairPanels(double now);
    void replaceSnowPanel(std::size_t index);
    void replaceAuroraPanel(std::size_t index);
    // Makes a new frame link for running views whose frames stopped.
    void watchFrameLoops(double now);
    // Ends every rest and forgets every repair's strikes; the caller applies visibility afterwards.
    void wakeRestingScreens(const char* reason);
    bool restEnded(std::uint32_t display, double now) const;
    // Whether the display shows a full-screen application, as the last window poll found it.
    bool showsFullScreenSpace(std::uint32_t display) const { return fullScreenDisplays.count(display) != 0; }
    // Writes to the "kelvara.recovery" log, with the display or without.
    static void logRecovery(const char* message, std::uint32_t display);
    static void logRecovery(const std::string& message);

    NoticeCheck lockCheck { 2 };
    NoticeCheck consoleCheck { 2 };
    NoticeCheck screensCheck { 2 };
    NoticeCheck saverCheck { 3 };
    SleepNoticeCheck sleepCheck;
    double lastSpaceCheck = 0;

    // ---- Settings application and effect switching
    // Writes the settings into every overlay's view, world and weathers, switches the weather on or off,
    // installs or removes the click monitor and starts or stops the overlays.
    void applySettings();
    // The snow amount the worlds get: a light snow under the aurora, more during a welcome flurry.
    double effectiveAmount() const;
    // The self-building snowmen and the fox's visits of one world.
    void applyPlayTimers(Simulation& world);
    // The fox stays on the home screen while the weather is on and the user wants it.
    void applyResidentFox(Overlay& overlay);
    // Santa flies by himself on the home screen in season, with the day's gift while one is due.
    void applySantaVisits(Overlay& overlay);
    // The bells come and go with the settings and the season, win only while no gift is owed, stay away
    // during a victory and show their hint once.
    void applyBells(Overlay& overlay);
    // Every 3 s: the season's turn reaches Santa's visits, the day's gift every world, the bells every
    // overlay.
    void applyChristmasHousekeeping();
    std::optional<bool> appliedSeason;
    // Santa any time, or 1 December to 6 January in the user's calendar.
    bool inSeason() const;
    bool santaArtLoaded() const { return services_.santaArt && services_.santaArt(); }
    bool foxArtLoaded() const { return services_.foxArt && services_.foxArt(); }
    // The next flight brings a gift: one is due today, none is owed and no gift panel is open.
    bool santaGiftDue() const;
    bool showsHome(const Overlay& overlay) const;
    // A sinking slingshot is on its way out; rising counts as standing.
    static bool hasStandingSlingshot(const Simulation& world);
    static constexpr const char* giftWaitingKey = "santa.giftWaiting";
    static constexpr const char* scrollWaitingKey = "wish.scrollWaiting";

    // ---- Santa's gifts, letters and wishes
    static constexpr double replySeconds = 14;
    static constexpr double careNoteSeconds = 120;
    static constexpr double noteSeconds = 30; // a note in place of a gift's panel
    static constexpr double bellsAwayAfterGift = 3;
    // What happened in each world since the last look: the day's gift, bells won, a gift owed, a caught
    // wish star's reply or care note, a gift opened. Once per window snapshot, before the views get it.
    void checkPlayCounters();
    // An owed gift (or wish scroll) is set down on the home screen's world, at most once per world.
    void placeWaitingGift(Overlay& overlay);
    // The panel of the rotation's kind for the gift the user opened on the overlay.
    void openGift(Overlay& overlay);
    // The gift's panel closed: the gift fades, the rotation moves on and the bells stay away a moment.
    void finishGift(const ScreenOverlay* view);
    // The gift's window (card, letter or slip) must show within a few seconds: until it does the gift
    // stays owed; if it never does (a window manager that failed it), the window goes without its hooks,
    // the gift waits on the ground again, the rotation stays, and the user is told once.
    static constexpr double giftShowSeconds = 5;
    static constexpr int giftShowTries = 20;
    void watchGiftShown(const ScreenOverlay* view);
    void lookForGiftWindow(const ScreenOverlay* view, std::uint64_t opening, int triesLeft);
    void keepUnshownGift(const ScreenOverlay* view);
    std::uint64_t giftOpening_ = 0; // the opening being watched; 0: none
    std::uint64_t giftOpenings_ = 0;
    // The close action of a gift opened on that view: finishGift, or with the controller gone only the
    // rotation's advance.
    std::function<void()> giftDone(const ScreenOverlay* view);
    void showWishSlip(Overlay& overlay);
    // The slip's words (none: a quiet wish) sent from its point (global points).
    void wishSent(const std::optional<std::string>& words, Vec2 point, const ScreenOverlay* view);
    void wishDismissed(const ScreenOverlay* view);
    // The care note on the overlay's screen; false when it cannot be shown there now (it keeps waiting).
    bool showCareNote(Overlay* overlay);
    // A care note that could not be shown, or that a restart interrupted, once no wish star is on its way.
    void showWaitingCareNote();
    // Where Santa's reply stands on a screen (global points).
    Vec2 replyPoint(Overlay& overlay);
    SantaDiary::Random santaRandom = SantaDiary::systemRandom();
    static constexpr const char* bellsHintShownKey = "bells.hintShown";
    // The bells stay away until this wall-clock time (after a finished gift).
    double bellsReturnAt = -std::numeric_limits<double>::infinity();
    // A switch-off waits 2 s before it takes the windows away; switching on within them cancels it.
    bool windingDown() const { return switchOffTimer_ != 0; }
    bool hasClickMonitor() const;
    static constexpr double windDownSeconds = 2;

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
    void applySnapshot(
        const WindowSnapshot& snapshot, bool mouseDown, const std::vector<std::uint32_t>& filledWindowIDs);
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
    // While the pointer is over a magnified Dock, and for a moment after, the Dock is not measured.
    double dockLastMagnifiedAt = -std::numeric_limits<double>::infinity();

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
    // A screen whose windows the window manager keeps off its frame: how often they were put back, when
    // last, and whether the view now draws for the frame the snow window has.
    struct Realignment {
        int tries = 0;
        double last = 0;
        bool kept = false;
    };
    std::map<std::uint32_t, Realignment> realigns;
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

    // ---- Click launches, the welcome flurry, the New Year show and the debug options
    static constexpr double flurryAmount = 1.4; // the least snow amount while the flurry runs
    static constexpr double newYearShowSeconds = 60;
    // A left-button press on the desktop: a firework, or a meteor under the starfall, bursting at the point
    // when the press fell on the bare desktop of a running screen (not on a window, the top panel or the
    // Dock).
    void globalClick(platform::GlobalClick click);
    // Raises the snow amount for the given seconds; nothing unless snow is falling and motion is not reduced.
    void startFlurry(double duration);
    // Starts the New Year show in the first minute of the year, once per year.
    void checkNewYear();
    // A fireworks show on every running screen; false when no screen runs.
    bool startNewYearShow();
    bool flurry = false;
    platform::Scheduler::TimerID flurryTimer = 0; // ends the running flurry
    std::optional<double> newYearShowEnds; // wall-clock seconds
    int handledFillRequests = 0;
    int handledClearRequests = 0;
    int handledNewYearRequests = 0;
    int handledLightningRequests = 0;

private slots:
    void settingChanged();
    void debugOptionChanged();
    void powerStateChanged();

private:
    // Tells the user once where a damaged snowmen.json was set aside.
    void tellSetAside();
    void tellNotSaved(SaveMoment moment);
    // ---- Settings application and effect switching
    void observeSettings();
    void applySettings(Overlay& overlay, bool reduceMotion);
    void switchOn();
    void switchOff();
    void windDown();
    void installClickMonitor();
    void endSettingsWork();
    platform::Scheduler::TimerID switchOffTimer_ = 0;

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
    // The view drawn for the frame its snow window has, off the screen's frame.
    void keepOverlayFrames(Overlay& overlay, const platform::ScreenInfo& screen);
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

    // Pausing and the watch timer
    void armWatchTimer();
    void followWorkspaceSwitch(std::size_t step);
    platform::Scheduler::TimerID watchTimer_ = 0;
    std::optional<double> watchInterval_;
};

} // namespace kelvara::app
