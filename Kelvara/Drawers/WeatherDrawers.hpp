#pragma once
// Puts the drawers that exist into a screen's renderer: the weathers drawn from light (rain,
// fireworks, starfall, fireflies, fairy lights) and the leaves and petals drawn from the foliage atlas.

namespace kelvara::app {

class SnowRenderer;

void installWeatherDrawers(SnowRenderer& renderer);

} // namespace kelvara::app
