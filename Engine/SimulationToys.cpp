#include "Engine/Simulation.hpp"

// The toys that come later: snow chunks, knocked-off props, summoned arrivals and fights. Not built yet:
// each does nothing, no chunk bursts, no prop is knocked.

namespace kelvara {

void Simulation::stepSnowChunks(double)
{
}

void Simulation::stepSnowmanProps(double)
{
}

void Simulation::stepArrivals(double)
{
}

void Simulation::stepFight(double)
{
}

void Simulation::stepFightBalls(double)
{
}

void Simulation::burstSnowChunks(const Snowball&, double, double, double, double)
{
}

bool Simulation::knockSnowmanProp(const Snowball&, Vec2)
{
    return false;
}

} // namespace kelvara
