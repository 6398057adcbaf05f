#include "Kelvara/View/WorldPresses.hpp"

#include "Engine/World/Simulation.hpp"

namespace kelvara::app {

std::optional<SlingshotPart> WorldPresses::slingshotPart(const Simulation& simulation, Point2 p) const
{
    const auto part = simulation.slingshotPart(p.x, p.y);
    if (!part)
        return std::nullopt;
    return *part == Simulation::SlingshotPart::pouch ? SlingshotPart::pouch : SlingshotPart::frame;
}
bool WorldPresses::slingshotLoaded(const Simulation& simulation) const
{
    return simulation.slingshot && simulation.slingshot->loadedBallID.has_value();
}
void WorldPresses::grabSlingshotPouch(Simulation& simulation)
{
    simulation.grabSlingshotPouch();
}
void WorldPresses::grabSlingshot(Simulation& simulation, Point2 p)
{
    simulation.grabSlingshot(p.x, p.y);
}
void WorldPresses::carrySlingshot(Simulation& simulation, Point2 p)
{
    simulation.carrySlingshot(p.x, p.y);
}
void WorldPresses::pullSlingshot(Simulation& simulation, Point2 p)
{
    simulation.pullSlingshot(p.x, p.y);
}
void WorldPresses::releaseSlingshot(Simulation& simulation)
{
    simulation.releaseSlingshot();
}
void WorldPresses::dropSlingshot(Simulation& simulation)
{
    simulation.dropSlingshot();
}
void WorldPresses::cancelSlingshotPull(Simulation& simulation)
{
    simulation.cancelSlingshotPull();
}

bool WorldPresses::bellsHit(const Simulation& simulation, Point2 p) const
{
    return simulation.bellsHit(Vec2 { p.x, p.y });
}
void WorldPresses::ringBells(Simulation& simulation, Point2 p)
{
    simulation.ringBells(p.x, p.y);
}
bool WorldPresses::giftHit(const Simulation& simulation, Point2 p) const
{
    return simulation.giftHit(p.x, p.y);
}
void WorldPresses::openGift(Simulation& simulation)
{
    simulation.openGift();
}

bool WorldPresses::foxHit(const Simulation& simulation, Point2 p) const
{
    return simulation.foxHit(p.x, p.y);
}
void WorldPresses::petFox(Simulation& simulation, Point2 p)
{
    simulation.petFox(p.x, p.y);
}
void WorldPresses::endFoxPet(Simulation& simulation)
{
    simulation.endFoxPet();
}

bool WorldPresses::pickUpTree(Simulation& simulation, std::uint32_t treeID, double x, double y)
{
    return simulation.pickUpTree(treeID, x, y);
}

} // namespace kelvara::app
