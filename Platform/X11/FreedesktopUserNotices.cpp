/*
 * Shows a message with a blocking D-Bus call to the desktop's notification service, and through
 * the fallback function when notify() returns false. An unset fallback makes show() return false.
 */
#include "Platform/X11/FreedesktopUserNotices.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace kelvara::platform {

namespace {

Q_LOGGING_CATEGORY(logNotices, "kelvara.notices")

const QString service = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FreedesktopUserNotices::FreedesktopUserNotices(const QDBusConnection& bus)
    : bus_(bus)
{
}

bool FreedesktopUserNotices::show(const std::string& title, const std::string& body)
{
    if (notify(title, body))
        return true;
    return fallback_ && fallback_(title, body);
}

bool FreedesktopUserNotices::notify(const std::string& title, const std::string& body)
{
    // This asks whether the name has an owner right now, so a service that is installed but not
    // running goes to the fallback.
    if (!bus_.isConnected() || bus_.interface() == nullptr
        || !bus_.interface()->isServiceRegistered(service).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kelvara"));
    // Order and types must match Notify's signature, hence the explicit uint and int: 0 replaces
    // no earlier notice, and -1 leaves the display time to the service.
    call << QStringLiteral("Kelvara") << uint(0) << QStringLiteral("kelvara") << QString::fromStdString(title)
         << QString::fromStdString(body) << QStringList() << hints << int(-1);
    // Holds up the calling thread for at most answerWithinMs; a timeout arrives as an error reply
    // and is handled below.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, answerWithinMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(logNotices) << "the notification service did not take the message:" << reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace kelvara::platform
