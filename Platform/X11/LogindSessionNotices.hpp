#pragma once

#include "Platform/SessionNotices.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kelvara::platform {

// Sleep, session and screen-saver notices from the buses.
// Works: systemd-logind's PrepareForSleep (will sleep, did wake) with a delay inhibitor taken at start and
// again after every wake, held until allowSleep(); Active and LockedHint of this process's session (the one
// logind resolves "auto" to) through its PropertiesChanged; org.freedesktop.ScreenSaver's ActiveChanged and
// GetActive on the session bus. Signals are accepted only from the current owners of those names. A session
// notice is told only when its property really changed; a screen-saver change announced under both of its
// paths is told once.
// Not available: without logind there are no sleep, session or lock notices; without a screen-saver service
// no screen-saver notices and GetActive gives no answer.
class LogindSessionNotices final : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    LogindSessionNotices(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
        std::function<void(SessionNotice)> post, QObject* parent = nullptr);
    ~LogindSessionNotices() override;

    std::optional<bool> screenSaverActive();
    // Lets a pending sleep go ahead; the delay is taken again after the wake.
    void allowSleep();
    bool holdsSleepDelay() const { return sleepDelay_ >= 0; }
    // Whether this session's changes are followed (logind knew the session).
    bool followsSession() const { return !sessionPath_.isEmpty(); }

private slots:
    void prepareForSleep(bool start);
    void sessionPropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void takeSleepDelay();
    void followSession();
    void sessionValue(const QString& property, std::optional<bool> value);

    QDBusConnection systemBus_;
    QDBusConnection sessionBus_;
    std::function<void(SessionNotice)> post_;
    QString sessionPath_;
    int sleepDelay_ = -1;
    std::optional<bool> active_;
    std::optional<bool> locked_;
    struct SaverChange {
        bool active = false;
        QString path;
        QElapsedTimer since;
    };
    std::optional<SaverChange> lastSaverChange_;
};

} // namespace kelvara::platform
