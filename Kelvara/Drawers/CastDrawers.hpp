#pragma once
// Puts the drawers of the snow-play cast into a screen's renderer (the plough, the slingshot, the
// Christmas trees and the bells so far), and says whether the pictures are there to offer the
// slingshot and trees.

namespace kelvara::app {

class SnowRenderer;

void installCastDrawers(SnowRenderer& renderer);
// Every drawer there is: the weathers and the cast.
void installAllDrawers(SnowRenderer& renderer);
bool slingshotArtLoads();
bool treeArtLoads();

} // namespace kelvara::app
