/*
 * Passes a press on the slingshot, bells, gift, fox or a tree on to the engine function of the
 * same name; the toys' state lives in the Simulation, and the class has no fields of its own.
 * Questions take the simulation const, actions take it mutable. The kelvara:: prefix is required:
 * inside a member the bare name would find the member itself. Only slingshotLoaded reads the toy
 * state directly.
 */
#include "Kelvara/View/WorldPresses.hpp"

#include "Engine/World/Simulation.hpp"

namespace kelvara::app {

std::optional<SlingshotPart> WorldPresses::slingshotPart(const Simulation& simulation, Point2 p) const
{
    const auto part = kelvara::slingshotPart(simulation, p.x, p.y);
    if (!part)
        return std::nullopt;
    // Translates the engine's enum into the view's own; whatever is not the pouch counts as the
    // frame.
    return *part == kelvara::SlingshotPart::pouch ? SlingshotPart::pouch : SlingshotPart::frame;
}
bool WorldPresses::slingshotLoaded(const Simulation& simulation) const
{
    // The slingshot is tested first, as it may be absent and must not be dereferenced then; a ball
    // id of any value means loaded.
    return simulation.toys.slingshot && simulation.toys.slingshot->loadedBallID.has_value();
}
void WorldPresses::grabSlingshotPouch(Simulation& simulation)
{
    kelvara::grabSlingshotPouch(simulation);
}
void WorldPresses::grabSlingshot(Simulation& simulation, Point2 p)
{
    kelvara::grabSlingshot(simulation, p.x, p.y);
}
void WorldPresses::carrySlingshot(Simulation& simulation, Point2 p)
{
    kelvara::carrySlingshot(simulation, p.x, p.y);
}
void WorldPresses::pullSlingshot(Simulation& simulation, Point2 p)
{
    kelvara::pullSlingshot(simulation, p.x, p.y);
}
void WorldPresses::releaseSlingshot(Simulation& simulation)
{
    kelvara::releaseSlingshot(simulation);
}
void WorldPresses::dropSlingshot(Simulation& simulation)
{
    kelvara::dropSlingshot(simulation);
}
void WorldPresses::cancelSlingshotPull(Simulation& simulation)
{
    kelvara::cancelSlingshotPull(simulation);
}

bool WorldPresses::bellsHit(const Simulation& simulation, Point2 p) const
{
    return kelvara::bellsHit(simulation, Vec2 { p.x, p.y });
}
void WorldPresses::ringBells(Simulation& simulation, Point2 p)
{
    kelvara::ringBells(simulation, p.x, p.y);
}
bool WorldPresses::giftHit(const Simulation& simulation, Point2 p) const
{
    return kelvara::giftHit(simulation, p.x, p.y);
}
void WorldPresses::openGift(Simulation& simulation)
{
    kelvara::openGift(simulation);
}

bool WorldPresses::foxHit(const Simulation& simulation, Point2 p) const
{
    return kelvara::foxHit(simulation, p.x, p.y);
}
void WorldPresses::petFox(Simulation& simulation, Point2 p)
{
    kelvara::petFox(simulation, p.x, p.y);
}
void WorldPresses::endFoxPet(Simulation& simulation)
{
    kelvara::endFoxPet(simulation);
}

bool WorldPresses::pickUpTree(Simulation& simulation, std::uint32_t treeID, double x, double y)
{
    // The caller needs this result: false means the tree stayed where it was.
    return kelvara::pickUpTree(simulation, treeID, x, y);
}

} // namespace kelvara::app
