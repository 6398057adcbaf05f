// The controller's watch timer: re-asks about pauses, ends rests, puts overlays back on their screens,
// brings windows left on another workspace back step by step and restarts frame links that stopped.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Kelvara/Overlay/ScreenLookup.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/ScreenSource.hpp"
#include "Platform/SessionSource.hpp"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logRecoveryCategory, "kelvara.recovery")

// "1366x768 at 0,27"
std::string describe(const kelvara::Rect& frame)
{
    const auto whole = [](double value) { return std::to_string(static_cast<long>(std::lround(value))); };
    return whole(frame.width) + "x" + whole(frame.height) + " at " + whole(frame.x) + "," + whole(frame.y);
}

bool framesMatch(const kelvara::Rect& a, const kelvara::Rect& b)
{
    const double tolerance = OverlayController::framesTolerance;
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance
        && std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

} // namespace

void OverlayController::logRecovery(const char* message, std::uint32_t display)
{
    qCInfo(logRecoveryCategory, "%s (display %u)", message, display);
}

void OverlayController::logRecovery(const std::string& message)
{
    qCInfo(logRecoveryCategory, "%s", message.c_str());
}

void OverlayController::updateWatchTimer()
{
    if (!overlaysActive) {
        if (watchTimer_ != 0)
            services_.scheduler.cancel(watchTimer_);
        watchTimer_ = 0;
        watchInterval_.reset();
        return;
    }
    const double wanted = isPaused() ? pausedWatchInterval : watchInterval;
    if (watchTimer_ != 0 && watchInterval_ == wanted)
        return;
    if (watchTimer_ != 0)
        services_.scheduler.cancel(watchTimer_);
    watchInterval_ = wanted;
    armWatchTimer();
}

// The timer repeats by arming its next run before the tick, so a tick that changes the interval replaces it.
void OverlayController::armWatchTimer()
{
    watchTimer_ = services_.scheduler.startOneShot(*watchInterval_, [self = QPointer(this)] {
        if (!self)
            return;
        self->armWatchTimer();
        self->watchTick();
    });
}

void OverlayController::watchTick()
{
    const double now = services_.clock.now();
    // Display power has no notice of its own: a change found here arrives as one.
    services_.notices.pollDisplayPower();
    checkPauseNotices(now);
    if (isPaused())
        return;

    // Polls are driven by running views' frames; with every view stopped under full-screen
    // applications the tick polls, so that the overlays come back when those go.
    const bool anyRunning = std::any_of(
        overlays_.begin(), overlays_.end(), [](const Overlay& o) { return o.view->isRunning(); });
    if (!anyRunning && !fullScreenDisplays.empty())
        pollWindows();

    const std::size_t resting = restingDisplays.size();
    std::erase_if(restingDisplays, [this, now](std::uint32_t display) { return restEnded(display, now); });
    if (restingDisplays.size() != resting)
        applyVisibility();

    realignPanels(services_.clock.now());
    repairPanels(now);
    watchFrameLoops(now);
}

bool OverlayController::restEnded(std::uint32_t display, double now) const
{
    const auto found = panelRepairs.find(display);
    return found == panelRepairs.end() || !found->second.restingUntil || *found->second.restingUntil <= now;
}

void OverlayController::realignPanels(double now)
{
    if (rebuildPending)
        return;
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    for (Overlay& overlay : overlays_) {
        ScreenOverlay& view = *overlay.view;
        const std::uint32_t display = view.displayID();
        const platform::ScreenInfo* screen = screenOf(screens, display);
        if (screen == nullptr) {
            // The screen went: the settle task realigns again or rebuilds.
            scheduleRebuild();
            return;
        }
        const bool snowOff = !framesMatch(view.frame(), screen->frame);
        if (!snowOff && framesMatch(view.auroraFrame(), screen->frame)) {
            // Back on the screen's frame: a view drawing for another frame follows the screen again.
            const auto found = realigns.find(display);
            if (found != realigns.end() && found->second.kept)
                refitOverlay(overlay, *screen);
            if (found != realigns.end())
                realigns.erase(found);
            continue;
        }
        Realignment& realignment = realigns[display];
        if (realignment.kept || (realignment.tries > 0 && now - realignment.last < realignInterval))
            continue;
        if (realignment.tries == realignTries) {
            // The window manager keeps the windows where they are: the weather is drawn for the snow
            // window's frame, so the ground stays on the visible screen.
            realignment.kept = true;
            logRecovery(std::string(snowOff ? "snow" : "aurora") + " window left where the window manager "
                + "keeps it: the weather is drawn for that frame (display " + std::to_string(display) + ")");
            keepOverlayFrames(overlay, *screen);
            continue;
        }
        if (realignment.tries == 0)
            logRecovery(std::string(snowOff ? "snow" : "aurora") + " window at "
                + describe(snowOff ? view.frame() : view.auroraFrame()) + ", not on its screen at "
                + describe(screen->frame) + ": moved back (display " + std::to_string(display) + ")");
        ++realignment.tries;
        realignment.last = now;
        refitOverlay(overlay, *screen);
        if (framesMatch(view.frame(), screen->frame) && framesMatch(view.auroraFrame(), screen->frame))
            realigns.erase(display);
    }
}

void OverlayController::repairPanels(double now)
{
    if (now - lastSpaceCheck < StrandedRepair::minimumInterval)
        return;
    lastSpaceCheck = now;
    const bool hideOverFullScreen = settings_.hideOverFullScreen();
    bool rested = false;
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        ScreenOverlay& view = *overlays_[i].view;
        if (!view.isRunning())
            continue;
        const std::uint32_t display = view.displayID();

        if (!view.isVisible(OverlayPart::snow))
            view.showSnowWindow();
        // Over a full-screen application the snow window may be hidden on purpose.
        const bool snowStranded
            = view.isStranded(OverlayPart::snow) && (!hideOverFullScreen || !showsFullScreenSpace(display));
        switch (panelRepairs[display].decide(snowStranded, now)) {
        case StrandedRepair::Action::rejoin:
            logRecovery("snow window put back on every workspace", display);
            view.rejoinAllWorkspaces(OverlayPart::snow);
            break;
        case StrandedRepair::Action::replace:
            logRecovery("snow window replaced", display);
            replaceSnowPanel(i);
            break;
        case StrandedRepair::Action::rest:
            logRecovery("snow window could not be brought back: paused for 30 s", display);
            restingDisplays.insert(display);
            rested = true;
            break;
        case StrandedRepair::Action::none:
            break;
        }

        ScreenOverlay& again = *overlays_[i].view;
        const bool auroraStranded = again.isVisible(OverlayPart::aurora)
            && again.isStranded(OverlayPart::aurora) && !showsFullScreenSpace(display);
        switch (auroraRepairs[display].decide(auroraStranded, now)) {
        case StrandedRepair::Action::rejoin:
            logRecovery("aurora window put back on every workspace", display);
            again.rejoinAllWorkspaces(OverlayPart::aurora);
            break;
        case StrandedRepair::Action::replace:
            logRecovery("aurora window replaced", display);
            replaceAuroraPanel(i);
            break;
        case StrandedRepair::Action::rest: // the aurora's repairs rest; the display goes on
        case StrandedRepair::Action::none:
            break;
        }
    }
    if (rested)
        applyVisibility();
}

void OverlayController::replaceSnowPanel(std::size_t index)
{
    ScreenOverlay& view = *overlays_[index].view;
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    const platform::ScreenInfo* screen = screenOf(screens, view.displayID());
    if (screen == nullptr)
        return;
    const bool running = view.isRunning();
    view.setRunning(false);
    view.replaceWindow(OverlayPart::snow, screen->frame);
    view.setRunning(running);
    if (running && !view.isVisible(OverlayPart::snow))
        view.showSnowWindow();
}

void OverlayController::replaceAuroraPanel(std::size_t index)
{
    ScreenOverlay& view = *overlays_[index].view;
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    const platform::ScreenInfo* screen = screenOf(screens, view.displayID());
    if (screen == nullptr)
        return;
    // Not shown here: the view shows the aurora window when it has something to draw.
    view.replaceWindow(OverlayPart::aurora, screen->frame);
}

void OverlayController::watchFrameLoops(double now)
{
    for (Overlay& overlay : overlays_) {
        ScreenOverlay& view = *overlay.view;
        const std::uint32_t display = view.displayID();
        if (!view.isRunning() || now - view.lastFrameTime() <= frameStallTime)
            continue;
        if (!view.isVisible(OverlayPart::snow) || view.isStranded(OverlayPart::snow))
            continue;
        const auto last = frameRestarts.find(display);
        if (last != frameRestarts.end() && now - last->second < retryInterval)
            continue;
        // Asked last: it is a round trip to the display server.
        if (services_.session.displayAsleep())
            continue;
        frameRestarts[display] = now;
        logRecovery("frame loop restarted", display);
        view.restartFrameLink();
    }
}

void OverlayController::wakeRestingScreens(const char* reason)
{
    if (!restingDisplays.empty())
        logRecovery(std::string(reason) + ": resting screens try again");
    for (auto& entry : panelRepairs)
        entry.second.reset();
    for (auto& entry : auroraRepairs)
        entry.second.reset();
    restingDisplays.clear();
}

} // namespace kelvara::app
