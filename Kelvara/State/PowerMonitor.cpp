/*
 * Mirrors two flags of the power source: the constructor takes a first reading, and after start()
 * each report from the source leads to a fresh reading of both, with a signal for each that
 * changed.
 */
#include "Kelvara/State/PowerMonitor.hpp"

#include "Platform/PowerSource.hpp"

#include <QThread>

#include <cassert>

namespace kelvara::app {

PowerMonitor::PowerMonitor(platform::PowerSource& source, QObject* parent)
    : QObject(parent)
    , source_(source)
    , lowPowerMode_(source.isLowPowerMode())
    , onBattery_(source.isOnBattery())
{
}

PowerMonitor::~PowerMonitor()
{
    // The watch callback captures this, so it has to be withdrawn before the object goes.
    if (watcher_ != 0)
        source_.unwatch(watcher_);
}

void PowerMonitor::start()
{
    if (isStarted())
        return;
    watcher_ = source_.watch([this] { reread(); });
}

void PowerMonitor::reread()
{
    assert(QThread::currentThread() == thread() && "power changes are handled on the main thread");
    const bool lowPower = source_.isLowPowerMode();
    if (lowPower != lowPowerMode_) {
        lowPowerMode_ = lowPower;
        emit lowPowerModeChanged();
    }
    // Read and stored after the first signal, so a slot on lowPowerModeChanged still sees the
    // previous onBattery_.
    const bool battery = source_.isOnBattery();
    if (battery != onBattery_) {
        onBattery_ = battery;
        emit onBatteryChanged();
    }
}

} // namespace kelvara::app
