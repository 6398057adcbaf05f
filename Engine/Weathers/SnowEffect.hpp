#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/World/Effect.hpp"

#include <array>
#include <cstdint>

namespace kelvara {

// The snow: spawning, moving, landing and pile upkeep, reproducible from its seed. Every draw comes from
// the one generator in a fixed order, so the whole snow of a world follows from the seed.
class SnowEffect final : public Effect {
public:
    static constexpr std::uint64_t defaultSeed = 0x5EED5A0F;
    static constexpr std::array<double, depthCount> baseRates { 34, 78, 2.2 };
    static constexpr std::array<double, depthCount> heavyRates { 2.5, 2.5, 2.0 };
    static constexpr std::array<double, depthCount> blizzardRates { 3.2, 3.2, 2.5 };
    static constexpr std::array<double, depthCount> spawnAbove { 4, 6, 30 };
    static constexpr double defaultLandingShare = 0.5;
    static constexpr double heavyLandingShare = 0.6;
    static constexpr double heavySizeFactor = 1.2;

    explicit SnowEffect(std::uint64_t seed = defaultSeed)
        : rng(seed)
    {
    }

    double landingShare = defaultLandingShare; // chance that a middle sky flake lands
    bool heavy = false;
    SplitMix64 rng;
    std::array<double, 3> accumulators { 0, 0, 0 }; // fractions of a flake not yet spawned, per layer

    static constexpr double glintChance = 0.0015; // per step, for a middle flake without a glint
    static constexpr double glintSeconds = 0.25;
    static constexpr double relaxSlope = 1.6;

    // A flake of that layer at (x, y); takes 6 draws, 7 for the middle layer.
    Particle makeParticle(Depth depth, double x, double y);
    // Snow falling off a pile's end at column, direction −1 (left) or +1 (right).
    void shedEnd(Pile& pile, int column, ParticleLayers& layers, double direction);
    // Strong wind blowing powder off a peak of the pile.
    void liftPowder(Pile& pile, ParticleLayers& layers, double wind, double dt);

    void spawnFromSky(const EffectContext& context, ParticleLayers& layers, double dt) override;
    void stepLayer(
        std::span<Particle> particles, Depth depth, const EffectContext& context, double dt) override;
    void landOnPile(const Particle& particle, Pile& pile, int column, const EffectContext& context) override;
    void tendPiles(std::span<const std::shared_ptr<Pile>> piles, const EffectContext& context,
        ParticleLayers& layers, double dt) override;
    void releaseFromPile(
        Pile& pile, bool all, ParticleLayers& layers, double share, double vx, double vy) override;
    void spill(ParticleLayers& layers, double amount, double x, double y, double vx, double vy) override;
    void spray(ParticleLayers& layers, double amount, double x, double y, double direction) override;
    void drift(ParticleLayers& layers, double amount, double x, double y, double direction) override;
    void burst(int count, ParticleLayers& layers, double x, double y, double pushX, double pushY) override;
    double random(double a, double b) override { return rng.uniform(a, b); }

private:
    // A loose middle flake at (x, y), made by makeParticle and then thrown: it keeps its swing and fall
    // speed and takes the radius and velocity, alpha 1, and lands.
    Particle showerFlake(double x, double y, double radius, double vx, double vy);
};

} // namespace kelvara
