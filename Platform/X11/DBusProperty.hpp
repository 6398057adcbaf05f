#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <optional>

namespace kelvara::platform {

// Reads one property over D-Bus with a short timeout; none when the call fails in any way.
std::optional<QVariant> readDBusProperty(const QDBusConnection& bus, const QString& service,
    const QString& path, const QString& interface, const QString& property);

} // namespace kelvara::platform
