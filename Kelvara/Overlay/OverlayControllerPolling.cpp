// The controller's window polling: the frames of the running views ask for polls at a pace that follows
// the user (every frame while a button is held, quickly after a window changed, slowly otherwise); one
// desktop read runs at a time on the window server's worker, and its answer reaches every running world
// here, on the main thread. Every poll also re-reads each screen's Dock.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Rules/FullScreen.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Overlay/DockGeometry.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/Overlay/ScreenLookup.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/Defaults.hpp"
#include "Platform/DockSource.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/Pointer.hpp"
#include "Platform/ScreenSource.hpp"
#include "Platform/WindowServer.hpp"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logPolling, "kelvara.polling")

Rect desktopRect(const kelvara::Rect& rect)
{
    return Rect { rect.x, rect.y, rect.width, rect.height };
}

} // namespace

std::int32_t OverlayController::processID()
{
    return static_cast<std::int32_t>(QCoreApplication::applicationPid());
}

bool OverlayController::pollingDisabled()
{
    if (!noPolling_)
        noPolling_ = services_.defaults.boolValue("debug.noPolling");
    return *noPolling_;
}

double OverlayController::pollInterval(double timestamp, bool buttonDown) const
{
    if (buttonDown)
        return pressedPollInterval;
    return timestamp - lastWindowChange <= busyWindow ? busyPollInterval : idlePollInterval;
}

void OverlayController::scheduleFramePoll(double timestamp)
{
    takeWindowAnswer();
    if (services_.windows == nullptr || pollingDisabled())
        return;
    const double since = timestamp - lastPoll;
    // No interval is shorter than the pressed one, and none starts while a read runs: the pointer is asked
    // only when a poll may be due.
    if (since < pressedPollInterval || (pollInFlight && timestamp - pollStartedAt < abandonPollAfter))
        return;
    if (since >= pollInterval(timestamp, anyButtonDown(services_.pointer)))
        pollWindows();
}

void OverlayController::pollWindows()
{
    if (services_.windows == nullptr)
        return;
    takeWindowAnswer();
    const double now = services_.clock.now();
    if (pollInFlight) {
        // A read that never came back must not stop window tracking for the rest of the run.
        if (now - pollStartedAt < abandonPollAfter && now >= pollStartedAt)
            return;
        pollInFlight = false;
        qCWarning(logPolling) << "the desktop read did not answer within" << abandonPollAfter
                              << "s; abandoned";
    }
    if (pollingDisabled() || !overlaysActive)
        return;
    if (screensAsleep || systemSleeping || screenLocked || sessionInactive || screenSaverRunning)
        return;

    lastPoll = now;
    const double sinceDock = now - lastDockRead;
    const bool housekeeping = sinceDock >= housekeepingInterval;
    if (housekeeping) {
        lastDockRead = now;
        const bool santaHats = QDate::currentDate().month() == 12 || debug_.santaHat();
        for (Overlay& overlay : overlays_)
            overlay.view->world().toys.santaHats = santaHats;
        checkNewYear();
        applyChristmasHousekeeping();
    }
    readDock(housekeeping);

    const bool buttonDown = anyButtonDown(services_.pointer);
    mouseWasDown = buttonDown;
    const bool askSpaces = housekeeping || spacesReadDue;

    platform::DesktopReadRequest request;
    request.ownPid = ownPID;
    request.ownWindowIds = ownWindowIds();
    request.askWorkspaces = askSpaces;
    if (!services_.windows->startRead(request, now))
        return; // the window server still waits for a read of its own: the next frame asks again
    spacesReadDue = false;
    pollInFlight = true;
    pollStartedAt = now;
    pollRequest_ = PollRequest { buttonDown };
    awaitWindowAnswer();
}

void OverlayController::awaitWindowAnswer()
{
    const bool framesTakeIt = std::any_of(
        overlays_.begin(), overlays_.end(), [](const Overlay& overlay) { return overlay.view->isRunning(); });
    if (framesTakeIt || !pollInFlight || services_.clock.now() - pollStartedAt >= abandonPollAfter)
        return;
    services_.scheduler.startOneShot(answerCheckInterval, [self = QPointer(this)] {
        if (self && !self->takeWindowAnswer())
            self->awaitWindowAnswer();
    });
}

bool OverlayController::takeWindowAnswer()
{
    if (!pollInFlight || services_.windows == nullptr)
        return false;
    std::optional<platform::DesktopAnswer> answer = services_.windows->takeAnswer();
    if (!answer)
        return false;
    if (!answer->reading) {
        // A failed read leaves the worlds as they are; the next poll tries again.
        pollInFlight = false;
        qCDebug(logPolling) << "no desktop answer:" << QString::fromStdString(answer->error);
        return true;
    }
    SnapshotInputs inputs;
    inputs.ownPid = ownPID;
    inputs.insets = ownWindowInsets();
    inputs.scale = pointScale();
    WindowSnapshot snapshot = WindowSnapshot::take(*answer->reading, inputs);
    // A dock here is a strip along the monitor's bottom, never a window over the whole monitor: the
    // monitors with a bottom dock are the ones it shows on.
    for (const auto& [monitor, rect] : answer->reading->dock.bottomDocks)
        if (std::find(snapshot.dockDisplays.begin(), snapshot.dockDisplays.end(), monitor)
            == snapshot.dockDisplays.end())
            snapshot.dockDisplays.push_back(monitor);

    // Windows that held snow and fill a screen now: their snow falls rather than stays on a full screen.
    std::vector<std::uint32_t> candidates;
    for (const TrackedWindow& window : snapshot.windows)
        if (window.holdsSnow && lastSnowWindowIDs.count(window.id) != 0)
            candidates.push_back(window.id);
    std::vector<std::uint32_t> filled;
    if (!candidates.empty())
        filled = WindowSnapshotRules::windowsFillingDisplays(candidates, snapshot.windows,
            WindowSnapshotRules::activeDisplays(*answer->reading, inputs.scale), inputs.coverage);
    for (const auto& [monitor, top] : answer->reading->dock.bottomFloors)
        snapshot.floors[monitor] = top / inputs.scale;
    applySnapshot(snapshot, pollRequest_.mouseDown, filled);
    return true;
}

void OverlayController::applySnapshot(
    const WindowSnapshot& snapshot, bool mouseDown, const std::vector<std::uint32_t>& filledWindowIDs)
{
    pollInFlight = false;
    ++snapshotsApplied;
    lastSnowWindowIDs.clear();
    for (const TrackedWindow& window : snapshot.windows)
        if (window.holdsSnow)
            lastSnowWindowIDs.insert(window.id);

    for (Overlay& overlay : overlays_) {
        const int completed = overlay.view->world().toys.snowmenCompleted;
        const int fresh = completed - overlay.view->snowmenCounted();
        if (fresh > 0) {
            settings_.setSnowmenBuilt(settings_.snowmenBuilt() + fresh);
            overlay.view->setSnowmenCounted(completed);
        }
    }

    if (snapshot.spacesAsked)
        spaces = snapshot.spaces;

    // Full-screen displays: the workspace answer where there is one, else the measured windows.
    std::optional<FullScreenSpaces> stored;
    if (spaces) {
        stored.emplace();
        stored->byDisplay = *spaces;
    }
    const auto listed = [](const std::vector<std::uint32_t>& ids, std::uint32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    std::set<std::uint32_t> newFull;
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    for (const platform::ScreenInfo& screen : screens) {
        const std::uint32_t id = screen.displayNumber;
        const bool measured = listed(snapshot.fullScreenDisplays, id);
        // Windows over the whole screen while its top panel keeps its band lie above the panel.
        const bool forced
            = listed(snapshot.coveringDisplays, id) && screen.frame.minY() < screen.visibleFrame.minY();
        if (stored ? stored->isFullScreen(id, measured, forced) : measured)
            newFull.insert(id);
    }

    if (snapshot.windows != lastWindows || snapshot.contentRects != lastContentRects) {
        lastWindows = snapshot.windows;
        lastContentRects = snapshot.contentRects;
        lastWindowChange = services_.clock.now();
    }
    if (newFull != fullScreenDisplays) {
        fullScreenDisplays = newFull;
        applyVisibility();
    }

    checkPlayCounters();
    for (Overlay& overlay : overlays_) {
        if (!overlay.view->isRunning())
            continue;
        const bool dockHere = listed(snapshot.dockDisplays, overlay.view->displayID());
        std::optional<double> floor;
        if (const auto found = snapshot.floors.find(overlay.view->displayID());
            found != snapshot.floors.end())
            floor = found->second - overlay.view->frame().y;
        overlay.view->feedWindows(WindowFeed { lastWindows, mouseDown, dockHere, floor, filledWindowIDs,
            lastContentRects, snapshot.duration, snapshot.timestamp });
        restoreDisplay(overlay);
        restoreSlingshot(overlay);
        placeWaitingGift(overlay);
    }
    services_.panels.refreshTreePanel();
    repairPanels(services_.clock.now()); // at most once a second, whoever asks
}

void OverlayController::readDock(bool full)
{
    platform::DockSource* source = services_.dock;
    if (source == nullptr)
        return;
    if (full)
        source->refreshPreferences();
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    const double scale = pointScale();
    std::vector<DockScreen> dockScreens;
    dockScreens.reserve(screens.size());
    for (const platform::ScreenInfo& screen : screens)
        dockScreens.push_back(
            DockGeometry::dockScreen(*source, screen.displayNumber, desktopRect(screen.frame), scale));
    const platform::DockPreferences prefs = source->preferences();
    Vec2 pointer;
    if (services_.pointer != nullptr && prefs.magnification) {
        const platform::PointerState state = platform::askPointer(*services_.pointer);
        if (state.known)
            pointer = Vec2 { state.x, state.y };
    }
    const double now = services_.clock.now();

    for (Overlay& overlay : overlays_) {
        ScreenOverlay& view = *overlay.view;
        const platform::ScreenInfo* screen = screenOf(screens, view.displayID());
        if (screen == nullptr)
            continue;
        const DockScreen& dockScreen = dockScreens[static_cast<std::size_t>(screen - screens.data())];
        const std::optional<Rect> dockRect = DockGeometry::sourceDockRect(*source, view.displayID(), scale);
        DockMagnifier magnifier { dockLastMagnifiedAt };
        const DockReading reading
            = DockGeometry::measuredDockRect(dockScreen, dockRect, prefs, pointer, now, magnifier);
        dockLastMagnifiedAt = magnifier.lastMagnifiedAt;
        switch (reading.kind) {
        case DockReading::Kind::rect:
            view.setDockRect(reading.rect);
            break;
        case DockReading::Kind::keep:
            break;
        case DockReading::Kind::estimate:
            if (full)
                view.setDockRect(
                    DockGeometry::estimatedDockRect(dockScreen, prefs, source->runningApplications()));
            break;
        case DockReading::Kind::none: {
            const bool had = view.dockRect().has_value();
            view.setDockRect(std::nullopt);
            if (!view.isRunning() || !hasDockPile(view.world()))
                break;
            if (!full && !had)
                break;
            if (!full)
                source->refreshPreferences();
            // A Dock that merely measures as absent keeps its snow; one that went elsewhere lets it fall.
            if (DockGeometry::dockAwayFrom(dockScreen, dockScreens,
                    DockGeometry::sourceDockRect(*source, view.displayID(), scale),
                    full ? prefs : source->preferences()))
                releaseDockPile(view.world());
            break;
        }
        }
    }
}

std::vector<std::uint32_t> OverlayController::ownWindowIds() const
{
    std::vector<std::uint32_t> ids;
    if (qGuiApp == nullptr)
        return ids;
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() != nullptr)
            ids.push_back(static_cast<std::uint32_t>(window->winId()));
    return ids;
}

// The app's own panels take part in the window list without holding snow, so that snow falling behind
// them is hidden but none settles on them; the overlays themselves never take part.
std::map<std::uint32_t, double> OverlayController::ownWindowInsets() const
{
    std::map<std::uint32_t, double> insets;
    if (qGuiApp == nullptr)
        return insets;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (dynamic_cast<OverlayWindow*>(window) != nullptr || !window->isVisible()
            || window->handle() == nullptr)
            continue;
        const QVariant inset = window->property(platform::ownWindowInsetProperty);
        const Qt::WindowType type = window->type();
        if (type != Qt::Tool && type != Qt::Popup && !inset.isValid())
            continue;
        const auto id = static_cast<std::uint32_t>(window->winId());
        if (id > 0)
            insets[id] = inset.isValid() ? inset.toDouble() : 0;
    }
    return insets;
}

// Points are root pixels divided by one scale shared by every screen.
double OverlayController::pointScale() const
{
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    return screens.empty() || !(screens.front().scale > 0) ? 1.0 : screens.front().scale;
}

} // namespace kelvara::app
