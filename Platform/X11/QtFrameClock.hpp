#pragma once

#include "Platform/FrameClock.hpp"

namespace kelvara::platform {

// Links on precise Qt timers in the main thread, timestamps from the monotonic clock. Each link keeps
// its own schedule of due times, so rounding to whole milliseconds does not drift the rate.
class QtFrameClock final : public FrameClock {
public:
    double now() const override;
    std::unique_ptr<FrameLink> makeLink(Tick tick) override;
};

} // namespace kelvara::platform
