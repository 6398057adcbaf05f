#pragma once

#include "Platform/Watchers.hpp"

#include <array>
#include <functional>
#include <string_view>

namespace kelvara::platform {

// The system events the overlay pauses and resumes on, in the order the overlay registers for them.
enum class SessionNotice : int {
    screensDidSleep,
    screensDidWake,
    willSleep,
    didWake,
    sessionDidResignActive,
    sessionDidBecomeActive,
    screenIsLocked,
    screenIsUnlocked,
    screenSaverDidStart,
    screenSaverDidStop,
    displayOptionsDidChange, // reduce motion, contrast and the like
    activeWorkspaceDidChange,
};

inline constexpr std::array<SessionNotice, 12> allSessionNotices {
    SessionNotice::screensDidSleep,
    SessionNotice::screensDidWake,
    SessionNotice::willSleep,
    SessionNotice::didWake,
    SessionNotice::sessionDidResignActive,
    SessionNotice::sessionDidBecomeActive,
    SessionNotice::screenIsLocked,
    SessionNotice::screenIsUnlocked,
    SessionNotice::screenSaverDidStart,
    SessionNotice::screenSaverDidStop,
    SessionNotice::displayOptionsDidChange,
    SessionNotice::activeWorkspaceDidChange,
};

std::string_view sessionNoticeName(SessionNotice notice);

// Sleep, lock, session, screen-saver and workspace events of this login session. Callbacks run on the main
// thread, in the order they were registered.
class SessionNotices {
public:
    virtual ~SessionNotices() = default;
    virtual Watchers::ID watch(SessionNotice notice, std::function<void()> callback) = 0;
    virtual void unwatch(Watchers::ID watcher) = 0;
};

} // namespace kelvara::platform
