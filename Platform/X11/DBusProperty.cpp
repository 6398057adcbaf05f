/*
 * Fetches a single D-Bus property by calling the standard Get method and waiting for its reply.
 * The calling thread is blocked until the answer or the timeout comes.
 */
#include "Platform/X11/DBusProperty.hpp"

#include <QDBusMessage>
#include <QDBusVariant>

namespace kelvara::platform {

namespace {
// A system service that hangs must not freeze the program for D-Bus's default 25 s.
constexpr int callTimeoutMilliseconds = 2000;
} // namespace

std::optional<QVariant> readDBusProperty(const QDBusConnection& bus, const QString& service,
    const QString& path, const QString& interface, const QString& property)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << property;
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Get wraps the value in a D-Bus variant, which is taken off here. A reply of another type
    // yields an invalid QVariant, not an absent result.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

} // namespace kelvara::platform
