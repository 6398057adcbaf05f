/*
 * Turns snow shaken, spilled or blown loose into thrown flakes. Each public method settles on a
 * number of flakes, draws their place and velocity, has showerFlake build them and hands them to
 * addShower. releaseFromPile also lowers the pile's columns; spill, spray, drift and burst touch
 * no pile. y points down, so a negative vertical speed throws a flake up.
 */
#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Pile.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

namespace {

// Showers bypass the cap: they go straight into the middle store while it has room, else they are lost.
void addShower(ParticleLayers& layers, const Particle& p)
{
    ParticleStore& store = layers.store(Depth::middle);
    // A full store costs only the flake: its draws are already made, so the random sequence does
    // not depend on free room.
    if (store.count() < store.capacity)
        store.particles.push_back(p);
}

// How many whole flakes an amount gives at one flake per `per`, at most `most`; 0 for bad amounts.
int wholeFlakes(double amount, double per, int most)
{
    // With 2.5 per flake and at most 3, an amount of 6 gives 2 and 100 gives 3. The negated test
    // catches NaN, and the cap comes before the conversion to int.
    const double n = amount / per;
    if (!(n >= 1))
        return 0;
    return static_cast<int>(std::min(n, static_cast<double>(most)));
}

} // namespace

Particle SnowEffect::showerFlake(double x, double y, double radius, double vx, double vy)
{
    // The fall speed still follows the radius drawn here, not the one given, which only replaces
    // the size afterwards.
    Particle p = makeParticle(Depth::middle, x, y);
    p.vx = vx;
    p.vy = vy;
    p.radius = radius;
    p.alpha = 1;
    p.lands = true;
    p.thrown = true;
    return p;
}

void SnowEffect::releaseFromPile(
    Pile& pile, bool all, ParticleLayers& layers, double share, double vx, double vy)
{
    const int count = pile.columnCount();
    if (!(share > 0) || count == 0)
        return;
    // More than all of the snow cannot fall.
    share = std::min(share, 1.0);
    if (all || share >= 0.5)
        pile.settled.clear();
    auto& h = pile.heights();
    // Works on pairs of columns; the flakes start anywhere across the pair's 8 points.
    for (int c = 0; c < count; c += 2) {
        const double centre = pile.columnX(c);
        if (!pile.isInSpans(centre))
            continue;
        const auto first = static_cast<std::size_t>(c);
        const bool hasPair = c + 1 < count;
        const double s = (h[first] + (hasPair ? h[first + 1] : 0.0)) * share;
        // A pair that would give less than 0.4 is skipped and keeps its snow. Heights of 6 and 4
        // at share 0.5 give s = 5, so two flakes fall and the columns drop to 3 and 2.
        if (!(s >= 0.4))
            continue;
        const int k = static_cast<int>(std::min(std::ceil(s / 3), 3.0));
        const double base = pile.baseY(centre);
        for (int n = 0; n < k; ++n) {
            double fx = 0;
            double fy = 0;
            if (all) {
                fx = rng.uniform(-30, 30);
                fy = rng.uniform(0, 60);
            } else {
                const double xFactor = rng.uniform(0.55, 0.95);
                const double xJitter = rng.uniform(-40, 40);
                const double yFactor = rng.uniform(0.3, 0.7);
                const double kick = rng.uniform(24, 130);
                fx = vx * xFactor + xJitter;
                fy = vy * yFactor - kick;
            }
            const double x = pile.originX + 4 * c + rng.uniform(0, 8);
            const double y = base - 1 - rng.unit() * h[first];
            const double radius = rng.uniform(1.6, 3.0);
            addShower(layers, showerFlake(x, y, radius, fx, fy));
        }
        // Lowered only after the loop, which reads h[first] to place the flakes. The full share
        // goes even when the flakes are capped at three.
        h[first] *= 1 - share;
        if (hasPair)
            h[first + 1] *= 1 - share;
    }
}

void SnowEffect::spill(ParticleLayers& layers, double amount, double x, double y, double vx, double vy)
{
    int n = wholeFlakes(amount, 2.5, 3);
    // A small amount becomes a chance: 1 gives a flake in 40% of the calls.
    if (n == 0)
        n = rng.unit() < amount / 2.5 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const double k = rng.uniform(0.4, 0.8);
        const double px = x + rng.uniform(-2, 2);
        const double py = y - rng.uniform(0, 3);
        const double jx = rng.uniform(-25, 25);
        const double jy = rng.uniform(60, 150);
        const double radius = rng.uniform(1.4, 2.6);
        addShower(layers, showerFlake(px, py, radius, k * vx + jx, k * vy - jy));
    }
}

void SnowEffect::spray(ParticleLayers& layers, double amount, double x, double y, double direction)
{
    if (!(amount > 0.05))
        return;
    int n = wholeFlakes(amount, 2.5, 4);
    if (n == 0)
        n = rng.unit() < amount / 2.5 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        // Only the first flake can be big, and only from amount 4; smaller amounts skip this draw.
        const bool big = i == 0 && amount >= 4 && rng.unit() < 0.5;
        const double px = x + 3 * rng.unit() * direction;
        const double py = y - rng.uniform(0, 2);
        const double speed = rng.uniform(20, 60);
        const double fy = rng.uniform(0, 40);
        const double radius = big ? rng.uniform(3, 4) : rng.uniform(1.3, 2.4);
        addShower(layers, showerFlake(px, py, radius, direction * speed, fy));
    }
}

void SnowEffect::drift(ParticleLayers& layers, double amount, double x, double y, double direction)
{
    if (!(amount > 0.05))
        return;
    int n = wholeFlakes(amount, 5, 2);
    if (n == 0)
        n = rng.unit() < amount / 5 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const double px = x + 3 * rng.unit() * direction;
        const double py = y + rng.unit() * std::min(amount, 4.0);
        const double speed = rng.uniform(4, 16);
        const double fy = rng.uniform(10, 35);
        const double radius = rng.uniform(1.6, 2.6);
        Particle p = showerFlake(px, py, radius, direction * speed, fy);
        p.alpha = rng.uniform(0.72, 0.9);
        addShower(layers, p);
    }
    // A wisp of powder that fades out in the air.
    if (amount < 1.5 && !(rng.unit() < amount / 1.5))
        return;
    const double px = x + 4 * rng.unit() * direction;
    const double py = y + rng.unit() * std::min(amount, 6.0);
    const double speed = rng.uniform(6, 20);
    const double fy = rng.uniform(-12, 10);
    const double radius = rng.uniform(0.6, 1.2);
    Particle wisp = showerFlake(px, py, radius, direction * speed, fy);
    wisp.alpha = rng.uniform(0.35, 0.6);
    const double fadeTime = rng.uniform(0.45, 0.9);
    // stepLayer subtracts fade × dt, so alpha 0.5 with a fade time of 0.5 s gives 1 per second and
    // reaches 0 on time. A fade above 0 also selects its weaker gravity and stronger drag.
    wisp.fade = wisp.alpha / fadeTime;
    wisp.lands = false;
    addShower(layers, wisp);
}

void SnowEffect::burst(int count, ParticleLayers& layers, double x, double y, double pushX, double pushY)
{
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * rng.unit();
        const double speed = rng.uniform(60, 200);
        const double px = x + rng.uniform(-3, 3);
        const double py = y + rng.uniform(-3, 3);
        const double lift = rng.uniform(40, 120);
        const double radius = rng.uniform(1.2, 2.6);
        // The throw goes out in any direction, flattened to 0.7 vertically and raised by lift,
        // with the push added on top.
        const double fx = speed * std::cos(a) + 60 * pushX;
        const double fy = 0.7 * speed * std::sin(a) - lift + 30 * pushY;
        addShower(layers, showerFlake(px, py, radius, fx, fy));
    }
}

} // namespace kelvara
