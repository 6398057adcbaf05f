#include "Kelvara/WorldPresses.hpp"

#include "Engine/Simulation.hpp"

namespace kelvara::app {

// The world offers no slingshot, bell, gift, fox or tree pick-up presses yet: nothing answers and
// nothing happens, so those presses fall through to the snow.

std::optional<SlingshotPart> WorldPresses::slingshotPart(const Simulation&, Point2) const { return std::nullopt; }
bool WorldPresses::slingshotLoaded(const Simulation&) const { return false; }
void WorldPresses::grabSlingshotPouch(Simulation&) { }
void WorldPresses::grabSlingshot(Simulation&, Point2) { }
void WorldPresses::carrySlingshot(Simulation&, Point2) { }
void WorldPresses::pullSlingshot(Simulation&, Point2) { }
void WorldPresses::releaseSlingshot(Simulation&) { }
void WorldPresses::dropSlingshot(Simulation&) { }
void WorldPresses::cancelSlingshotPull(Simulation&) { }

bool WorldPresses::bellsHit(const Simulation&, Point2) const { return false; }
void WorldPresses::ringBells(Simulation&, Point2) { }
bool WorldPresses::giftHit(const Simulation&, Point2) const { return false; }
void WorldPresses::openGift(Simulation&) { }

bool WorldPresses::foxHit(const Simulation&, Point2) const { return false; }
void WorldPresses::petFox(Simulation&, Point2) { }
void WorldPresses::endFoxPet(Simulation&) { }

bool WorldPresses::pickUpTree(Simulation&, std::uint32_t, double, double) { return false; }

} // namespace kelvara::app
