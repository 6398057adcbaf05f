/*
 * Reads battery and power-saving state from D-Bus properties afresh on each call; no value is
 * cached here. watch() subscribes to the PropertiesChanged signals of UPower and both profile
 * daemon names, and propertiesChanged() passes each signal on to the watchers. They learn only
 * that something changed, not what, so they have to ask the two methods again.
 */
#include "Platform/X11/FreedesktopPowerSource.hpp"

#include "Platform/X11/DBusProperty.hpp"

namespace kelvara::platform {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

struct BusObject {
    QString service;
    QString path;
    QString interface;
};

const BusObject upower { QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
    QStringLiteral("org.freedesktop.UPower") };

// power-profiles-daemon answers under its first name and, since 0.20, under UPower's.
const BusObject powerProfiles[] = {
    { QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
        QStringLiteral("net.hadess.PowerProfiles") },
    { QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
        QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
        QStringLiteral("org.freedesktop.UPower.PowerProfiles") },
};

} // namespace

FreedesktopPowerSource::FreedesktopPowerSource(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , bus_(bus)
{
}

bool FreedesktopPowerSource::isOnBattery()
{
    const auto value
        = readDBusProperty(bus_, upower.service, upower.path, upower.interface, QStringLiteral("OnBattery"));
    // A missing value or one of another type counts as not on battery.
    return value && value->typeId() == QMetaType::Bool && value->toBool();
}

bool FreedesktopPowerSource::isLowPowerMode()
{
    // The first name that yields a value decides: "balanced" from the first returns false without
    // asking the second.
    for (const BusObject& daemon : powerProfiles) {
        const auto value = readDBusProperty(
            bus_, daemon.service, daemon.path, daemon.interface, QStringLiteral("ActiveProfile"));
        if (value)
            return value->toString() == QStringLiteral("power-saver");
    }
    return false;
}

Watchers::ID FreedesktopPowerSource::watch(std::function<void()> changed)
{
    const Watchers::ID id = watchers_.add(std::move(changed));
    // One set of subscriptions serves all watchers. With the bus disconnected, watching_ stays
    // false, so a later watch() tries again.
    if (watching_ || !bus_.isConnected())
        return id;
    watching_ = true;
    bus_.connect(upower.service, upower.path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged()));
    for (const BusObject& daemon : powerProfiles) {
        bus_.connect(daemon.service, daemon.path, propertiesInterface, QStringLiteral("PropertiesChanged"),
            this, SLOT(propertiesChanged()));
    }
    return id;
}

void FreedesktopPowerSource::unwatch(Watchers::ID watcher)
{
    // The subscriptions stay in place, so watching_ remains true for watchers added later.
    watchers_.remove(watcher);
}

void FreedesktopPowerSource::propertiesChanged()
{
    watchers_.notify();
}

} // namespace kelvara::platform
