/*
 * Fills a renderer with its drawers and answers whether certain art can be loaded. Each cast
 * drawer is built on the renderer's own GpuCommands and handed over under its DrawerKind, and the
 * renderer owns it from then on. The art checks are separate from this and take no renderer.
 */
#include "Kelvara/Drawers/CastDrawers.hpp"

#include "Kelvara/Drawers/BellsDrawing.hpp"
#include "Kelvara/Drawers/FoxDrawing.hpp"
#include "Kelvara/Drawers/PloughDrawing.hpp"
#include "Kelvara/Drawers/SantaDrawing.hpp"
#include "Kelvara/Drawers/SantaVisitDrawing.hpp"
#include "Kelvara/Drawers/SlingshotDrawing.hpp"
#include "Kelvara/Drawers/SnowmanDrawing.hpp"
#include "Kelvara/Drawers/TreeDrawing.hpp"
#include "Kelvara/Drawers/WeatherDrawers.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <memory>

namespace kelvara::app {

void installCastDrawers(SnowRenderer& renderer)
{
    // The drawers are constructed with this reference, so they belong with this renderer and
    // should not be moved to another.
    GpuCommands& gpu = renderer.gpu();
    renderer.setDrawer(DrawerKind::plough, std::make_unique<PloughDrawing>(gpu));
    renderer.setDrawer(DrawerKind::slingshot, std::make_unique<SlingshotDrawing>(gpu));
    renderer.setDrawer(DrawerKind::snowman, std::make_unique<SnowmanDrawing>(gpu));
    renderer.setDrawer(DrawerKind::fox, std::make_unique<FoxDrawing>(gpu));
    renderer.setDrawer(DrawerKind::tree, std::make_unique<TreeDrawing>(gpu));
    renderer.setDrawer(DrawerKind::bells, std::make_unique<BellsDrawing>(gpu));
    renderer.setDrawer(DrawerKind::santa, std::make_unique<SantaDrawing>(gpu));
    renderer.setDrawer(DrawerKind::visit, std::make_unique<SantaVisitDrawing>(gpu));
}

void installAllDrawers(SnowRenderer& renderer)
{
    installWeatherDrawers(renderer);
    installCastDrawers(renderer);
}

bool slingshotArtLoads()
{
    // Asks by art type alone, without building a SlingshotDrawing.
    return artLoads<SlingshotArt>();
}

bool treeArtLoads()
{
    return artLoads<TreeArt>();
}

bool santaArtLoads()
{
    return artLoads<SantaArt>();
}

} // namespace kelvara::app
