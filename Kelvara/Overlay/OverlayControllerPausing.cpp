// The controller's pauses: the system notices that set and clear the pause flags, and the re-asking of the
// system when a notice that should end a pause never comes.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/QuietMoment.hpp"

#include <QLoggingCategory>
#include <QPointer>

#include <array>
#include <string>

namespace kelvara::app {

namespace {

// The delays of the two window reads after a workspace switch, each from the end of the one before.
constexpr std::array<double, 2> workspaceFollowUps { 0.15, 0.3 };

} // namespace

void OverlayController::noticeReceived(platform::SessionNotice notice)
{
    using platform::SessionNotice;
    switch (notice) {
    case SessionNotice::screensDidSleep:
        screensAsleep = true;
        break;
    case SessionNotice::screensDidWake:
        screensAsleep = false;
        screenSaverRunning = false;
        wakeRestingScreens("screens woke");
        break;
    case SessionNotice::willSleep:
        // The play is on disk before anything stops, and the overlays are stopped before the computer
        // may sleep.
        saveSnowmen();
        rememberOpenGifts();
        systemSleeping = true;
        applyVisibility();
        services_.notices.allowSleep();
        break;
    case SessionNotice::didWake:
        systemSleeping = false;
        screenSaverRunning = false;
        wakeRestingScreens("computer woke");
        // A victory or visit whose animation slept through the night ends at once.
        for (Overlay& overlay : overlays_) {
            Simulation& world = overlay.view->world();
            if (victoryUnderway(world))
                finishVictoryNow(world);
        }
        break;
    case SessionNotice::sessionDidResignActive:
        sessionInactive = true;
        break;
    case SessionNotice::sessionDidBecomeActive:
        sessionInactive = false;
        break;
    case SessionNotice::screenIsLocked:
        screenLocked = true;
        break;
    case SessionNotice::screenIsUnlocked:
        screenLocked = false;
        screenSaverRunning = false;
        wakeRestingScreens("unlocked");
        break;
    case SessionNotice::screenSaverDidStart:
        screenSaverRunning = true;
        break;
    case SessionNotice::screenSaverDidStop:
        screenSaverRunning = false;
        break;
    case SessionNotice::displayOptionsDidChange:
        applySettings();
        break;
    case SessionNotice::activeWorkspaceDidChange:
        wakeRestingScreens("workspace switched");
        // Some window managers stack a sticky window anew as they show another workspace.
        for (Overlay& overlay : overlays_)
            overlay.view->keepAuroraBelow();
        // Every switch reads the new workspace's windows twice; earlier follow-ups go on as well.
        followWorkspaceSwitch(0);
        break;
    }
}

void OverlayController::followWorkspaceSwitch(std::size_t step)
{
    if (step >= workspaceFollowUps.size())
        return;
    services_.scheduler.startOneShot(workspaceFollowUps[step], [self = QPointer(this), step] {
        if (!self)
            return;
        self->spacesReadDue = true;
        self->pollWindows();
        self->lastSpaceCheck = 0;
        self->followWorkspaceSwitch(step + 1);
    });
}

void OverlayController::checkPauseNotices(double now)
{
    // The system is asked only about pauses in force.
    std::optional<QuietMomentFlagsIfKnown> session;
    if (screenLocked || sessionInactive || screensAsleep)
        session = quietMomentFlagsIfKnown(services_.session);
    std::optional<bool> saver;
    if (screenSaverRunning)
        saver = services_.notices.screenSaverActive();

    const std::optional<bool> locked = session ? session->screenLocked : std::nullopt;
    std::optional<bool> inactive;
    if (session && session->onConsole)
        inactive = !*session->onConsole;
    const std::optional<bool> asleep = session ? std::optional<bool>(session->displayAsleep) : std::nullopt;

    std::string cleared;
    const auto end = [&cleared](bool& flag, const char* label) {
        flag = false;
        if (!cleared.empty())
            cleared += ", ";
        cleared += label;
    };
    // Labels in this fixed order.
    if (lockCheck.check(screenLocked, locked))
        end(screenLocked, "screen locked");
    if (consoleCheck.check(sessionInactive, inactive))
        end(sessionInactive, "another user");
    if (screensCheck.check(screensAsleep, asleep))
        end(screensAsleep, "screens asleep");
    if (saverCheck.check(screenSaverRunning, saver))
        end(screenSaverRunning, "screen saver");
    if (sleepCheck.check(systemSleeping, now))
        end(systemSleeping, "going to sleep");
    if (cleared.empty())
        return;
    logRecovery("paused with no notice that it ended: " + cleared + "; the system says it is over");
    applyVisibility();
}

} // namespace kelvara::app
