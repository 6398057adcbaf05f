#pragma once

#include "Engine/World/Simulation.hpp"

#include <memory>
#include <vector>

namespace kelvara::testing {

// An effect that moves particles straight by their velocity and records what the world asks of it, so
// the world's own rules can be checked without the snow's behaviour.
class ScriptedEffect final : public Effect {
public:
    int spawns = 0;
    int landings = 0;
    int tends = 0;
    int drifts = 0;
    double lastLandingX = 0;
    std::vector<double> releasedShares; // one per releaseFromPile
    std::vector<std::uint32_t> releasedPiles;
    double randomValue = 1.0;
    int bursts = 0;
    int burstFlakes = 0;
    double spilled = 0; // snow height thrown up by spill
    double sprayed = 0;

    void spawnFromSky(const EffectContext&, ParticleLayers&, double) override { ++spawns; }
    void stepLayer(std::span<Particle> particles, Depth, const EffectContext&, double dt) override
    {
        for (Particle& p : particles) {
            if (p.fade > 0)
                p.alpha -= dt * p.fade;
            p.prevY = p.y;
            p.x += dt * p.vx;
            p.y += dt * p.vy;
        }
    }
    void landOnPile(const Particle& particle, Pile&, int, const EffectContext&) override
    {
        ++landings;
        lastLandingX = particle.x;
    }
    void tendPiles(
        std::span<const std::shared_ptr<Pile>>, const EffectContext&, ParticleLayers&, double) override
    {
        ++tends;
    }
    void releaseFromPile(Pile& pile, bool, ParticleLayers&, double share, double, double) override
    {
        releasedShares.push_back(share);
        releasedPiles.push_back(pile.windowID);
    }
    void spill(ParticleLayers&, double amount, double, double, double, double) override { spilled += amount; }
    void spray(ParticleLayers&, double amount, double, double, double) override { sprayed += amount; }
    void drift(ParticleLayers&, double, double, double, double) override { ++drifts; }
    void burst(int count, ParticleLayers&, double, double, double, double) override
    {
        ++bursts;
        burstFlakes += count;
    }
    double random(double a, double b) override { return a + 0.5 * (b - a) * randomValue; }
};

// A world of 1470 × 956 with topInset 25, as the application makes one.
inline std::unique_ptr<Simulation> makeWorld(
    std::shared_ptr<Effect> effect = nullptr, std::shared_ptr<SnowStore> store = nullptr)
{
    return std::make_unique<Simulation>(1500, 3000, std::move(effect), std::move(store), 1470, 956, 25);
}

// A window pile laid out for rect, made visible over its whole top edge with its hit box.
inline std::shared_ptr<Pile> addVisiblePile(Simulation& world, const WindowRect& rect)
{
    auto pile = std::make_shared<Pile>(rect.id, std::make_shared<PileSnow>());
    pile->relayout(rect, false, world.cornerInset, world.cornerRadius);
    pile->spans.push_back({ pile->originX, pile->maxX() });
    world.piles[rect.id] = pile;
    world.hitBoxes.push_back(
        { pile->originX, pile->maxX(), pile->edgeY, static_cast<int>(world.visiblePiles.size()) });
    world.visiblePiles.push_back(pile);
    return pile;
}

// Makes the ground visible over [0, width) as the window sync would with no window at the bottom.
inline void showGround(Simulation& world)
{
    world.ground->spans.assign(1, Span { 0, world.width });
    world.hitBoxes.push_back({ 0, world.width, world.height, static_cast<int>(world.visiblePiles.size()) });
    world.visiblePiles.push_back(world.ground);
}

inline Particle fallingFlake(double x, double y, double vy)
{
    Particle p = Particle::make(x, y, 2, 1, vy, 0, 0.3, 0);
    p.lands = true;
    return p;
}

} // namespace kelvara::testing
