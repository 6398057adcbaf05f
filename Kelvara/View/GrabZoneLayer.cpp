/*
 * Copies the world's grab zones into a fresh list of rectangles, turning each zone's edges into a
 * corner and a size.
 */
#include "Kelvara/View/GrabZoneLayer.hpp"

#include "Engine/World/Simulation.hpp"

namespace kelvara::app {

void GrabZoneLayer::rebuild(Simulation& world)
{
    zones.clear();
    world.forEachGrabZone([this](double minX, double maxX, double top, double bottom) {
        zones.push_back(platform::DesktopRect { minX, top, maxX - minX, bottom - top });
    });
}

} // namespace kelvara::app
