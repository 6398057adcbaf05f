#include "Engine/Simulation.hpp"

// Christmas trees as the world calls them. Not built yet: the steps do nothing, no tree is found, nothing
// is saved or restored.

namespace kelvara {

void Simulation::stepTrees(double)
{
}

void Simulation::dragHeldTree(double, double)
{
}

void Simulation::dropHeldTree()
{
}

std::optional<std::size_t> Simulation::treeAt(double, double) const
{
    return std::nullopt;
}

void Simulation::splashTree(std::size_t, const Snowball&, double, double)
{
}
std::vector<SavedTree> Simulation::savedTrees() const
{
    return {};
}

void Simulation::restoreTrees(std::span<const SavedTree>)
{
}

} // namespace kelvara
