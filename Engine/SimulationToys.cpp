#include "Engine/Simulation.hpp"

// The toys that come later: the slingshot, snow chunks, knocked-off props, the plough, summoned arrivals
// and fights. Not built yet: each does nothing, no chunk bursts, no prop is knocked, no ball is loaded.

namespace kelvara {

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

bool Simulation::loadSlingshot(std::size_t)
{
    return false;
}

} // namespace kelvara
