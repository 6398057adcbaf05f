#include "Engine/Simulation.hpp"

// The tree side of the fox's star errand as far as the fox needs it until the trees' own play lands.

namespace kelvara {

std::optional<ChristmasTree> Simulation::treeForFox(bool) const
{
    return std::nullopt;
}

void Simulation::knockStarToward(std::uint32_t, double, double)
{
}

void Simulation::putCarriedStarBack(Visitor& fox)
{
    fox.carryingStar = false;
    fox.starTreeID.reset();
}

} // namespace kelvara
