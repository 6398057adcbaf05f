#pragma once

#include "Platform/Watchers.hpp"

#include <functional>

namespace kelvara::platform {

// Whether the computer runs on its battery and whether a power-saving mode is on. A fact that cannot be
// read (no power daemon, a failed call) is false.
class PowerSource {
public:
    virtual ~PowerSource() = default;
    virtual bool isOnBattery() = 0;
    virtual bool isLowPowerMode() = 0;
    // Calls back on the main thread whenever either fact may have changed.
    virtual Watchers::ID watch(std::function<void()> changed) = 0;
    virtual void unwatch(Watchers::ID watcher) = 0;
};

} // namespace kelvara::platform
