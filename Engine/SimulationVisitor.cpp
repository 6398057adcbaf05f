#include "Engine/Simulation.hpp"

#include <algorithm>

// The fox visitor and the self-building snowmen as the world calls them. Only the ground tracks are built;
// the rest does nothing yet: no fox comes, no snowman builds itself, no ball hits the fox, no snow cascades
// off a tree.

namespace kelvara {

void Simulation::stampTrack(double x, double width_)
{
    if (!ground->hasSpans() || !ground->isInSpans(x))
        return;
    const auto c = ground->column(x);
    if (!c)
        return;
    auto& h = ground->heights();
    const auto press = [&](int i, double depth) {
        if (i < 0 || i >= ground->columnCount())
            return;
        double& v = h[static_cast<std::size_t>(i)];
        v = std::max(v - depth, 0.0);
    };
    press(*c, width_);
    press(*c - 1, width_ / 2);
    press(*c + 1, width_ / 2);
}

void Simulation::snowPlay(double)
{
}

void Simulation::residentFoxChanged()
{
}

void Simulation::sendVisitorAway(Visitor&, bool)
{
}

void Simulation::cancelSelfBuild()
{
}

bool Simulation::ballHitsFox(const Snowball&, Vec2) const
{
    return false;
}

void Simulation::foxHitByBall(const Snowball&)
{
}

void Simulation::foxFlick()
{
}

void Simulation::visitorFlickLanded(const FightBall&)
{
}

void Simulation::stepSelfBuild(double)
{
}

void Simulation::maybeStartSelfBuild()
{
}

void Simulation::pickVisitorTarget()
{
}

void Simulation::stepTreeCascades(double)
{
}

} // namespace kelvara
