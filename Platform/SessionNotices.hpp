#pragma once

#include "Platform/Watchers.hpp"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace kelvara::platform {

// What the system tells about the session, the displays and the workspaces, in the order the overlay
// registers for them.
enum class SystemNotice {
    screensDidSleep, // the displays were powered down
    screensDidWake,
    willSleep, // the computer is about to sleep; sleep waits until allowSleep()
    didWake,
    sessionDidResignActive, // another session is in front on this seat
    sessionDidBecomeActive,
    screenLocked,
    screenUnlocked,
    screenSaverDidStart,
    screenSaverDidStop,
    displayOptionsChanged, // an accessibility display option such as reduce motion changed
    activeWorkspaceChanged,
};

inline constexpr std::array<SystemNotice, 12> allSystemNotices { SystemNotice::screensDidSleep,
    SystemNotice::screensDidWake, SystemNotice::willSleep, SystemNotice::didWake,
    SystemNotice::sessionDidResignActive, SystemNotice::sessionDidBecomeActive, SystemNotice::screenLocked,
    SystemNotice::screenUnlocked, SystemNotice::screenSaverDidStart, SystemNotice::screenSaverDidStop,
    SystemNotice::displayOptionsChanged, SystemNotice::activeWorkspaceChanged };

std::string_view systemNoticeName(SystemNotice notice);

// Handlers per notice. Those of one notice are called in the order they came; one removed while others
// are being told is not called afterwards.
class NoticeObservers {
public:
    Watchers::ID add(SystemNotice notice, std::function<void()> handler)
    {
        const Watchers::ID id = ++lastID_;
        handlers_.emplace(id, Entry { notice, std::move(handler) });
        return id;
    }
    void remove(Watchers::ID id) { handlers_.erase(id); }

    void notify(SystemNotice notice)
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

    bool observes(SystemNotice notice) const
    {
        for (const auto& entry : handlers_)
            if (entry.second.notice == notice)
                return true;
        return false;
    }

private:
    struct Entry {
        SystemNotice notice;
        std::function<void()> handler;
    };
    std::map<Watchers::ID, Entry> handlers_;
    Watchers::ID lastID_ = 0;
};

// The twelve system notices, delivered on the main thread, and the few questions that re-check a pause
// whose ending notice may have been lost.
class SessionNotices {
public:
    virtual ~SessionNotices() = default;

    virtual Watchers::ID observe(SystemNotice notice, std::function<void()> handler) = 0;
    virtual void removeObserver(Watchers::ID observer) = 0;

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
