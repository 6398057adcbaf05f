#pragma once

#include "Platform/Watchers.hpp"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace kelvara::platform {

// The system events the overlay pauses and resumes on, in the order the overlay registers for them.
enum class SessionNotice : int {
    screensDidSleep, // the displays were powered down
    screensDidWake,
    willSleep, // the computer is about to sleep; the sleep waits until allowSleep()
    didWake,
    sessionDidResignActive, // another session is in front on this seat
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

// Handlers per notice. Those of one notice are called in the order they came; one removed while others
// are being told is not called afterwards.
class NoticeObservers {
public:
    Watchers::ID add(SessionNotice notice, std::function<void()> handler)
    {
        const Watchers::ID id = ++lastID_;
        handlers_.emplace(id, Entry { notice, std::move(handler) });
        return id;
    }
    void remove(Watchers::ID id) { handlers_.erase(id); }

    void notify(SessionNotice notice)
    {
        const Watchers::ID last = lastID_;
        for (auto it = handlers_.begin(); it != handlers_.end() && it->first <= last;) {
            const Watchers::ID current = it->first;
            if (it->second.notice == notice) {
                auto handler = it->second.handler; // the handler may remove itself
                handler();
            }
            it = handlers_.upper_bound(current);
        }
    }

    bool observes(SessionNotice notice) const
    {
        for (const auto& entry : handlers_)
            if (entry.second.notice == notice)
                return true;
        return false;
    }

private:
    struct Entry {
        SessionNotice notice;
        std::function<void()> handler;
    };
    std::map<Watchers::ID, Entry> handlers_;
    Watchers::ID lastID_ = 0;
};

// Sleep, lock, session, screen-saver and workspace events of this login session, and the few questions
// that re-check a pause whose ending event may have been lost. Callbacks run on the main thread, in the
// order they were registered.
class SessionNotices {
public:
    virtual ~SessionNotices() = default;
    virtual Watchers::ID watch(SessionNotice notice, std::function<void()> callback) = 0;
    virtual void unwatch(Watchers::ID watcher) = 0;

    // Asks whether the displays' power changed since the last call and tells screensDidSleep or
    // screensDidWake when it did; the display power has no notice of its own, so the watch tick calls this.
    virtual void pollDisplayPower() = 0;
    // Whether a screen saver shows now; absent when no screen saver answers.
    virtual std::optional<bool> screenSaverActive() = 0;
    // The willSleep observer calls this once the play is saved; until then (or until the system stops
    // waiting) the computer does not go to sleep. Calling it when nothing waits does nothing.
    virtual void allowSleep() = 0;
};

} // namespace kelvara::platform
