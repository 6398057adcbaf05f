#pragma once
// Puts the drawers that exist into a screen's renderer: the weathers drawn from light (rain,
// fireworks, starfall, fireflies, fairy lights). Drawers of pictures join here as they are built.

namespace kelvara::app {

class SnowRenderer;

void installWeatherDrawers(SnowRenderer& renderer);

} // namespace kelvara::app
