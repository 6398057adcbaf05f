#pragma once
// Puts the drawers of the snow-play cast into a screen's renderer (the plough, the slingshot, the
// snowmen and the fox), and says whether the slingshot's pictures are there to offer it.

namespace kelvara::app {

class SnowRenderer;

void installCastDrawers(SnowRenderer& renderer);
// Every drawer there is: the weathers and the cast.
void installAllDrawers(SnowRenderer& renderer);
bool slingshotArtLoads();

} // namespace kelvara::app
