/*
 * Keeps the overlays of all screens in step with settings, power, session notices and saved snow
 * play. startWatching reads the session and the file, builds the overlays and then listens for
 * changes, which applyLater gathers into single later runs. Snowmen and trees move by screen key
 * between the pending lists and the live worlds, with a waiting list for snowmen that found no
 * room. restoredDisplays tells which side holds a screen's play, and restoring, saving and parking
 * must all keep it true. applyVisibility starts and stops the views according to runs.
 */
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/PowerMonitor.hpp"
#include "Kelvara/State/QuietMoment.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/View/ViewDefaults.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/Defaults.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/ScreenSource.hpp"
#include "Platform/UserNotices.hpp"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace kelvara::app {

namespace {

// The live snowmen first, then every one that found no place: a snowman waiting for room is never dropped.
std::vector<SavedSnowman> keptSnowmen(
    std::vector<SavedSnowman> live, const std::vector<SavedSnowman>& waiting)
{
    live.insert(live.end(), waiting.begin(), waiting.end());
    return live;
}

// Moves the list out and erases its key, so that the same snowmen are not held in two places and
// saved twice. A missing key gives an empty list.
template <typename Item>
std::vector<Item> take(std::map<std::string, std::vector<Item>>& lists, const std::string& key)
{
    const auto found = lists.find(key);
    if (found == lists.end())
        return {};
    std::vector<Item> list = std::move(found->second);
    lists.erase(found);
    return list;
}

template <typename Item>
void putOrErase(
    std::map<std::string, std::vector<Item>>& lists, const std::string& key, std::vector<Item> list)
{
    // An empty list also removes what an earlier call stored under the key, so no stale snowmen
    // stay behind.
    if (list.empty())
        lists.erase(key);
    else
        lists.insert_or_assign(key, std::move(list));
}

// Lives as long as the program because entry returns a reference to it; a temporary in its place
// would dangle.
const std::vector<SavedSnowman> noSnowmen;

// Reads without removing, unlike take, so that saving leaves the waiting snowmen where they are.
template <typename Item>
const std::vector<Item>& entry(const std::map<std::string, std::vector<Item>>& lists, const std::string& key,
    const std::vector<Item>& none)
{
    const auto found = lists.find(key);
    return found == lists.end() ? none : found->second;
}

// Connects every change signal of the object's properties to one slot of the receiver.
void connectAllChanges(const QObject& sender, QObject& receiver, const char* slotSignature)
{
    const QMetaObject& meta = *sender.metaObject();
    // The slot is looked up by its text at run time. A misspelt signature gives index -1 and an
    // invalid method, so the connections fail when run and not when compiled.
    const QMetaMethod slot = receiver.metaObject()->method(receiver.metaObject()->indexOfSlot(slotSignature));
    // Starts at the properties of the object's own class; inherited ones, such as QObject's
    // objectName, are left out.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.hasNotifySignal())
            QObject::connect(&sender, property.notifySignal(), &receiver, slot);
    }
}

} // namespace

// file_ is built from services_ after the argument has been moved into it, so services_ must be
// declared before file_ in the class: members are initialised in the order of declaration.
OverlayController::OverlayController(DebugOptions& debug, Settings& settings, PowerMonitor& power,
    PlayState& playState, OverlayServices services, QObject* parent)
    : QObject(parent)
    , overlaysActive(settings.isOn())
    , debug_(debug)
    , settings_(settings)
    , power_(power)
    , playState_(playState)
    , services_(std::move(services))
    , file_(services_.dataFolder)
    , snowStore_(std::make_shared<SnowStore>())
{
    renderScale_ = ViewDefaults::read(services_.defaults).renderScale;
}

OverlayController::~OverlayController()
{
    // A timer ID of 0 means that none is pending. Callbacks already on their way hold a QPointer
    // and do nothing once this object is gone.
    endSettingsWork();
    if (saveTimer_ != 0)
        services_.scheduler.cancel(saveTimer_);
    if (rebuildTimer_ != 0)
        services_.scheduler.cancel(rebuildTimer_);
    if (watchTimer_ != 0)
        services_.scheduler.cancel(watchTimer_);
    for (const platform::Watchers::ID observer : systemObservers_)
        services_.notices.unwatch(observer);
    if (screenObserver_)
        services_.screens.unwatch(*screenObserver_);
    for (Overlay& overlay : overlays_)
        overlay.view->close();
}

void OverlayController::startWatching()
{
    // The screen watch is set as the last step and so marks the whole start as done; a second call
    // would otherwise register every observer and connection twice.
    if (screenObserver_)
        return;
    // Registered before the flags are read, so a change in between is either in the flags or still
    // comes as a notice.
    registerSystemObservers();
    const QuietMomentFlags flags = quietMomentFlags(services_.session);
    screenLocked = flags.screenLocked;
    screensAsleep = flags.displayAsleep;
    sessionInactive = !flags.onConsole;
    // The file must be read before any overlay is restored: restoreDisplay marks a screen as
    // restored even when nothing is pending, and play read after that would not be placed.
    restoreSnowmen();
    rebuildOverlays();
    startSaveTimer();
    observeChanges();
    screenObserver_ = services_.screens.watch([self = QPointer(this)] {
        if (self)
            self->scheduleRebuild();
    });
}

void OverlayController::registerSystemObservers()
{
    for (const platform::SessionNotice notice : platform::allSessionNotices) {
        systemObservers_.push_back(services_.notices.watch(notice, [self = QPointer(this), notice] {
            if (!self)
                return;
            self->noticeReceived(notice);
            self->applyVisibility();
        }));
    }
}

// A one-shot timer that starts itself again after the save, so the next interval begins only when
// the save is over. The ID is cleared first because the timer it named has already fired.
void OverlayController::startSaveTimer()
{
    saveTimer_ = services_.scheduler.startOneShot(saveInterval, [self = QPointer(this)] {
        if (!self)
            return;
        self->saveTimer_ = 0;
        self->saveSnowmen();
        self->startSaveTimer();
    });
}

// Each change is handled once in a later main-thread task, after the code that made it has returned;
// a burst of changes is handled together.
void OverlayController::observeChanges()
{
    connectAllChanges(debug_, *this, "debugOptionChanged()");
    observeSettings();
    connect(&power_, &PowerMonitor::lowPowerModeChanged, this, &OverlayController::powerStateChanged);
    connect(&power_, &PowerMonitor::onBatteryChanged, this, &OverlayController::powerStateChanged);
}

void OverlayController::debugOptionChanged()
{
    applyLater(debugTaskPending_, &OverlayController::applyDebugOptions);
}

void OverlayController::settingChanged()
{
    applyLater(settingsTaskPending_, &OverlayController::applySettings);
}

void OverlayController::powerStateChanged()
{
    applyLater(powerTaskPending_, &OverlayController::applyPowerSaving);
}

void OverlayController::applyLater(bool& pending, void (OverlayController::*apply)())
{
    // The first change finds false and starts the task; further ones find true and return, so
    // three changes in a row lead to one run.
    if (std::exchange(pending, true))
        return;
    // pending is a member of this object held by reference, so self must be tested before it is
    // touched.
    services_.scheduler.startOneShot(0, [self = QPointer(this), &pending, apply] {
        if (!self)
            return;
        // Cleared before the handler runs, so that a change made by the handler itself starts a
        // new task and is not lost.
        pending = false;
        (self->*apply)();
    });
}

void OverlayController::applyPowerSaving()
{
    for (Overlay& overlay : overlays_)
        overlay.view->setPowerSaving(power_.isPowerSaving());
}

// ---- Saved snowmen and trees

void OverlayController::restoreSnowmen()
{
    SnowPlayFile::ReadResult result = file_.read();
    tellSetAside();
    pendingSnowmen = std::move(result.file.displays);
    pendingTrees = std::move(result.file.trees);
}

// Moves a screen's saved play into its world, once. While the world is not ready it returns
// without marking the screen, so the play stays pending and a later call can try again.
void OverlayController::restoreDisplay(Overlay& overlay)
{
    const std::uint32_t id = overlay.view->displayID();
    if (restoredDisplays.count(id) != 0)
        return;
    Simulation& world = overlay.view->world();
    if (!world.piling() || world.snowPlayMelts)
        return;
    // Snowmen and trees stand on the ground's spans: wait for the first window sync to lay them out.
    if (!world.ground || !world.ground->hasSpans())
        return;
    // Marked even when nothing is pending: from here on saveSnowmen takes this screen's play from
    // its world.
    restoredDisplays.insert(id);
    if (pendingSnowmen.empty() && pendingTrees.empty())
        return;

    const std::string& key = overlay.screenKey;
    std::vector<SavedSnowman> snowmen = take(pendingSnowmen, key);
    std::vector<SavedTree> trees = take(pendingTrees, key);
    // With play saved for A, B and C, and only A and B attached, home screen A takes its own and
    // C's, while B's stays pending for B. What A adopts is saved under A's key from then on.
    if (homeDisplay() == id) {
        // The home screen looks after the play of screens that are not attached.
        const std::vector<std::string> attached = screenKeys();
        const auto detached = [&attached](const std::string& other) {
            return std::find(attached.begin(), attached.end(), other) == attached.end();
        };
        std::erase_if(pendingSnowmen, [&](auto& item) {
            if (!detached(item.first))
                return false;
            snowmen.insert(snowmen.end(), item.second.begin(), item.second.end());
            return true;
        });
        std::erase_if(pendingTrees, [&](auto& item) {
            if (!detached(item.first))
                return false;
            trees.insert(trees.end(), item.second.begin(), item.second.end());
            return true;
        });
    }
    if (!snowmen.empty()) {
        kelvara::restoreSnowmen(world, snowmen);
        // Those the world could not place are kept here, so that later saves still write them.
        putOrErase(waitingSnowmen, key, world.toys.unplacedSnowmen);
    }
    // Trees beyond those that stand stay with the world, which saves them with its own.
    if (!trees.empty())
        restoreTrees(world, trees);
}

SnowmenFile::WriteResult OverlayController::saveSnowmen(SaveMoment moment)
{
    if (!file_.path())
        return SnowmenFile::WriteResult::noFolder;
    // Starts from a copy of the pending lists, so screens that are detached or not yet restored
    // keep their saved play in the new file.
    SnowPlayFile out { pendingSnowmen, pendingTrees };
    for (Overlay& overlay : overlays_) {
        // This screen's saved play is still in the pending copy, and what its world holds now must
        // not replace it.
        if (restoredDisplays.count(overlay.view->displayID()) == 0)
            continue;
        const Simulation& world = overlay.view->world();
        std::vector<SavedSnowman> snowmen
            = keptSnowmen(savedSnowmen(world), entry(waitingSnowmen, overlay.screenKey, noSnowmen));
        // Restoring took the key out of the pending lists, so a screen left with no snowmen has no
        // entry in the file.
        if (!snowmen.empty())
            out.displays.insert_or_assign(overlay.screenKey, std::move(snowmen));
        std::vector<SavedTree> trees = savedTrees(world);
        if (!trees.empty())
            out.trees.insert_or_assign(overlay.screenKey, std::move(trees));
    }
    const SnowmenFile::WriteResult result = file_.write(out);
    tellSetAside();
    if (result == SnowmenFile::WriteResult::failed && services_.userNotices != nullptr)
        tellNotSaved(moment);
    return result;
}

// Uses userNotices without a test, so the caller must have checked it for null, as saveSnowmen
// does.
void OverlayController::tellNotSaved(SaveMoment moment)
{
    const QString path = file_.path().value_or(QString());
    if (moment == SaveMoment::whileRunning) {
        services_.userNotices->tell("snowmen not saved", "Kelvara cannot save your snowmen",
            QStringLiteral("%1 cannot be written, so the snowmen and trees of this run are lost if Kelvara "
                           "ends before it can. Is the disk full or its folder read-only? Kelvara tries "
                           "again every minute.")
                .arg(path)
                .toStdString());
        return;
    }
    // Kelvara is ending: no later save comes.
    const QString before = file_.holdsLastSaved()
        ? QStringLiteral("The snowmen and trees saved before are still in %1.").arg(path)
        : QStringLiteral("No earlier save of them is kept.");
    services_.userNotices->tell("snowmen not saved at quit", "Kelvara could not save your snowmen",
        QStringLiteral("%1 could not be written as Kelvara ended, so the snowmen and trees of this run were "
                       "not saved. Is the disk full or its folder read-only? %2")
            .arg(path, before)
            .toStdString());
}

// Called after reading and after writing, since either may have set the file aside.
void OverlayController::tellSetAside()
{
    if (!file_.setAside() || services_.userNotices == nullptr)
        return;
    const QString& aside = *file_.setAside();
    const QString path = file_.path().value_or(QString());
    QString body;
    switch (file_.setAsideKind()) {
    case platform::NodeKind::regular:
        body
            = QStringLiteral("The saved snowmen and trees could not all be read, so the file was kept as %1. "
                             "Kelvara goes on with what it could read.")
                  .arg(aside);
        break;
    // Here the path held something other than a regular file, so nothing could be read from it,
    // and the text names what was found.
    default: {
        const QString what = file_.setAsideKind() == platform::NodeKind::link
            ? QStringLiteral("a link to something that is not a file")
            : platform::describeNode(file_.setAsideKind()) + QStringLiteral(", not a file");
        body
            = QStringLiteral("%1 was %2, so it was moved to %3. %4")
                  .arg(path, what, aside,
                      file_.setAsideWhileRunning()
                          ? QStringLiteral("Kelvara saves the snowmen and trees of this run in a file of its "
                                           "own in its place.")
                          : QStringLiteral("Kelvara starts without saved snowmen and trees and saves them "
                                           "in a file of its own."));
        break;
    }
    }
    services_.userNotices->tell("snowmen set aside " + aside.toStdString(),
        "Kelvara set your saved snowmen aside", body.toStdString());
}

// The reverse of restoreDisplay, for a view that is about to go: its world must still be alive, as
// the play is read from it.
void OverlayController::parkDisplay(Overlay& overlay)
{
    Simulation& world = overlay.view->world();
    // A victory or a visit whose gift has not fallen yet owes the gift: it comes later.
    if (world.bellState.victory
        || (world.santaState.santa && world.santaState.santa->visit && !world.santaState.santa->dropped))
        services_.defaults.setObject("santa.giftWaiting", true);
    // The panels go with the view in every case: they must not outlive what they point at.
    services_.panels.closeFor(*overlay.view);
    if (restoredDisplays.erase(overlay.view->displayID()) == 0)
        return; // its saved play never left pendingSnowmen and pendingTrees
    const std::string& key = overlay.screenKey;
    // take empties the waiting list as it is merged. Two live snowmen and one waiting become three
    // pending, and none is left to be added again.
    std::vector<SavedSnowman> snowmen = keptSnowmen(savedSnowmen(world), take(waitingSnowmen, key));
    if (!snowmen.empty())
        pendingSnowmen.insert_or_assign(key, std::move(snowmen));
    std::vector<SavedTree> trees = savedTrees(world);
    if (!trees.empty())
        pendingTrees.insert_or_assign(key, std::move(trees));
}

// Asks which panels are open, so it must run before they are closed. A wish slip sets both flags,
// a snow card the gift alone.
void OverlayController::rememberOpenGifts()
{
    if (services_.panels.wishSlipOpen()) {
        services_.defaults.setObject("santa.giftWaiting", true);
        services_.defaults.setObject("wish.scrollWaiting", true);
    }
    if (services_.panels.snowCardOpen())
        services_.defaults.setObject("santa.giftWaiting", true);
}

namespace PlayMessages {

QString notSnowing()
{
    return QStringLiteral("Nothing to play in: the weather is paused on every screen just now.");
}

QString noGround()
{
    return QStringLiteral("No snow along the bottom of this screen just now: windows cover it all.");
}

QString missingPictures(const QString& what)
{
    return QStringLiteral(
        "The %1's pictures are missing, so it cannot come. Reinstalling Kelvara brings them back.")
        .arg(what);
}

} // namespace PlayMessages

void OverlayController::showPlayMessage(const std::optional<QString>& message)
{
    // The play state clears the message 5 s after the last one was set.
    playState_.setPlayMessage(message);
}

// ---- Pausing

bool OverlayController::runs(const Overlay& overlay) const
{
    const std::uint32_t id = overlay.view->displayID();
    // The set may name this screen while the setting is off; it then stops nothing.
    const bool hiddenForFullScreen = settings_.hideOverFullScreen() && fullScreenDisplays.count(id) != 0;
    return overlaysActive && !isPaused() && !hiddenForFullScreen && restingDisplays.count(id) == 0;
}

// Brings each view in line with runs. It may be called after any change, because a view already in
// the right state is not started or stopped again.
void OverlayController::applyVisibility()
{
    std::set<std::uint32_t> fullScreenPaused;
    for (Overlay& overlay : overlays_) {
        ScreenOverlay& view = *overlay.view;
        if (runs(overlay)) {
            if (!view.isRunning()) {
                view.world().pointerLeft();
                // A view stopped during the New Year show does not resume a show that is over.
                if (newYearShowEnds && services_.wallClock() >= *newYearShowEnds)
                    view.world().fireworks().showRemaining = 0;
                view.setRunning(true);
                // These times belong to the controller, not to one view, so a single view starting
                // again resets them for all. Times from before the stop then do not carry over.
                lastPoll = 0;
                spacesReadDue = true;
                lastWindowChange = services_.clock.now();
                lastSpaceCheck = 0;
            }
            // Tested apart from running, since a view that runs may still have its snow window
            // hidden.
            if (!view.isVisible(OverlayPart::snow))
                view.showSnowWindow();
        } else {
            if (view.isRunning())
                view.setRunning(false);
            // Done on every pass while the view is stopped, not only when it stops, so a panel
            // opened in between is closed too.
            services_.panels.closeFor(view);
        }
        // Looks at the setting and the screen alone, so a screen is reported here even if
        // something else, such as resting, stops it as well.
        if (settings_.hideOverFullScreen() && fullScreenDisplays.count(view.displayID()) != 0)
            fullScreenPaused.insert(view.displayID());
    }
    playState_.setFullScreenPaused(fullScreenPaused);
    updateWatchTimer();
}

} // namespace kelvara::app
