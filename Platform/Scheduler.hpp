#pragma once

#include <cstdint>
#include <functional>

namespace kelvara::platform {

// One-shot timers on the main thread. Controllers take a scheduler so that time-driven behaviour can be
// tested by advancing a fake by hand.
class Scheduler {
public:
    using TimerID = std::uint64_t;

    virtual ~Scheduler() = default;
    // Runs the action once after the given seconds; the id is never 0.
    virtual TimerID startOneShot(double seconds, std::function<void()> action) = 0;
    // Cancelling a timer that has fired or was cancelled does nothing.
    virtual void cancel(TimerID timer) = 0;
};

} // namespace kelvara::platform
