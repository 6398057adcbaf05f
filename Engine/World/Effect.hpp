#pragma once

#include "Engine/World/Particles.hpp"

#include <algorithm>
#include <memory>
#include <span>

namespace kelvara {

class Pile;

// Built by the world before each step and passed by value to the effect.
struct EffectContext {
    double time = 0; // world seconds
    double wind = 0; // pt/s, positive to the right
    double width = 0;
    double height = 0;
    double topInset = 0;
    double amount = 0;
    double spawnScale = 1; // already scaled by the screen width
    double maxPileHeight = 18;
    double speed = 1;
    bool heavySnow = false; // also set during a blizzard
    bool blizzard = false;
    double surge = 0; // 0...1
    double eddies = 1; // 0.5 with reduced motion

    // The default height limit of a pile whose top edge lies at edgeY.
    double pileLimit(double edgeY) const { return std::min(edgeY - topInset, maxPileHeight); }
};

// The behaviour of the falling snow. The world calls it at fixed points of its step; the window sync, the
// pointer and the toys call its showers; everything that needs the world's shared randomness calls random.
class Effect {
public:
    virtual ~Effect() = default;

    virtual void spawnFromSky(const EffectContext& context, ParticleLayers& layers, double dt) = 0;
    virtual void stepLayer(
        std::span<Particle> particles, Depth depth, const EffectContext& context, double dt)
        = 0;
    virtual void landOnPile(const Particle& particle, Pile& pile, int column, const EffectContext& context)
        = 0;
    virtual void tendPiles(std::span<const std::shared_ptr<Pile>> piles, const EffectContext& context,
        ParticleLayers& layers, double dt)
        = 0;
    // A share of a pile's snow becomes falling snow (a window moved, shook or closed).
    virtual void releaseFromPile(
        Pile& pile, bool all, ParticleLayers& layers, double share, double vx, double vy)
        = 0;
    virtual void spill(ParticleLayers& layers, double amount, double x, double y, double vx, double vy) = 0;
    virtual void spray(ParticleLayers& layers, double amount, double x, double y, double direction) = 0;
    virtual void drift(ParticleLayers& layers, double amount, double x, double y, double direction) = 0;
    virtual void burst(int count, ParticleLayers& layers, double x, double y, double pushX, double pushY) = 0;
    // a + u × (b − a) from the effect's generator.
    virtual double random(double a, double b) = 0;
};

} // namespace kelvara
