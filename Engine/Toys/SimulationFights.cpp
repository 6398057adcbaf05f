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

bool Simulation::canFight(const Snowman& snowman) const
{
    if (!(snowman.age / Snowman::growTime >= 1) || heldSnowmanID == snowman.id)
        return false;
    const bool walking = std::any_of(arrivals.begin(), arrivals.end(),
        [&snowman](const SnowmanArrival& arrival) { return arrival.snowmanID == snowman.id; });
    if (walking)
        return false;
    const Snowball* bottom = findBall(snowman.bottomID);
    return bottom && bottom->state == Snowball::State::resting && !bottom->hidden && bottom->surfaceID;
}

void Simulation::stepFight(double dt)
{
    if (!fight) {
        nextFightCheck -= dt;
        if (nextFightCheck > 0)
            return;
        nextFightCheck = effect->random(15, 30);
        if (snowPlayMelts || snowmen.size() < 2)
            return;
        if (!(effect->random(0, 1) < 0.35))
            return;
        for (std::size_t i = 0; i < snowmen.size(); ++i) {
            for (std::size_t j = i + 1; j < snowmen.size(); ++j) {
                Snowman& first = snowmen[i];
                Snowman& second = snowmen[j];
                if (!canFight(first) || !canFight(second))
                    continue;
                const Snowball& a = *findBall(first.bottomID);
                const Snowball& b = *findBall(second.bottomID);
                const double d = std::fabs(a.x - b.x);
                if (a.surfaceID != b.surfaceID || !(d < 280) || !(d > a.radius + b.radius + 20))
                    continue;
                first.facing = b.x > a.x ? 1 : -1;
                second.facing = -first.facing;
                SnowballFight started;
                started.a = first.id;
                started.b = second.id;
                started.timeLeft = effect->random(4, 6);
                started.nextThrow = 0.4;
                started.aThrows = effect->random(0, 1) < 0.5;
                fight = started;
                return;
            }
        }
        return;
    }

    SnowballFight& f = *fight;
    const Snowman* a = findSnowman(f.a);
    const Snowman* b = a ? findSnowman(f.b) : nullptr;
    if (!a || !b || !canFight(*a) || !canFight(*b) || snowPlayMelts) {
        fight.reset();
        return;
    }
    double n = f.nextThrow - dt;
    const double left = f.timeLeft - dt;
    if (n <= 0 && left > 0) {
        const Snowman& thrower = f.aThrows ? *a : *b;
        const Snowman& target = f.aThrows ? *b : *a;
        const Snowball* m = findBall(thrower.middleID);
        const Snowball* t = findBall(target.middleID);
        if (m && t && fightBalls.size() < maxFightBalls) {
            // Aimed so that, under the balls' gravity, it meets the target's middle ball after the flight.
            const double drop = 0.5 * fightBallGravity * fightFlight * fightFlight;
            FightBall ball;
            ball.x = m->x + 0.9 * thrower.facing * m->radius;
            ball.y = m->y - 0.3 * m->radius;
            ball.vx = (t->x - ball.x) / fightFlight;
            ball.vy = (t->y - ball.y - drop) / fightFlight;
            ball.targetID = target.id;
            ball.flight = fightFlight;
            fightBalls.push_back(ball);
        }
        f.aThrows = !f.aThrows;
        n = effect->random(0.5, 0.9);
    }
    if (left > 0) {
        f.timeLeft = left;
        f.nextThrow = n;
        return;
    }
    for (Snowman& snowman : snowmen) {
        if (snowman.id == f.a || snowman.id == f.b)
            snowman.dizzyFor = fightDizziness;
    }
    fight.reset();
}

void Simulation::stepFightBalls(double dt)
{
    std::size_t i = 0;
    while (i < fightBalls.size()) {
        FightBall& ball = fightBalls[i];
        ball.age += dt;
        ball.vy += fightBallGravity * dt;
        ball.x += ball.vx * dt;
        ball.y += ball.vy * dt;
        if (ball.age < ball.flight) {
            ++i;
            continue;
        }
        const FightBall landed = ball;
        effect->burst(6, layers, landed.x, landed.y, landed.vx > 0 ? 1.0 : -1.0, -0.5);
        if (landed.fromFox)
            visitorFlickLanded(landed);
        else
            hopSnowman(landed.targetID);
        fightBalls.erase(fightBalls.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace kelvara
