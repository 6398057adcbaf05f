#pragma once

#include "Platform/Clock.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"

namespace kelvara::platform {

// The time of a fake scheduler, so that timers and clock readings move together.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const FakeScheduler& scheduler)
        : scheduler_(scheduler)
    {
    }
    double now() const override { return scheduler_.now(); }

private:
    const FakeScheduler& scheduler_;
};

} // namespace kelvara::platform
