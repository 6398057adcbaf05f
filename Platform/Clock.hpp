#pragma once

#include <chrono>

namespace kelvara::platform {

// Monotonic seconds for rate limits and time-outs; never the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace kelvara::platform
