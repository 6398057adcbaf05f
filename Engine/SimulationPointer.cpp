#include "Engine/Simulation.hpp"

// The pointer's play with the snow and the debug grab zones and fill. Not built yet: the pointer is not
// tracked, no snow is pushed or ploughed, no zone is reported and nothing is filled.

namespace kelvara {

void Simulation::updatePointer(double, double, bool, double)
{
}

void Simulation::pointerLeft()
{
}

void Simulation::forEachGrabZone(const std::function<void(double, double, double, double)>&)
{
}

void Simulation::fillPiles()
{
}

void Simulation::pushSnow(int, double, double, double)
{
}

} // namespace kelvara
