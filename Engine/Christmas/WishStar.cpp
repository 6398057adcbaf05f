/*
 * Carries a wish star from launch to its end, with the state held in sim.santaState. Each
 * stepWishStar call lifts the star, asks for a Santa once it has risen, and removes it when his
 * hold point reaches it or the wait runs out; either ending raises wishesCaught by one.
 */
#include "Engine/Christmas/Santa.hpp"

#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double riseSeconds = 2;
constexpr double waitLimit = 30; // a star not caught by then goes by itself
constexpr double cornerStarReach = 16;

} // namespace

void launchWishStar(Simulation& sim, double x, double y)
{
    sim.santaState.wishStar = WishStar { x, y, y, 0, false };
    burstGoldSparkles(sim, sim.reduceMotion ? 6 : 12, x, y, 140);
}

// At height 1000 with an inset of 30 the star stops at 220; at height 600 the inset rule wins with
// 180.
double wishStarTopY(const Simulation& sim)
{
    return std::max(sim.topInset + 150, 0.22 * sim.height);
}

void stepWishStar(Simulation& sim, double dt)
{
    if (!sim.santaState.wishStar)
        return;
    // Works on a copy that is stored back only at the end, so the paths that reset the star must
    // return before that.
    WishStar star = *sim.santaState.wishStar;
    star.age += dt;
    // Fast at first, then slowing: after 1 second e is 0.5 and the star has covered 75 % of the
    // way.
    const double e = 1 - std::min(star.age / riseSeconds, 1.0);
    star.y = star.startY + (wishStarTopY(sim) - star.startY) * (1 - e * e);
    if (!sim.reduceMotion)
        star.x += dt * 12 * std::cos(2.2 * star.age);

    if (!star.santaSent) {
        // While another Santa is out, santaSent stays false and the request is tried again on the
        // next step.
        if (star.age >= riseSeconds && !sim.santaState.santa) {
            startWishCatch(sim, star);
            star.santaSent = true;
        }
    }
    if (star.santaSent && sim.santaState.santa && sim.santaState.santa->catchingWish) {
        const double holdX
            = sim.santaState.santa->x - SantaLayout::giftHoldX * sim.santaState.santa->direction;
        // Multiplying by the direction makes one test serve both ways of flight: with direction
        // -1, a hold point at 498 has passed a star at 500.
        if ((holdX - star.x) * sim.santaState.santa->direction >= 0) {
            burstGoldSparkles(sim, sim.reduceMotion ? 10 : 28, star.x, star.y, 240);
            sim.santaState.wishStar.reset();
            sim.santaState.wishesCaught += 1;
            return;
        }
    }
    if (star.age > waitLimit) {
        sim.santaState.wishStar.reset();
        sim.santaState.wishesCaught += 1;
        return;
    }
    sim.santaState.wishStar = star;
}

bool pointerOnCornerStar(const Simulation& sim)
{
    if (!sim.santaState.wishCornerStar || !sim.bellState.bellsAnchor || !sim.hasPointer)
        return false;
    const Vec2 center = cornerStarCenter(*sim.bellState.bellsAnchor);
    return std::fabs(sim.pointerX - center.x) < cornerStarReach
        && std::fabs(sim.pointerY - center.y) < cornerStarReach;
}

Vec2 cornerStarCenter(Vec2 anchor)
{
    return { anchor.x + 76, anchor.y + 30 };
}

} // namespace kelvara
