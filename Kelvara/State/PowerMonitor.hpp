#pragma once

#include "Platform/Watchers.hpp"

#include <QObject>

namespace kelvara::platform {
class PowerSource;
}

namespace kelvara::app {

// Whether the computer saves power: the overlay halves its frame rate and spawn rate while either flag is
// true. Both are read at creation and kept current once monitoring starts; monitoring never stops.
// Main thread only.
class PowerMonitor final : public QObject {
    Q_OBJECT
public:
    explicit PowerMonitor(platform::PowerSource& source, QObject* parent = nullptr);
    ~PowerMonitor() override;

    bool lowPowerMode() const { return lowPowerMode_; }
    bool onBattery() const { return onBattery_; }
    bool isPowerSaving() const { return lowPowerMode_ || onBattery_; }

    // Begins following the power source; a second call does nothing.
    void start();
    bool isStarted() const { return watcher_ != 0; }

signals:
    void lowPowerModeChanged();
    void onBatteryChanged();

private:
    void reread();

    platform::PowerSource& source_;
    bool lowPowerMode_ = false;
    bool onBattery_ = false;
    platform::Watchers::ID watcher_ = 0;
};

} // namespace kelvara::app
