#pragma once
// The debugging boxes where a press would scoop snow, rebuilt when switched on and at every window poll.
// DebugLayerDrawing draws them: translucent blue with a blue outline.

#include "Platform/DesktopTypes.hpp"

#include <vector>

namespace kelvara {
class Simulation;
}

namespace kelvara::app {

class GrabZoneLayer {
public:
    static constexpr double lineWidth = 1;

    // The world's grab zones, in view points, y down.
    void rebuild(Simulation& world);

    bool hidden = true;
    std::vector<platform::DesktopRect> zones;
};

} // namespace kelvara::app
