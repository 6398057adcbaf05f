#pragma once
// Puts the drawers of the snow-play cast into a screen's renderer (the plough, the slingshot, the
// snowmen, the fox and Christmas: trees, bells, Santa and his visit), and says whether the pictures
// are there to offer the slingshot, trees and Santa.

namespace kelvara::app {

class SnowRenderer;

void installCastDrawers(SnowRenderer& renderer);
// Every drawer there is: the weathers and the cast.
void installAllDrawers(SnowRenderer& renderer);
bool slingshotArtLoads();
bool treeArtLoads();
// Every picture of the sleigh scene, not just its description.
bool santaArtLoads();

} // namespace kelvara::app
