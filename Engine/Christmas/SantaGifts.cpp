#include "Engine/Christmas/Santa.hpp"

#include "Engine/Christmas/TreeLayout.hpp"
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double half = Simulation::giftHalfWidth;
constexpr double gravity = 900;
constexpr double fastestFall = 1400;
constexpr double hardLanding = 200; // pt/s: faster than this, a first landing bounces
constexpr double sideDecay = 0.6; // of the sideways speed kept per second
constexpr double dockSlideSpeed = 500;
constexpr double setDownDrop = 40; // a placed box starts this far above its spot
constexpr double scrollDrop = 30;

bool anySpanHolds(const Pile& pile, double x)
{
    return std::any_of(
        pile.spans.begin(), pile.spans.end(), [x](const Span& s) { return s.minX <= x && x < s.maxX; });
}

} // namespace

std::optional<double> Simulation::giftFootprintTop(const Pile& under, double x) const
{
    auto top = under.surfaceY(x);
    if (!top)
        return std::nullopt;
    for (int k = 0; k < 25; ++k) {
        if (const auto s = under.surfaceY(x - 24.5 + 2 * k))
            top = std::min(*top, *s);
    }
    return top;
}

bool Simulation::giftSpotClear(std::uint32_t surfaceID, double x, double top, double halfWidth) const
{
    for (const ChristmasTree& tree : trees) {
        if (tree.surfaceID != surfaceID || tree.behindDock)
            continue;
        if (tree.shape().width / 2 + halfWidth + 6 > std::fabs(tree.x - x))
            return false;
    }
    return std::none_of(balls.begin(), balls.end(), [&](const Snowball& ball) {
        return ball.state != Snowball::State::melting && ball.radius + halfWidth + 4 > std::fabs(ball.x - x)
            && std::fabs(ball.y - top) < 160;
    });
}

std::optional<GiftSpot> Simulation::giftSpot()
{
    const Pile* dockPile = dockBox ? pile(dockWindowID) : nullptr;
    if (dockPile && dockPile->hasSpans()) {
        for (int attempt = 0; attempt < 30; ++attempt) {
            const double x
                = effect->random(dockBox->x + 0.25 * dockBox->width, dockBox->x + 0.75 * dockBox->width);
            const auto top = giftFootprintTop(*dockPile, x);
            if (top && giftSpotClear(dockWindowID, x, *top, half))
                return GiftSpot { x, *top };
        }
    }
    for (int attempt = 0; attempt < 80; ++attempt) {
        const double x
            = attempt < 40 ? effect->random(0.25 * width, 0.75 * width) : effect->random(75, width - 75);
        const auto footprint = giftFootprintTop(*ground, x);
        const double top = footprint ? *footprint : height;
        if (anySpanHolds(*ground, x - half) && anySpanHolds(*ground, x + half)
            && giftSpotClear(groundWindowID, x, top, half))
            return GiftSpot { x, top };
    }
    return std::nullopt;
}

std::optional<PileSurface> Simulation::giftLanding(double x, double oldY, double newY)
{
    std::optional<PileSurface> landing;
    for (const auto& candidate : visiblePiles) {
        const auto top = giftFootprintTop(*candidate, x);
        if (top && *top + 1 >= oldY && *top <= newY && (!landing || *top < landing->surfaceY))
            landing = PileSurface { candidate.get(), *top };
    }
    if (!landing && newY >= height)
        landing = PileSurface { ground.get(), height - 2 };
    return landing;
}

void Simulation::setDownBox(GiftSpot spot)
{
    SantaGift box;
    box.x = spot.x;
    box.y = spot.top - setDownDrop;
    box.bounced = true;
    gift = box;
}

void Simulation::stepGift(double dt)
{
    SantaGift& g = *gift;
    g.stateTime += dt;
    switch (g.state) {
    case SantaGift::State::falling:
        fallGift(dt);
        return;
    case SantaGift::State::resting:
        restGift(dt);
        return;
    case SantaGift::State::opening:
        if (g.stateTime >= giftOpeningSeconds) {
            g.state = SantaGift::State::open;
            g.stateTime = 0;
            giftsOpened += 1;
        }
        return;
    case SantaGift::State::open:
        if (g.stateTime >= giftOpenSeconds) {
            g.state = SantaGift::State::fading;
            g.stateTime = 0;
        }
        return;
    case SantaGift::State::fading:
        if (g.stateTime >= giftFadeSeconds)
            gift.reset();
        return;
    }
}

void Simulation::fallGift(double dt)
{
    SantaGift& g = *gift;
    if (g.parachute) {
        if (const auto landed = stepParachuteGift(g, dt)) {
            g.y = landed->surfaceY;
            g.state = SantaGift::State::resting;
            g.stateTime = 0;
            g.surfaceID = landed->pile->windowID;
            g.offset = g.x - landed->pile->originX;
            g.spin = 0;
            g.parachute = false;
            g.landedByChute = true;
            effect->burst(10, layers, g.x, g.y, 0, -1);
        }
    } else {
        const double oldY = g.y;
        g.vy = std::min(g.vy + gravity * dt, fastestFall);
        g.x += g.vx * dt;
        g.y += g.vy * dt;
        g.vx *= std::pow(sideDecay, dt);
        g.spin += 0.4 * g.vx * dt;
        if (const auto landed = giftLanding(g.x, oldY, g.y)) {
            g.y = landed->surfaceY;
            if (g.vy > hardLanding && !g.bounced) {
                g.bounced = true;
                g.vx *= 0.5;
                g.vy *= -0.25;
            } else {
                g.state = SantaGift::State::resting;
                g.stateTime = 0;
                g.surfaceID = landed->pile->windowID;
                g.offset = g.x - landed->pile->originX;
                g.vx = 0;
                g.vy = 0;
                g.spin = 0;
                effect->burst(8, layers, g.x, g.y, 0, -1);
            }
        }
    }
    if (g.x > -40 && g.x < width + 40)
        return;
    // Off the screen's side: set down afresh at a free spot, or brought back in at the nearer side
    // when there is none, so an unopened gift is never lost.
    if (const auto spot = giftSpot()) {
        setDownBox(*spot);
        return;
    }
    g.x = std::clamp(g.x, half, std::max(half, width - half));
    g.vx = 0;
    g.state = SantaGift::State::falling;
    g.surfaceID.reset();
}

void Simulation::restGift(double dt)
{
    SantaGift& g = *gift;
    const Pile* under = g.surfaceID ? pile(*g.surfaceID) : nullptr;
    if (!under) {
        g.state = SantaGift::State::falling;
        g.surfaceID.reset();
        g.bounced = true;
        return;
    }
    g.offset = under->innerWidth > 2 * half ? std::min(under->innerWidth - half, std::max(g.offset, half))
                                            : under->innerWidth / 2;
    g.x = under->originX + g.offset;

    if (under == ground.get() && dockBox && dockBox->x < g.x + half
        && dockBox->x + dockBox->width > g.x - half) {
        // The Dock covers the box: it slides out to the nearer side, or climbs onto the Dock's snow.
        const double middle = dockBox->x + dockBox->width / 2;
        const double target = g.x < middle ? dockBox->x - half - 2 : dockBox->x + dockBox->width + half + 2;
        const Pile* dockPile = pile(dockWindowID);
        if (target >= half && target <= width - half) {
            const double step = dockSlideSpeed * dt;
            g.x += std::clamp(target - g.x, -step, step);
            g.offset = g.x - under->originX;
        } else if (dockPile && dockPile->hasSpans()) {
            g.x = dockPile->innerWidth < 2 * half
                ? dockPile->originX + dockPile->innerWidth / 2
                : std::clamp(g.x, dockPile->originX + half, dockPile->originX + dockPile->innerWidth - half);
            g.surfaceID = dockWindowID;
            g.offset = g.x - dockPile->originX;
            under = dockPile;
        }
    }

    if (const auto top = giftFootprintTop(*under, g.x)) {
        g.y = *top;
        g.hidden = false;
        return;
    }
    g.y = under->edgeY;
    g.hidden = under == ground.get() ? !anySpanHolds(*under, g.x) : true;
}

bool Simulation::placeWaitingGift()
{
    if (gift)
        return false;
    const auto spot = giftSpot();
    if (!spot)
        return false;
    setDownBox(*spot);
    return true;
}

bool Simulation::placeWishScroll()
{
    if (gift && gift->isUnopened())
        return false; // the gift that is out stays; the caller keeps the scroll waiting
    std::optional<GiftSpot> place;
    if (gift)
        place = GiftSpot { gift->x, gift->y };
    else
        place = giftSpot();
    if (!place)
        return false;
    SantaGift scroll;
    scroll.x = place->x;
    scroll.y = place->top - scrollDrop;
    scroll.bounced = true;
    scroll.scroll = true;
    gift = scroll;
    return true;
}

bool Simulation::giftHit(double x, double y) const
{
    if (snowPlayMelts || !gift || gift->state != SantaGift::State::resting || gift->hidden)
        return false;
    const SantaGift& g = *gift;
    if (g.scroll)
        return x >= g.x - 26 && x <= g.x + 110 && y >= g.y - 44 && y <= g.y + 3;
    return std::fabs(x - g.x) <= 37 && y >= g.y - 78 && y <= g.y + 3;
}

bool Simulation::openGift()
{
    if (snowPlayMelts || !gift || gift->state != SantaGift::State::resting || gift->hidden)
        return false;
    SantaGift& g = *gift;
    g.stateTime = 0;
    if (g.scroll) {
        g.state = SantaGift::State::open;
        giftsOpened += 1;
    } else {
        g.state = SantaGift::State::opening;
        effect->burst(12, layers, g.x, g.y - SantaLayout::giftHeight, 0, -1);
    }
    lastPlayTime = time;
    return true;
}

void Simulation::fadeOpenGift()
{
    if (!gift || (gift->state != SantaGift::State::opening && gift->state != SantaGift::State::open))
        return;
    gift->state = SantaGift::State::fading;
    gift->stateTime = 0;
}

} // namespace kelvara
