/*
 * Builds seven drawers on the renderer's own GpuCommands and hands each to the renderer under its
 * DrawerKind.
 */
#include "Kelvara/Drawers/WeatherDrawers.hpp"

#include "Kelvara/Drawers/FairyLightsDrawing.hpp"
#include "Kelvara/Drawers/FireflyDrawing.hpp"
#include "Kelvara/Drawers/FireworksDrawing.hpp"
#include "Kelvara/Drawers/FoliageDrawing.hpp"
#include "Kelvara/Drawers/RainDrawing.hpp"
#include "Kelvara/Drawers/StarfallDrawing.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <memory>

namespace kelvara::app {

void installWeatherDrawers(SnowRenderer& renderer)
{
    // Borrowed from the renderer and passed to each constructor, while setDrawer takes the drawers
    // over as unique pointers. A new weather needs its own DrawerKind and a line here; leaves and
    // petals are separate drawers although they share a header.
    GpuCommands& gpu = renderer.gpu();
    renderer.setDrawer(DrawerKind::rain, std::make_unique<RainDrawing>(gpu));
    renderer.setDrawer(DrawerKind::fireworks, std::make_unique<FireworksDrawing>(gpu));
    renderer.setDrawer(DrawerKind::starfall, std::make_unique<StarfallDrawing>(gpu));
    renderer.setDrawer(DrawerKind::fireflies, std::make_unique<FireflyDrawing>(gpu));
    renderer.setDrawer(DrawerKind::lights, std::make_unique<FairyLightsDrawing>(gpu));
    renderer.setDrawer(DrawerKind::leaves, std::make_unique<LeafDrawing>(gpu));
    renderer.setDrawer(DrawerKind::petals, std::make_unique<PetalDrawing>(gpu));
}

} // namespace kelvara::app
