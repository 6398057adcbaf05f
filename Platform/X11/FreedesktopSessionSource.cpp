/*
 * Asks logind for the session's state and the X server for the display's power, each time anew. A
 * property that cannot be read stays empty rather than false, so a caller can tell "not locked"
 * from "not known".
 */
#include "Platform/X11/FreedesktopSessionSource.hpp"

#include "Platform/X11/DBusProperty.hpp"
#include "Platform/X11/DisplayPower.hpp"

#include <cstdlib>
#include <memory>

namespace kelvara::platform {

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// logind resolves "auto" to the caller's own session (or the user's display session).
const QString ownSession = QStringLiteral("/org/freedesktop/login1/session/auto");

std::optional<bool> boolProperty(const QDBusConnection& bus, const QString& property)
{
    const auto value = readDBusProperty(bus, logind, ownSession, sessionInterface, property);
    if (!value || value->typeId() != QMetaType::Bool)
        return std::nullopt;
    return value->toBool();
}

} // namespace

FreedesktopSessionSource::FreedesktopSessionSource(const QDBusConnection& systemBus)
    : bus_(systemBus)
{
}

std::optional<LoginSession> FreedesktopSessionSource::loginSession()
{
    // A session that answers for neither property could not be reached at all.
    LoginSession session { boolProperty(bus_, QStringLiteral("LockedHint")),
        boolProperty(bus_, QStringLiteral("Active")) };
    // This tests presence, not value: LockedHint false with no answer for Active still returns a
    // session, with locked false and active empty.
    if (!session.locked && !session.active)
        return std::nullopt;
    return session;
}

bool FreedesktopSessionSource::displayAsleep()
{
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    // xcb_connect returns an object even when connecting fails, and that one needs xcb_disconnect
    // too, so the deleter covers every way out.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    return displayPoweredDown(connection.get());
}

} // namespace kelvara::platform
