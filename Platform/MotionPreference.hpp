#pragma once

#include "Platform/Watchers.hpp"

#include <functional>

namespace kelvara::platform {

// The desktop's "reduce motion" preference (animations turned off), cached: reading it costs nothing.
class MotionPreference {
public:
    virtual ~MotionPreference() = default;
    virtual bool reduceMotion() const = 0;
    // Calls back on the main thread after the preference changed.
    virtual Watchers::ID watch(std::function<void()> changed) = 0;
    virtual void unwatch(Watchers::ID watcher) = 0;
};

} // namespace kelvara::platform
