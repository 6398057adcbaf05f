/*
 * Gives each session notice a fixed text that equals its enumerator's name. The switch has no
 * default, so a compiler that warns about unhandled enumerators can point here when one is added.
 * The returned views refer to string literals and stay valid for the whole run.
 */
#include "Platform/SessionNotices.hpp"

namespace kelvara::platform {

std::string_view sessionNoticeName(SessionNotice notice)
{
    switch (notice) {
    case SessionNotice::screensDidSleep:
        return "screensDidSleep";
    case SessionNotice::screensDidWake:
        return "screensDidWake";
    case SessionNotice::willSleep:
        return "willSleep";
    case SessionNotice::didWake:
        return "didWake";
    case SessionNotice::sessionDidResignActive:
        return "sessionDidResignActive";
    case SessionNotice::sessionDidBecomeActive:
        return "sessionDidBecomeActive";
    case SessionNotice::screenIsLocked:
        return "screenIsLocked";
    case SessionNotice::screenIsUnlocked:
        return "screenIsUnlocked";
    case SessionNotice::screenSaverDidStart:
        return "screenSaverDidStart";
    case SessionNotice::screenSaverDidStop:
        return "screenSaverDidStop";
    case SessionNotice::displayOptionsDidChange:
        return "displayOptionsDidChange";
    case SessionNotice::activeWorkspaceDidChange:
        return "activeWorkspaceDidChange";
    }
    // Reached only by a number cast to the enum that matches no enumerator, such as 12.
    return {};
}

} // namespace kelvara::platform
