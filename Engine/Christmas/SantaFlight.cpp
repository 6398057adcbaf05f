/*
 * Schedules and flies the sleigh, drops its gift and leaves a sparkle trail. The world step picks
 * or checks the next visit time, then advances the current flight and gift. A flight is a value in
 * the Santa state; its step works on a copy and either stores it back or clears it once the sleigh
 * is far enough outside. Wish catches and victory visits share that step but have their own
 * movement, while ordinary flights follow the cruise path and may release a gift.
 */
#include "Engine/Christmas/Santa.hpp"

#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

namespace {

constexpr double entryX = SantaLayout::noseReach + 10; // beyond the screen's side as a flight starts
constexpr double farLimit = SantaLayout::teamLength + 10; // beyond the screen's side as a flight ends
constexpr double bobPeriod = 1.6;
constexpr double catchSpeed = 520;
constexpr double giftGravity = 900;
constexpr double giftLift = 30; // the gift leaves the sleigh moving up
constexpr double giftSideDecay = 0.6; // of the sideways speed kept per second

// A missing or empty pile counts as height 0, so callers need no check of their own.
double highestColumn(const Pile* pile)
{
    if (!pile || pile->heights().empty())
        return 0;
    return *std::max_element(pile->heights().begin(), pile->heights().end());
}

bool beyondEitherSide(const SantaFlight& flight, double width)
{
    return flight.x < -farLimit || flight.x > width + farLimit;
}

} // namespace

void stepSanta(Simulation& sim, double dt)
{
    if (sim.snowPlayMelts)
        return;
    if (!sim.santaState.santaVisits) {
        // Turning visits off forgets the planned time; turning them on again draws a fresh delay
        // instead of sending an overdue sleigh at once.
        sim.santaState.nextSantaAt.reset();
    } else if (!sim.santaState.nextSantaAt) {
        sim.santaState.nextSantaAt
            = sim.time + sim.effect->random(sim.santaDelaySeconds().lower, sim.santaDelaySeconds().upper);
    } else if (!sim.santaState.santa && sim.time >= *sim.santaState.nextSantaAt) {
        startSantaFlight(sim, false);
    }
    if (sim.santaState.santa)
        stepSantaFlight(sim, dt);
    if (sim.santaState.gift)
        stepGift(sim, dt);
}

// Returns false without changing anything while a flight is under way or snow play melts.
bool sendSanta(Simulation& sim)
{
    if (sim.santaState.santa || sim.snowPlayMelts)
        return false;
    startSantaFlight(sim, true);
    return true;
}

void startSantaFlight(Simulation& sim, bool sent)
{
    SantaFlight flight;
    if (sim.effect->random(0, 1) < 0.5) {
        flight.x = sim.width + entryX;
        flight.direction = -1;
    } else {
        flight.x = -entryX;
        flight.direction = 1;
    }
    flight.cruiseY = santaCruiseY(sim);
    flight.y = flight.cruiseY;
    // A flight gets a target only when no gift is in the world, whatever state that gift is in.
    if (sim.santaState.santaBringsGift && !sim.santaState.gift)
        flight.giftTarget = giftSpot(sim);
    flight.sent = sent;
    sim.santaState.santa = flight;
    // Sent flights also draw a new delay, so a timed visit does not follow straight after one the
    // user asked for.
    sim.santaState.nextSantaAt
        = sim.time + sim.effect->random(sim.santaDelaySeconds().lower, sim.santaDelaySeconds().upper);
}

double santaCruiseY(const Simulation& sim)
{
    double snowTop = 0;
    if (sim.dockBox) {
        const auto found = sim.piles.find(dockWindowID);
        snowTop = sim.dockBox->y - highestColumn(found == sim.piles.end() ? nullptr : found->second.get());
    } else {
        snowTop = sim.height - std::max(12.0, highestColumn(sim.ground.get()));
    }
    return std::max(sim.topInset + SantaLayout::teamHeight + 20, snowTop - SantaLayout::snowClearance);
}

void stepSantaFlight(Simulation& sim, double dt)
{
    SantaFlight flight = *sim.santaState.santa;
    flight.time += dt;
    flight.gallop = std::fmod(flight.gallop + 2 * dt, 1.0);
    flight.bob = std::sin(2 * std::numbers::pi * flight.time / bobPeriod) * 3 * SantaLayout::scale;

    bool ended = false;
    if (flight.catchingWish) {
        stepWishCatch(sim, flight, dt);
        ended = flight.time > 0.5 && beyondEitherSide(flight, sim.width);
    } else if (flight.visit) {
        stepSantaVisit(sim, flight, dt);
        ended = flight.time > 5.6 && beyondEitherSide(flight, sim.width);
    } else {
        // Slows the sleigh smoothly towards the middle: 60 pt/s at the centre, 120 from 35% of the
        // width outwards. On a width of 1000, x = 675 gives m = 0.5 and a speed of 90.
        const double m = std::min(std::fabs(flight.x - sim.width / 2) / (0.35 * sim.width), 1.0);
        const double flightSpeed = SantaLayout::cruiseSpeed
            * (SantaLayout::slowShare + (1 - SantaLayout::slowShare) * m * m * (3 - 2 * m));
        flight.x += flight.direction * flightSpeed * dt;
        flight.y = flight.cruiseY;
        santaSparkleTrail(sim, flight, dt);

        flight.trailTime += dt;
        if (flight.trailTime >= 0.05 && flight.x > -40 && flight.x < sim.width + 40) {
            flight.trailTime = 0;
            sim.effect->burst(2, sim.layers, flight.x + 0.7 * SantaLayout::noseReach * flight.direction,
                flight.y + flight.bob - 4, -0.5 * flight.direction, 0.4);
        }

        if (flight.x > 0.3 * sim.width && flight.x < 0.7 * sim.width) {
            flight.waveTime += dt;
            flight.wave = SantaLayout::waveFrame(flight.waveTime);
        } else {
            flight.wave = 0;
            flight.waveTime = 0;
        }

        if (flight.giftTarget && !flight.dropped) {
            // Let go once the predicted landing point reaches the target.
            const double gx = flight.x - SantaLayout::giftHoldX * flight.direction;
            const double gy = flight.y + flight.bob + SantaLayout::giftHoldY + SantaLayout::giftHeight / 2;
            const double drop = std::max(flight.giftTarget->top - gy, 0.0);
            // Solves the fall with the gift first moving up at 30 pt/s under a gravity of 900. A
            // drop of 400 pt takes about 0.98 s.
            const double fall
                = (std::sqrt(giftLift * giftLift + 2 * giftGravity * drop) + giftLift) / giftGravity;
            const double sideways = 0.25 * flightSpeed;
            // Sums the sideways speed as it decays to 0.6 of itself each second. Starting at 15
            // pt/s over those 0.98 s, the gift drifts about 11.5 pt.
            const double travel
                = sideways * (1 - std::pow(giftSideDecay, fall)) / std::log(1 / giftSideDecay);
            // Multiplying by the direction lets one test serve both ways of flying: it turns true
            // once the landing point reaches or passes the target.
            if ((gx + flight.direction * travel - flight.giftTarget->x) * flight.direction >= 0) {
                // Set even when another gift has appeared meanwhile, so this flight does not try
                // again later.
                flight.dropped = true;
                if (!sim.santaState.gift) {
                    SantaGift dropped;
                    dropped.x = gx;
                    dropped.y = gy;
                    // Must keep the same quarter of the flight speed as the prediction above, or
                    // the gift lands beside its target.
                    dropped.vx = flightSpeed * flight.direction * 0.25;
                    dropped.vy = -giftLift;
                    sim.santaState.gift = dropped;
                    sim.santaState.giftsDropped += 1;
                }
            }
        }
        // The exit limit is larger than the entry distance because the whole team, 507.5 pt long,
        // has to clear the side.
        ended = flight.direction < 0 ? flight.x < -farLimit : flight.x > sim.width + farLimit;
    }

    if (ended)
        sim.santaState.santa.reset();
    else
        sim.santaState.santa = flight;
}

// Enters from the side nearer the star and replaces any flight in progress. The next timed visit
// is left as planned.
void startWishCatch(Simulation& sim, const WishStar& star)
{
    SantaFlight flight;
    if (star.x > sim.width / 2) {
        flight.x = sim.width + entryX;
        flight.direction = -1;
    } else {
        flight.x = -entryX;
        flight.direction = 1;
    }
    // The gift hold point passes 4 pt below the star.
    flight.y = star.y - SantaLayout::giftHoldY + 4;
    // Later steps take their height from cruiseY, which is held below the top inset so that a high
    // star does not pull the team off the screen.
    flight.cruiseY
        = std::max(sim.topInset + SantaLayout::teamHeight + 10, star.y - SantaLayout::giftHoldY + 4);
    flight.sent = true;
    flight.catchingWish = true;
    sim.santaState.santa = flight;
}

void stepWishCatch(Simulation& sim, SantaFlight& flight, double dt)
{
    flight.x += flight.direction * catchSpeed * dt;
    // Once the star is gone, the middle of the screen stands in for it and the path stays defined.
    const double starX = sim.santaState.wishStar ? sim.santaState.wishStar->x : sim.width / 2;
    // Goes from 1 at the star to 0 at 40% of the width away, which lowers the sleigh by 18 pt at
    // the star and 4.5 pt halfway.
    const double d = std::max(0.0, 1 - std::fabs(flight.x - starX) / (0.4 * sim.width));
    flight.y = flight.cruiseY + 18 * d * d;
    santaSparkleTrail(sim, flight, dt);
}

void santaSparkleTrail(Simulation& sim, const SantaFlight& flight, double dt)
{
    // One call adds at most two sparkles, so the trail fills the pool to 151 at most and leaves
    // room below its limit of 160 for bursts.
    if (!(flight.x > -60 && flight.x < sim.width + 60) || sim.bellState.goldSparkles.size() > 149)
        return;
    const double rate = sim.reduceMotion ? 10 : 34;
    const double dir = flight.direction;
    // Rate times dt is the chance of a sparkle in this step: at 60 steps a second about 0.57, or
    // 0.17 with reduced motion.
    if (sim.effect->random(0, 1) < rate * dt) {
        GoldSparkle sparkle;
        sparkle.x = flight.x + sim.effect->random(0.2, 0.9) * SantaLayout::noseReach * dir;
        sparkle.y = flight.y + flight.bob - sim.effect->random(0, 8);
        sparkle.vx = -dir * sim.effect->random(10, 40);
        sparkle.vy = sim.effect->random(10, 40);
        sparkle.life = sim.effect->random(0.9, 1.6);
        sparkle.size = sim.effect->random(3, 7);
        sparkle.phase = sim.effect->random(0, 6.3);
        addGoldSparkle(sim, sparkle);
    }
    if (sim.effect->random(0, 1) < 0.5 * rate * dt) {
        GoldSparkle glitter;
        glitter.x = flight.x - sim.effect->random(0.45, 0.85) * SantaLayout::teamLength * dir;
        glitter.y = flight.y + flight.bob - sim.effect->random(0, 14);
        glitter.vx = -20 * dir;
        glitter.vy = 30;
        glitter.life = sim.effect->random(0.6, 1.1);
        glitter.size = sim.effect->random(2, 5);
        glitter.phase = sim.effect->random(0, 6.3);
        addGoldSparkle(sim, glitter);
    }
}

} // namespace kelvara
