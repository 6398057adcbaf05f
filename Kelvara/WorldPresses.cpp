#include "Kelvara/WorldPresses.hpp"

#include "Engine/Simulation.hpp"

namespace kelvara::app {

std::optional<SlingshotPart> WorldPresses::slingshotPart(const Simulation& simulation, Point2 p) const {
    const auto part = simulation.slingshotPart(p.x, p.y);
    if (!part) return std::nullopt;
    return *part == Simulation::SlingshotPart::pouch ? SlingshotPart::pouch : SlingshotPart::frame;
}
bool WorldPresses::slingshotLoaded(const Simulation& simulation) const {
    return simulation.slingshot && simulation.slingshot->loadedBallID;
}
void WorldPresses::grabSlingshotPouch(Simulation& simulation) { simulation.grabSlingshotPouch(); }
void WorldPresses::grabSlingshot(Simulation& simulation, Point2 p) { simulation.grabSlingshot(p.x, p.y); }
void WorldPresses::carrySlingshot(Simulation& simulation, Point2 p) { simulation.carrySlingshot(p.x, p.y); }
void WorldPresses::pullSlingshot(Simulation& simulation, Point2 p) { simulation.pullSlingshot(p.x, p.y); }
void WorldPresses::releaseSlingshot(Simulation& simulation) { simulation.releaseSlingshot(); }
void WorldPresses::dropSlingshot(Simulation& simulation) { simulation.dropSlingshot(); }
void WorldPresses::cancelSlingshotPull(Simulation& simulation) { simulation.cancelSlingshotPull(); }

// The world offers no bell, gift, fox or tree pick-up presses yet: nothing answers and nothing happens,
// so those presses fall through to the snow.

bool WorldPresses::bellsHit(const Simulation&, Point2) const { return false; }
void WorldPresses::ringBells(Simulation&, Point2) { }
bool WorldPresses::giftHit(const Simulation&, Point2) const { return false; }
void WorldPresses::openGift(Simulation&) { }

bool WorldPresses::foxHit(const Simulation&, Point2) const { return false; }
void WorldPresses::petFox(Simulation&, Point2) { }
void WorldPresses::endFoxPet(Simulation&) { }

bool WorldPresses::pickUpTree(Simulation&, std::uint32_t, double, double) { return false; }

} // namespace kelvara::app
