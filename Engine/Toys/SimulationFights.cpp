/*
 * Starts, runs and ends a duel between two snowmen and moves the balls that are in the air. While
 * no duel is on, stepFight counts down to the next check and may pair two snowmen; while one is
 * on, it makes them throw in turn until the time is up. stepFightBalls works from the ball list
 * alone, so a ball already thrown still lands after its duel has ended.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

// Snowball fights between two snowmen standing near each other on the same snow, and the small balls of
// those fights (and of the fox's flicks), which fly on a fixed arc and never collide.

namespace kelvara {

namespace {

constexpr std::size_t maxFightBalls = 8;
constexpr double fightBallGravity = 900;
constexpr double fightFlight = 0.55;
constexpr double fightDizziness = 1.8;

} // namespace

bool canFight(const Simulation& sim, const Snowman& snowman)
{
    // Written as a negated test so that an age that is not a number also counts as not grown.
    if (!(snowman.age / Snowman::growTime >= 1) || sim.toys.heldSnowmanID == snowman.id)
        return false;
    const bool walking = std::any_of(sim.toys.arrivals.begin(), sim.toys.arrivals.end(),
        [&snowman](const SnowmanArrival& arrival) { return arrival.snowmanID == snowman.id; });
    if (walking)
        return false;
    const Snowball* bottom = findBall(sim, snowman.bottomID);
    return bottom && bottom->state == Snowball::State::resting && !bottom->hidden && bottom->surfaceID;
}

void stepFight(Simulation& sim, double dt)
{
    if (!sim.toys.fight) {
        sim.toys.nextFightCheck -= dt;
        if (sim.toys.nextFightCheck > 0)
            return;
        // Drawn before the tests below, so a refused check costs a full new wait as well.
        sim.toys.nextFightCheck = sim.effect->random(15, 30);
        if (sim.snowPlayMelts || sim.toys.snowmen.size() < 2)
            return;
        if (!(sim.effect->random(0, 1) < 0.35))
            return;
        // The first pair in list order that fits is taken, not the closest one.
        for (std::size_t i = 0; i < sim.toys.snowmen.size(); ++i) {
            for (std::size_t j = i + 1; j < sim.toys.snowmen.size(); ++j) {
                Snowman& first = sim.toys.snowmen[i];
                Snowman& second = sim.toys.snowmen[j];
                if (!canFight(sim, first) || !canFight(sim, second))
                    continue;
                // canFight has just found both bottom balls, so neither lookup can be null here.
                const Snowball& a = *findBall(sim, first.bottomID);
                const Snowball& b = *findBall(sim, second.bottomID);
                const double d = std::fabs(a.x - b.x);
                // With radii 30 and 25 the bottom balls must be more than 75 and less than 280
                // apart.
                if (a.surfaceID != b.surfaceID || !(d < 280) || !(d > a.radius + b.radius + 20))
                    continue;
                first.facing = b.x > a.x ? 1 : -1;
                second.facing = -first.facing;
                SnowballFight started;
                started.a = first.id;
                started.b = second.id;
                started.timeLeft = sim.effect->random(4, 6);
                started.nextThrow = 0.4;
                started.aThrows = sim.effect->random(0, 1) < 0.5;
                sim.toys.fight = started;
                return;
            }
        }
        return;
    }

    SnowballFight& f = *sim.toys.fight;
    const Snowman* a = findSnowman(sim, f.a);
    const Snowman* b = a ? findSnowman(sim, f.b) : nullptr;
    // A snowman that is gone, picked up or no longer resting ends the duel at once, and neither
    // becomes dizzy.
    if (!a || !b || !canFight(sim, *a) || !canFight(sim, *b) || sim.snowPlayMelts) {
        sim.toys.fight.reset();
        return;
    }
    double n = f.nextThrow - dt;
    const double left = f.timeLeft - dt;
    if (n <= 0 && left > 0) {
        const Snowman& thrower = f.aThrows ? *a : *b;
        const Snowman& target = f.aThrows ? *b : *a;
        const Snowball* m = findBall(sim, thrower.middleID);
        const Snowball* t = findBall(sim, target.middleID);
        if (m && t && sim.toys.fightBalls.size() < maxFightBalls) {
            // Aimed so that, under the balls' gravity, it meets the target's middle ball after the flight.
            const double drop = 0.5 * fightBallGravity * fightFlight * fightFlight;
            FightBall ball;
            ball.x = m->x + 0.9 * thrower.facing * m->radius;
            ball.y = m->y - 0.3 * m->radius;
            ball.vx = (t->x - ball.x) / fightFlight;
            // For a target at the ball's own height, drop is 136.125, so vy is -247.5 and gravity
            // brings the ball back after 0.55 s.
            ball.vy = (t->y - ball.y - drop) / fightFlight;
            ball.targetID = target.id;
            ball.flight = fightFlight;
            sim.toys.fightBalls.push_back(ball);
        }
        // The turn passes even when a full list or a missing ball prevented the throw.
        f.aThrows = !f.aThrows;
        n = sim.effect->random(0.5, 0.9);
    }
    if (left > 0) {
        f.timeLeft = left;
        f.nextThrow = n;
        return;
    }
    for (Snowman& snowman : sim.toys.snowmen) {
        if (snowman.id == f.a || snowman.id == f.b)
            snowman.dizzyFor = fightDizziness;
    }
    sim.toys.fight.reset();
}

void stepFightBalls(Simulation& sim, double dt)
{
    std::size_t i = 0;
    while (i < sim.toys.fightBalls.size()) {
        FightBall& ball = sim.toys.fightBalls[i];
        ball.age += dt;
        ball.vy += fightBallGravity * dt;
        ball.x += ball.vx * dt;
        ball.y += ball.vy * dt;
        // Age alone decides the landing; where the ball is does not matter.
        if (ball.age < ball.flight) {
            ++i;
            continue;
        }
        const FightBall landed = ball;
        sim.effect->burst(6, sim.layers, landed.x, landed.y, landed.vx > 0 ? 1.0 : -1.0, -0.5);
        if (landed.fromFox)
            visitorFlickLanded(sim, landed);
        else
            hopSnowman(sim, landed.targetID);
        // i stays put, because erasing moves the next ball into this slot.
        sim.toys.fightBalls.erase(sim.toys.fightBalls.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace kelvara
