#pragma once

#include <functional>
#include <memory>

namespace kelvara::platform {

// The frame rates a link may run at, frames per second.
struct FrameRateRange {
    float minimum = 0;
    float maximum = 0;
    float preferred = 0;
    bool operator==(const FrameRateRange&) const = default;
};

// One view's frame timer: calls its tick on the main thread at the preferred rate with the tick's
// timestamp (monotonic seconds). Destroying the link stops it.
class FrameLink {
public:
    virtual ~FrameLink() = default;
    virtual void setFrameRateRange(const FrameRateRange& range) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
};

// Monotonic time and the links that pace the weather views.
class FrameClock {
public:
    using Tick = std::function<void(double timestamp)>;

    virtual ~FrameClock() = default;
    // Monotonic seconds; the same clock as the links' timestamps.
    virtual double now() const = 0;
    // A running link at 60 frames per second until told otherwise.
    virtual std::unique_ptr<FrameLink> makeLink(Tick tick) = 0;
};

} // namespace kelvara::platform
