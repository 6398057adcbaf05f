#include "Engine/Simulation.hpp"

// The snow toys' steps and the window changes they follow. Not built yet: each does nothing, so the toys'
// lists stay as they are.

namespace kelvara {

void Simulation::stepSnowballs(double)
{
}

void Simulation::stepSnowmen(double)
{
}

void Simulation::stepSnowmanLife(double)
{
}

void Simulation::stepSlingshot(double)
{
}

void Simulation::stepSnowChunks(double)
{
}

void Simulation::stepSnowmanProps(double)
{
}

void Simulation::stepPlough(double)
{
}

void Simulation::stepSplats(double)
{
}

void Simulation::clearSnowToys()
{
}

void Simulation::snowballsFollowPiles()
{
}

void Simulation::splatsFollowWindows()
{
}

void Simulation::shakeSnowmen(Pile&)
{
}

void Simulation::flingSnowballs(Pile&)
{
}

void Simulation::meltSnowballsOnWindow(std::uint32_t)
{
}

} // namespace kelvara
