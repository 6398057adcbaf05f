#pragma once
// What a press can act on in a world beyond the snow itself: the slingshot, the bells, Santa's gift,
// the trees and the visiting fox. The weather view asks through this seam so that each toy answers
// as soon as the world offers it; until then a question answers "nothing here" and an action does
// nothing. Tests stand in for the toys here.

#include "Engine/Core/Vec2.hpp"

#include <cstdint>
#include <optional>

namespace kelvara {
class Simulation;
}

namespace kelvara::app {

enum class SlingshotPart { pouch, frame };

class WorldPresses {
public:
    virtual ~WorldPresses() = default;

    // The slingshot
    virtual std::optional<SlingshotPart> slingshotPart(const Simulation& simulation, Vec2 p) const;
    virtual bool slingshotLoaded(const Simulation& simulation) const;
    virtual void grabSlingshotPouch(Simulation& simulation);
    virtual void grabSlingshot(Simulation& simulation, Vec2 p);
    virtual void carrySlingshot(Simulation& simulation, Vec2 p);
    virtual void pullSlingshot(Simulation& simulation, Vec2 p);
    virtual void releaseSlingshot(Simulation& simulation);
    virtual void dropSlingshot(Simulation& simulation);
    virtual void cancelSlingshotPull(Simulation& simulation);

    // The bells and the gift
    virtual bool bellsHit(const Simulation& simulation, Vec2 p) const;
    virtual void ringBells(Simulation& simulation, Vec2 p);
    virtual bool giftHit(const Simulation& simulation, Vec2 p) const;
    virtual void openGift(Simulation& simulation);

    // The fox
    virtual bool foxHit(const Simulation& simulation, Vec2 p) const;
    virtual void petFox(Simulation& simulation, Vec2 p);
    virtual void endFoxPet(Simulation& simulation);

    // Trees: whether the world let the pressed tree be taken.
    virtual bool pickUpTree(Simulation& simulation, std::uint32_t treeID, double x, double y);
};

} // namespace kelvara::app
