#pragma once

#include "Platform/PowerSource.hpp"

#include <QDBusConnection>
#include <QObject>

namespace kelvara::platform {

// Power facts from the system bus.
// Works: battery from UPower's OnBattery; power saving from power-profiles-daemon's ActiveProfile being
// "power-saver" (under its older net.hadess name or UPower's); changes through their PropertiesChanged
// signals, accepted only from the owners of those names.
// Not available: without the daemons both facts read false and never change.
class FreedesktopPowerSource final : public QObject, public PowerSource {
    Q_OBJECT
public:
    explicit FreedesktopPowerSource(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isOnBattery() override;
    bool isLowPowerMode() override;
    Watchers::ID watch(std::function<void()> changed) override;
    void unwatch(Watchers::ID watcher) override;

private slots:
    void propertiesChanged();

private:
    QDBusConnection bus_;
    Watchers watchers_;
    bool watching_ = false;
};

} // namespace kelvara::platform
