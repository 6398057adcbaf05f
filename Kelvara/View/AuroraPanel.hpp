#pragma once

namespace kelvara {
class Simulation;
} // namespace kelvara

namespace kelvara::app {

// The window that shows one screen's aurora and blizzard fog, as the weather view drives it.
class AuroraPanel {
public:
    virtual ~AuroraPanel() = default;
    virtual bool isVisible() const = 0;
    virtual void orderOut() = 0;
    // Shows the window without taking focus.
    virtual void orderFront() = 0;
    // Draws one frame of the world's aurora and fog; does nothing while the last one is in flight.
    virtual void drawFrame(const Simulation& simulation) = 0;
};

} // namespace kelvara::app
