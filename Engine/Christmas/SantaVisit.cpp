/*
 * Flies Santa's visit across the screen and lets a gift down by parachute. sendSantaVisit sets up
 * the flight, stepSantaVisit derives its position from flight.time, and at departure dropVisitGift
 * aims a gift and stores it in santaState.gift. From then on stepParachuteGift moves that gift and
 * reports its landing; the change to resting is left to its caller, fallGift. The flight and the
 * gift are independent once the gift is released.
 */
#include "Engine/Christmas/Santa.hpp"

#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

namespace {

constexpr double flyInSeconds = 3;
constexpr double leaveAt = 5.6;
constexpr double leaveSeconds = 3;
constexpr double slingshotGiftGap = 94; // the gift lands beside the slingshot, toward the middle
constexpr double edgeKeep = 43; // the gift's target keeps this far from the screen's sides
constexpr double leastDrop = 60; // a surface nearer below the release than this is passed by

} // namespace

GiftKind GiftKinds::next(GiftKind kind)
{
    // Steps through the values 0, 1 and 2 and wraps to 0, so the modulus must match the number of
    // kinds.
    return static_cast<GiftKind>((static_cast<int>(kind) + 1) % 3);
}

// A missing or unknown stored number gives a letter, so old or damaged data still yields a valid
// kind.
GiftKind GiftKinds::fromStored(std::optional<std::int64_t> stored)
{
    if (stored == 1)
        return GiftKind::wish;
    if (stored == 2)
        return GiftKind::card;
    return GiftKind::letter;
}

void sendSantaVisit(Simulation& sim)
{
    SantaFlight flight;
    // Either side is equally likely; direction points into the screen and signs the later offsets.
    if (sim.effect->random(0, 1) < 0.5) {
        flight.x = sim.width + SantaLayout::noseReach + 10;
        flight.direction = -1;
    } else {
        flight.x = -(SantaLayout::noseReach + 10);
        flight.direction = 1;
    }
    flight.cruiseY = std::max(sim.topInset + SantaLayout::teamHeight + 24, 0.3 * sim.height);
    flight.y = flight.cruiseY;
    flight.sent = true;
    flight.visit = true;
    flight.startX = flight.x;
    sim.santaState.santa = flight;
}

void stepSantaVisit(Simulation& sim, SantaFlight& flight, double dt)
{
    const double t = flight.time;
    const double middle = sim.width / 2;
    if (t < flyInSeconds) {
        // u runs from 1 to 0, so the sleigh slows as it arrives: at 1.5 s, u is 0.5, with 75% of
        // the way done and 7 pt left to rise.
        const double u = 1 - t / flyInSeconds;
        flight.x = flight.startX + (middle - flight.startX) * (1 - u * u);
        flight.y = flight.cruiseY + 28 * u * u;
        flight.wave = 0;
    } else if (t < leaveAt) {
        // The drift covers 10 × 2.6 = 26 pt by leaveAt, which is where the departure below starts,
        // so there is no jump.
        flight.x = middle + 10 * flight.direction * (t - flyInSeconds);
        flight.y = flight.cruiseY;
        flight.waveTime += dt;
        flight.wave = SantaLayout::waveFrame(flight.waveTime);
    } else {
        if (!flight.dropped) {
            // Set whatever dropVisitGift returns, so the release is tried just once per flight.
            flight.dropped = true;
            dropVisitGift(sim, flight);
        }
        const double g = (t - leaveAt) / leaveSeconds;
        flight.x = middle + 26 * flight.direction
            + (middle + SantaLayout::teamLength + 60) * flight.direction * g * g;
        flight.y = flight.cruiseY - 30 * g;
        flight.wave = 0;
    }
    santaSparkleTrail(sim, flight, dt);
}

bool dropVisitGift(Simulation& sim, const SantaFlight& flight)
{
    if (sim.santaState.gift && sim.santaState.gift->isUnopened())
        return false; // the gift that is out stays; the caller keeps this one waiting

    double targetX = sim.width / 2;
    if (sim.toys.slingshot && sim.toys.slingshot->phase != Slingshot::Phase::sinking) {
        targetX = sim.toys.slingshot->x
            + (sim.width / 2 > sim.toys.slingshot->x ? slingshotGiftGap : -slingshotGiftGap);
    } else if (const auto spot = giftSpot(sim)) {
        targetX = spot->x;
    }
    // Written as min and max because, unlike std::clamp, they stay defined on a screen narrower
    // than twice edgeKeep.
    targetX = std::min(std::max(targetX, edgeKeep), sim.width - edgeKeep);

    const double startX = flight.x - SantaLayout::giftHoldX * flight.direction;
    const double startY = flight.y + flight.bob + SantaLayout::giftHoldY;

    std::optional<double> top;
    // The slingshot's own surface comes first, so the gift lands beside it; otherwise the highest
    // visible snow far enough below is taken, or the screen's bottom.
    if (sim.toys.slingshot && sim.toys.slingshot->surfaceID) {
        if (const Pile* under = sim.pile(*sim.toys.slingshot->surfaceID)) {
            const auto surface = giftFootprintTop(*under, targetX);
            if (surface && *surface > startY + leastDrop)
                top = surface;
        }
    }
    if (!top) {
        top = sim.height;
        for (const auto& candidate : sim.visiblePiles) {
            const auto surface = giftFootprintTop(*candidate, targetX);
            if (surface && *surface > startY + leastDrop)
                top = std::min(*top, *surface);
        }
    }

    SantaGift dropped;
    dropped.x = startX;
    dropped.y = startY;
    dropped.bounced = true;
    dropped.parachute = true;
    dropped.fromVisit = true;
    dropped.targetX = targetX;
    dropped.targetTop = *top;
    // Aims at a 2.5 s descent: 600 pt gives 240 pt/s. Drops under 400 pt or over 800 pt meet the
    // speed limits and take less or more time.
    dropped.descent = std::clamp((*top - startY) / 2.5, 160.0, 320.0);
    sim.santaState.gift = dropped;
    sim.santaState.visitGiftsDropped += 1;
    return true;
}

std::optional<PileSurface> stepParachuteGift(Simulation& sim, SantaGift& chute, double dt)
{
    double remaining = chute.targetTop - chute.y;
    // Turns the distance left into seconds left; the test avoids dividing by a speed near zero.
    if (chute.descent >= 1)
        remaining /= chute.descent;
    const double oldY = chute.y;
    // Spreads the sideways way over the time left: 100 pt with 2 s to go is 50 pt/s. The floor of
    // 0.25 s prevents a huge or reversed step near or below the target height.
    chute.x += (chute.targetX - chute.x) / std::max(remaining, 0.25) * dt;
    chute.y += chute.descent * dt;
    chute.spin = sim.reduceMotion ? 0 : 0.14 * std::sin(2 * std::numbers::pi * chute.stateTime / 1.8);
    // targetTop only steers; the landing is tested against the piles as they are now.
    return giftLanding(sim, chute.x, oldY, chute.y);
}

} // namespace kelvara
