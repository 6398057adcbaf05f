#pragma once

#include "Platform/SessionSource.hpp"

#include <QDBusConnection>

namespace kelvara::platform {

// The login session from systemd-logind on the system bus, the display's power from X11 DPMS.
// Works: LockedHint and Active of this process's session (logind's "auto" session); DPMS power level of
// the X display named by DISPLAY.
// Not available: without logind the session is unknown; without DPMS (or a display) the display counts as
// awake.
class FreedesktopSessionSource final : public SessionSource {
public:
    explicit FreedesktopSessionSource(const QDBusConnection& systemBus);

    std::optional<LoginSession> loginSession() override;
    bool displayAsleep() override;

private:
    QDBusConnection bus_;
};

} // namespace kelvara::platform
