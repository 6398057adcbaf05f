// The controller's screens: one overlay per screen that shows weather, rebuilt when screens change, and
// what a removed screen leaves behind.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/PowerMonitor.hpp"
#include "Kelvara/State/Screens.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Defaults.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/ScreenSource.hpp"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logScreens, "kelvara.screens")

// The band the top panel takes off a screen, in points.
double topBand(const platform::ScreenInfo& screen)
{
    // Both edges are desktop coordinates, so the screen's own offset cancels out: a frame starting
    // at 1080 with a visible part starting at 1112 gives a band of 32. Clamping keeps the result
    // from going negative.
    return std::max(0.0, screen.visibleFrame.minY() - screen.frame.minY());
}

} // namespace

std::vector<ScreenLayout> OverlayController::currentLayout() const
{
    std::vector<ScreenLayout> list;
    for (const platform::ScreenInfo& screen : services_.screens.screens())
        list.push_back(ScreenLayout {
            screen.displayNumber, screen.frame, topBand(screen), screen.scale, screen.refresh });
    return list;
}

std::vector<std::string> OverlayController::screenKeys() const
{
    std::vector<std::string> keys;
    for (const platform::ScreenInfo& screen : services_.screens.screens())
        keys.push_back(screen.key);
    return keys;
}

// A burst of screen changes ends in one rebuild: the first call starts the delay and later calls
// return without extending it.
void OverlayController::scheduleRebuild()
{
    if (rebuildPending)
        return;
    rebuildPending = true;
    rebuildTimer_ = services_.scheduler.startOneShot(rebuildSettle, [self = QPointer(this)] {
        if (!self)
            return;
        self->rebuildTimer_ = 0;
        // Cleared before the work below, so that a change reported while the overlays are being
        // rebuilt can start another timer.
        self->rebuildPending = false;
        // Display numbers follow connectors here, so another monitor on the same connector shows only in
        // its key.
        if (self->currentLayout() == self->layout_ && self->screenKeys() == self->layoutKeys_)
            self->realignPanels(self->services_.clock.now());
        else
            self->rebuildOverlays();
        qCInfo(logScreens, "the screens changed: the weather follows them on %zu screens",
            self->overlays_.size());
    });
}

void OverlayController::rebuildOverlays()
{
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    // These two records are what scheduleRebuild compares against next time, so they must be taken
    // on every rebuild.
    layout_ = currentLayout();
    layoutKeys_ = screenKeys();
    appliedScreensOff = settings_.screensOff();
    std::set<std::string> off;
    for (const QString& key : appliedScreensOff)
        off.insert(key.toStdString());
    const std::vector<platform::ScreenInfo> wanted = ConnectedScreens::screensForWeather(screens, off);

    std::vector<Overlay> kept;
    for (Overlay& overlay : overlays_) {
        // The number alone is not enough: if display 2 now reports a different key, its overlay is
        // closed and a new one made. Overlays whose stored key starts with "display-" are matched
        // by number only.
        const auto keeper
            = std::find_if(wanted.begin(), wanted.end(), [&overlay](const platform::ScreenInfo& screen) {
                  return screen.displayNumber == overlay.view->displayID()
                      && (screen.key == overlay.screenKey || overlay.screenKey.starts_with("display-"));
              });
        if (keeper != wanted.end()) {
            refitOverlay(overlay, *keeper);
            // This leaves a moved-from entry in overlays_ until the list is replaced after both
            // loops, so nothing called in between may walk overlays_.
            kept.push_back(std::move(overlay));
            continue;
        }
        // Must come before the close, while the overlay's view is still there to be read.
        parkDisplay(overlay);
        overlay.view->close();
    }
    for (const platform::ScreenInfo& screen : wanted) {
        // New overlays go after the kept ones, so the order can differ from that of the screens:
        // with screens 1 and 2 and only 2 kept, the list becomes 2, 1.
        const bool has = std::any_of(kept.begin(), kept.end(),
            [&screen](const Overlay& overlay) { return overlay.view->displayID() == screen.displayNumber; });
        if (!has)
            kept.push_back(makeOverlay(screen));
    }
    overlays_ = std::move(kept);

    std::set<std::uint32_t> ids;
    for (const Overlay& overlay : overlays_)
        ids.insert(overlay.view->displayID());
    // These records are keyed by display number; a stale entry would otherwise pass to a later
    // monitor given the same number.
    const auto gone = [&ids](const auto& item) { return ids.count(item.first) == 0; };
    std::erase_if(panelRepairs, gone);
    std::erase_if(auroraRepairs, gone);
    std::erase_if(frameRestarts, gone);
    realigns.clear();
    wakeRestingScreens("screens changed");

    bool plough = false;
    bool slingshot = false;
    // Worked out afresh from the remaining worlds, so a plough or slingshot that was on a closed
    // overlay no longer counts.
    for (Overlay& overlay : overlays_) {
        plough = plough || overlay.view->world().toys.plough.has_value();
        slingshot = slingshot || overlay.view->world().toys.slingshot.has_value();
    }
    playState_.setPloughDriving(plough);
    playState_.setSlingshotOut(slingshot);

    // Zero makes the last poll look long past, and the fresh window change selects the busy pace,
    // so the new overlays get their windows soon. A read still in flight is waited for first.
    lastPoll = 0;
    spacesReadDue = true;
    lastWindowChange = services_.clock.now();
    readDock();
    applyDebugOptions();
    applySettings();
    // makeOverlay does not pass on the power state, so new views learn it here.
    for (Overlay& overlay : overlays_)
        overlay.view->setPowerSaving(power_.isPowerSaving());
    applyVisibility();
}

Overlay OverlayController::makeOverlay(const platform::ScreenInfo& screen)
{
    std::unique_ptr<ScreenOverlay> view
        = services_.factory.makeOverlay(OverlaySpec { screen, renderScale_, topBand(screen), snowStore_ });
    view->world().bellState.bellsAnchor = notchAnchor(screen);
    installPlayHandlers(*view);
    // These frames drive the window polling and collect its answers. The hook holds only a guarded
    // pointer, so a frame arriving after the controller is gone does nothing.
    view->setFrameHook([self = QPointer(this)](double timestamp) {
        if (self)
            self->scheduleFramePoll(timestamp);
    });
    return Overlay { std::move(view), screen.key, {}, false };
}

void OverlayController::refitOverlay(Overlay& overlay, const platform::ScreenInfo& screen)
{
    overlay.view->refit(screen, topBand(screen));
    overlay.view->world().bellState.bellsAnchor = notchAnchor(screen);
}

// Unlike refitOverlay, this leaves the bells' anchor where it was.
void OverlayController::keepOverlayFrames(Overlay& overlay, const platform::ScreenInfo& screen)
{
    overlay.view->keepWindowFrames(screen, topBand(screen));
}

// No screen here has a camera housing: the bells hang at the middle, level with the top panel's edge.
Vec2 OverlayController::notchAnchor(const platform::ScreenInfo& screen)
{
    // Measured from the screen's own left edge: a screen 1920 wide with a band of 32 gives (960,
    // 32) wherever it lies on the desktop.
    return Vec2 { screen.frame.width * 0.5, topBand(screen) };
}

// The first screen in the source's order that has an overlay, whether or not that overlay is
// running.
std::optional<std::uint32_t> OverlayController::homeDisplay() const
{
    for (const platform::ScreenInfo& screen : services_.screens.screens()) {
        for (const Overlay& overlay : overlays_) {
            if (overlay.view->displayID() == screen.displayNumber)
                return screen.displayNumber;
        }
    }
    return std::nullopt;
}

// Tries the running overlay under the pointer, then the one on the first screen, then any running
// one; null means none runs. A pointer over a resting screen therefore falls through to another.
// The result points into overlays_ and must not be kept across a rebuild.
Overlay* OverlayController::targetOverlay(std::optional<Vec2> pointer)
{
    const auto running = [](const Overlay& overlay) { return overlay.view->isRunning(); };
    if (pointer) {
        for (Overlay& overlay : overlays_) {
            if (running(overlay) && overlay.view->frame().contains(pointer->x, pointer->y))
                return &overlay;
        }
    }
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    if (!screens.empty()) {
        for (Overlay& overlay : overlays_) {
            if (running(overlay) && overlay.view->displayID() == screens.front().displayNumber)
                return &overlay;
        }
    }
    for (Overlay& overlay : overlays_) {
        if (running(overlay))
            return &overlay;
    }
    return nullptr;
}

} // namespace kelvara::app
