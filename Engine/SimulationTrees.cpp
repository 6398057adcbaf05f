#include "Engine/Simulation.hpp"

// Christmas trees, jingle bells, Santa and the wish star as the world calls them. Not built yet: the steps
// do nothing, nothing is hit, no tree is found, nothing is saved or restored.

namespace kelvara {

void Simulation::stepTrees(double)
{
}

void Simulation::stepSanta(double)
{
}

void Simulation::stepBells(double)
{
}

void Simulation::stepWishStar(double)
{
}

void Simulation::stepBellVictory(double)
{
}

void Simulation::dragHeldTree(double, double)
{
}

void Simulation::dropHeldTree()
{
}

bool Simulation::ballHitsBells(Snowball&, Vec2)
{
    return false;
}

void Simulation::ballBrushesBells(Snowball&)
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

void Simulation::restoreTrees(std::span<const SavedTree> saved)
{
    // No tree can be placed yet: all of them wait, so none is lost from the file.
    unplacedTrees.assign(saved.begin(), saved.end());
}

} // namespace kelvara
