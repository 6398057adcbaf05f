#include "Engine/Simulation.hpp"

// The toys that come later: the slingshot and the plough. Not built yet: each does nothing and no ball is
// loaded.

namespace kelvara {

void Simulation::stepSlingshot(double)
{
}

void Simulation::stepPlough(double)
{
}

bool Simulation::loadSlingshot(std::size_t)
{
    return false;
}

} // namespace kelvara
