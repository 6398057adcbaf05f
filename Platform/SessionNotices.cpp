#include "Platform/SessionNotices.hpp"

namespace kelvara::platform {

std::string_view systemNoticeName(SystemNotice notice)
{
    switch (notice) {
    case SystemNotice::screensDidSleep:
        return "screens did sleep";
    case SystemNotice::screensDidWake:
        return "screens did wake";
    case SystemNotice::willSleep:
        return "will sleep";
    case SystemNotice::didWake:
        return "did wake";
    case SystemNotice::sessionDidResignActive:
        return "session did resign active";
    case SystemNotice::sessionDidBecomeActive:
        return "session did become active";
    case SystemNotice::screenLocked:
        return "screen locked";
    case SystemNotice::screenUnlocked:
        return "screen unlocked";
    case SystemNotice::screenSaverDidStart:
        return "screen saver did start";
    case SystemNotice::screenSaverDidStop:
        return "screen saver did stop";
    case SystemNotice::displayOptionsChanged:
        return "display options changed";
    case SystemNotice::activeWorkspaceChanged:
        return "active workspace changed";
    }
    return "unknown notice";
}

} // namespace kelvara::platform
