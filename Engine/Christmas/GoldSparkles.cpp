/*
 * Keeps the world's shared pool of short-lived sparkles, a list held in the bell state. A burst
 * builds its sparkles and adds them one at a time through the same capped add, and the step moves,
 * ages and removes them. Order in the list carries no meaning, because removal fills a gap with
 * the last entry.
 */
#include "Engine/Christmas/GoldSparkles.hpp"

#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace kelvara {

double GoldSparkle::brightness() const
{
    if (!(life > 0))
        return 0;
    // The sine factor stays within 0.3 to 1, so the twinkle alone cannot make a sparkle dark.
    const double rise = std::min(8 * age / life, 1.0);
    const double fade = std::min(3 * (1 - age / life), 1.0);
    return std::max(0.0, rise * fade * (0.65 + 0.35 * std::sin(18 * age + phase)));
}

void burstGoldSparkles(Simulation& sim, int count, double x, double y, double burstSpeed)
{
    assert(sim.effect && "the world needs an effect");
    if (!sim.effect || count <= 0)
        return;
    for (int k = 0; k < count; ++k) {
        const double jitter = sim.effect->random(-0.2, 0.2);
        const double factor = sim.effect->random(0.4, 1);
        GoldSparkle sparkle;
        sparkle.life = sim.effect->random(0.5, 1);
        sparkle.size = sim.effect->random(4, 9);
        sparkle.phase = sim.effect->random(0, 6.3);
        // Directions are spread evenly, then shaken by up to 0.2 rad: with a count of 8 they lie
        // about 0.785 rad apart.
        const double angle = 2 * std::numbers::pi * k / count + jitter;
        sparkle.x = x;
        sparkle.y = y;
        sparkle.vx = std::cos(angle) * burstSpeed * factor;
        sparkle.vy = std::sin(angle) * burstSpeed * factor - 60;
        addGoldSparkle(sim, sparkle);
    }
}

void addGoldSparkle(Simulation& sim, const GoldSparkle& sparkle)
{
    // The pool is reserved for one more than its limit, so this never allocates.
    if (sim.bellState.goldSparkles.size() >= GoldSparkle::poolLimit)
        sim.bellState.goldSparkles.erase(sim.bellState.goldSparkles.begin());
    sim.bellState.goldSparkles.push_back(sparkle);
}

void stepGoldSparkles(Simulation& sim, double dt)
{
    const double damping = std::exp(-2.5 * dt);
    for (std::size_t i = 0; i < sim.bellState.goldSparkles.size();) {
        GoldSparkle& sparkle = sim.bellState.goldSparkles[i];
        if (sparkle.age + dt >= sparkle.life) {
            // The last sparkle moves into the gap and i stays put, so the moved one is stepped
            // next instead of being skipped.
            sparkle = sim.bellState.goldSparkles.back();
            sim.bellState.goldSparkles.pop_back();
            continue;
        }
        sparkle.vx *= damping;
        sparkle.vy = sparkle.vy * damping + 90 * dt;
        sparkle.x += sparkle.vx * dt;
        sparkle.y += sparkle.vy * dt;
        sparkle.age += dt;
        ++i;
    }
}

} // namespace kelvara
