#include "Engine/Toys/Slingshot.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

namespace {

constexpr double overshoot = 1.08; // the peak of the rise
constexpr double overshootAt = 0.7; // share of the rise where the peak is reached
constexpr double wobbleLasts = 0.4; // s after a shot
constexpr double wobbleDecay = 0.1; // s
constexpr double wobblePeriod = 0.13; // s

} // namespace

double Slingshot::emergence(bool reduceMotion) const
{
    switch (phase) {
    case Phase::standing:
        return 1;
    case Phase::sinking:
        return std::max(0.0, 1 - phaseTime / sinkTime);
    case Phase::rising:
        break;
    }
    const double t = std::min(phaseTime / riseTime, 1.0);
    if (reduceMotion)
        return t;
    if (t < overshootAt)
        return t / overshootAt * overshoot;
    return overshoot - (t - overshootAt) * 0.08 / 0.3; // settles back to 1 at the end
}

Vec2 Slingshot::restPoint(bool reduceMotion) const
{
    const double e = emergence(reduceMotion);
    return { x + pouchRest.x * e, y + pouchRest.y * e };
}

Vec2 Slingshot::pouchPosition(bool reduceMotion) const
{
    Vec2 p = restPoint(reduceMotion);
    if (pull) {
        p.x += pull->x;
        p.y += pull->y;
    }
    if (wobbleTime < wobbleLasts && !reduceMotion) {
        const double k = wobbleAmount * std::exp(-wobbleTime / wobbleDecay)
            * std::cos(2 * std::numbers::pi * wobbleTime / wobblePeriod);
        p.x += wobbleDirection.x * k;
        p.y += wobbleDirection.y * k;
    }
    return p;
}

} // namespace kelvara
