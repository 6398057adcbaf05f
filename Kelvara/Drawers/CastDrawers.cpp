#include "Kelvara/Drawers/CastDrawers.hpp"

#include "Kelvara/Drawers/FoxDrawing.hpp"
#include "Kelvara/Drawers/PloughDrawing.hpp"
#include "Kelvara/Drawers/SlingshotDrawing.hpp"
#include "Kelvara/Drawers/SnowmanDrawing.hpp"
#include "Kelvara/Drawers/WeatherDrawers.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <memory>

namespace kelvara::app {

void installCastDrawers(SnowRenderer& renderer)
{
    GpuCommands& gpu = renderer.gpu();
    renderer.setDrawer(DrawerKind::plough, std::make_unique<PloughDrawing>(gpu));
    renderer.setDrawer(DrawerKind::slingshot, std::make_unique<SlingshotDrawing>(gpu));
    renderer.setDrawer(DrawerKind::snowman, std::make_unique<SnowmanDrawing>(gpu));
    renderer.setDrawer(DrawerKind::fox, std::make_unique<FoxDrawing>(gpu));
}

void installAllDrawers(SnowRenderer& renderer)
{
    installWeatherDrawers(renderer);
    installCastDrawers(renderer);
}

bool slingshotArtLoads()
{
    return artLoads<SlingshotArt>();
}

} // namespace kelvara::app
