/*
 * Ends a fox's tree errand at its first step by sending the fox away, and never offers a tree to
 * visit.
 */
#include "Engine/Simulation.hpp"

namespace kelvara {

void Simulation::foxTreeVisit()
{
}

void Simulation::stepTreeErrand(Visitor& fox, double)
{
    sendVisitorAway(fox, false);
}

std::optional<ChristmasTree> Simulation::treeForFox(bool) const
{
    return std::nullopt;
}

void Simulation::knockStarToward(std::uint32_t, double, double)
{
}

void Simulation::putCarriedStarBack(Visitor&)
{
}

} // namespace kelvara
