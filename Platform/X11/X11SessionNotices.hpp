#pragma once

#include "Platform/MotionPreference.hpp"
#include "Platform/SessionNotices.hpp"

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace kelvara::platform {

class LogindSessionNotices;

// The twelve notices on a Linux desktop.
// Works: sleep, session, lock and screen saver from the buses (LogindSessionNotices); display power from
// DPMS, compared at every pollDisplayPower(); workspace switches from changes of the root window's
// _NET_CURRENT_DESKTOP, over a connection of our own; display options from the reduce-motion preference.
// Not available: without DPMS the displays never sleep; without a window manager that keeps
// _NET_CURRENT_DESKTOP there are no workspace switches; without an X display neither.
class X11SessionNotices final : public SessionNotices {
public:
    // `displayName` empty: $DISPLAY.
    X11SessionNotices(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
        MotionPreference& motion, const QString& displayName = {});
    ~X11SessionNotices() override;
    X11SessionNotices(const X11SessionNotices&) = delete;
    X11SessionNotices& operator=(const X11SessionNotices&) = delete;

    Watchers::ID watch(SessionNotice notice, std::function<void()> handler) override;
    void unwatch(Watchers::ID observer) override;
    void pollDisplayPower() override;
    std::optional<bool> screenSaverActive() override;
    void allowSleep() override;

    // Whether the X display was reached, so that display power and workspaces are followed.
    bool hasDisplay() const;
    LogindSessionNotices& buses() { return *buses_; }

private:
    struct Connection;
    void post(SessionNotice notice);

    NoticeObservers observers_;
    MotionPreference& motion_;
    Watchers::ID motionWatch_ = 0;
    std::unique_ptr<Connection> x_;
    std::unique_ptr<LogindSessionNotices> buses_;
};

} // namespace kelvara::platform
