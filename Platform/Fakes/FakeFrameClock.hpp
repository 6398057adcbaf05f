#pragma once

#include "Platform/FrameClock.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvara::platform {

class FakeFrameClock;

// A link that ticks only when told to.
class FakeFrameLink final : public FrameLink {
public:
    FakeFrameLink(FakeFrameClock& clock, FrameClock::Tick tick);
    ~FakeFrameLink() override;

    void setFrameRateRange(const FrameRateRange& value) override { range = value; }
    void setPaused(bool value) override { isPaused = value; }
    bool paused() const override { return isPaused; }

    // Calls the tick with this timestamp unless paused.
    void fire(double timestamp)
    {
        if (!isPaused)
            tick(timestamp);
    }

    FrameClock::Tick tick;
    FrameRateRange range;
    bool isPaused = false;

private:
    FakeFrameClock& clock_;
};

// Time moves only when set; links are listed while they live.
class FakeFrameClock final : public FrameClock {
public:
    double now() const override { return time; }
    std::unique_ptr<FrameLink> makeLink(Tick tick) override
    {
        ++linksMade;
        return std::make_unique<FakeFrameLink>(*this, std::move(tick));
    }
    // The newest living link, or null.
    FakeFrameLink* link() const { return links.empty() ? nullptr : links.back(); }

    double time = 100;
    int linksMade = 0;
    std::vector<FakeFrameLink*> links;
};

inline FakeFrameLink::FakeFrameLink(FakeFrameClock& clock, FrameClock::Tick tickAction)
    : tick(std::move(tickAction))
    , clock_(clock)
{
    clock_.links.push_back(this);
}

inline FakeFrameLink::~FakeFrameLink()
{
    clock_.links.erase(std::remove(clock_.links.begin(), clock_.links.end(), this), clock_.links.end());
}

} // namespace kelvara::platform
