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

void Simulation::launchWishStar(double x, double y)
{
    wishStar = WishStar { x, y, y, 0, false };
    burstGoldSparkles(reduceMotion ? 6 : 12, x, y, 140);
}

double Simulation::wishStarTopY() const
{
    return std::max(topInset + 150, 0.22 * height);
}

void Simulation::stepWishStar(double dt)
{
    if (!wishStar)
        return;
    WishStar star = *wishStar;
    star.age += dt;
    const double e = 1 - std::min(star.age / riseSeconds, 1.0);
    star.y = star.startY + (wishStarTopY() - star.startY) * (1 - e * e);
    if (!reduceMotion)
        star.x += dt * 12 * std::cos(2.2 * star.age);

    if (!star.santaSent) {
        if (star.age >= riseSeconds && !santa) {
            startWishCatch(star);
            star.santaSent = true;
        }
    }
    if (star.santaSent && santa && santa->catchingWish) {
        const double holdX = santa->x - SantaLayout::giftHoldX * santa->direction;
        if ((holdX - star.x) * santa->direction >= 0) {
            burstGoldSparkles(reduceMotion ? 10 : 28, star.x, star.y, 240);
            wishStar.reset();
            wishesCaught += 1;
            return;
        }
    }
    if (star.age > waitLimit) {
        wishStar.reset();
        wishesCaught += 1;
        return;
    }
    wishStar = star;
}

bool Simulation::pointerOnCornerStar() const
{
    if (!wishCornerStar || !bellsAnchor || !hasPointer)
        return false;
    const Vec2 center = cornerStarCenter(*bellsAnchor);
    return std::fabs(pointerX - center.x) < cornerStarReach
        && std::fabs(pointerY - center.y) < cornerStarReach;
}

Vec2 Simulation::cornerStarCenter(Vec2 anchor)
{
    return { anchor.x + 76, anchor.y + 30 };
}

} // namespace kelvara
