#pragma once

#include "Platform/ClickMonitor.hpp"

namespace kelvara::platform {

// A click monitor whose clicks are made by click().
class FakeClickMonitor final : public ClickMonitor {
public:
    bool start(std::function<void(GlobalClick)> clicked) override
    {
        if (!available)
            return false;
        if (!running)
            ++installs;
        handler = std::move(clicked);
        running = true;
        return true;
    }
    void stop() override
    {
        running = false;
        handler = nullptr;
    }
    bool isRunning() const override { return running; }

    // Tells a click when the monitor runs; false when nobody hears it.
    bool click(double x, double y)
    {
        if (!running || !handler)
            return false;
        auto told = handler; // the handler may stop the monitor
        told(GlobalClick { x, y });
        return true;
    }

    bool available = true; // false: the desktop refuses a monitor
    bool running = false;
    int installs = 0;
    std::function<void(GlobalClick)> handler;
};

} // namespace kelvara::platform
