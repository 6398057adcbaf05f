#include "Engine/Simulation.hpp"

// Jingle bells, Santa and the wish star as the world calls them. Not built yet: the steps do nothing and
// no ball hits the bells.

namespace kelvara {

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

bool Simulation::ballHitsBells(Snowball&, Vec2)
{
    return false;
}

void Simulation::ballBrushesBells(Snowball&)
{
}

} // namespace kelvara
