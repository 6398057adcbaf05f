#pragma once

#include "Platform/UserNotices.hpp"

#include <QDBusConnection>

#include <functional>
#include <string>
#include <utility>

namespace kelvara::platform {

// Messages through the desktop's notification service (org.freedesktop.Notifications on the session bus).
// Where none runs, or it does not answer, the fallback shows the message (the tray icon's own balloon).
class FreedesktopUserNotices final : public UserNotices {
public:
    static constexpr int answerWithinMs = 2000;
    using Fallback = std::function<bool(const std::string& title, const std::string& body)>;

    explicit FreedesktopUserNotices(const QDBusConnection& bus);
    void setFallback(Fallback fallback) { fallback_ = std::move(fallback); }

protected:
    bool show(const std::string& title, const std::string& body) override;

private:
    bool notify(const std::string& title, const std::string& body);

    QDBusConnection bus_;
    Fallback fallback_;
};

} // namespace kelvara::platform
