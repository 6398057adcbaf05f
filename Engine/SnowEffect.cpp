/*
 * Makes new snow particles with random looks. makeParticle takes the row for the particle's depth
 * from a table of ranges, draws each property from the shared rng and hands them to
 * Particle::make. The heavy flag alters only the middle layer: its size and its chance to land.
 */
#include "Engine/SnowEffect.hpp"

#include <numbers>

namespace kelvara {

namespace {

struct Range {
    double lo;
    double hi;
};

// Per layer: radius, alpha, fall speed (added to 38 + 16 × radius for the middle layer), swing amplitude
// and swing frequency.
struct FlakeLook {
    Range radius, alpha, fall, swingAmp, swingFreq;
};

// The rows are read by depthIndex, so their order must follow it. The fall range of the middle row
// is an offset around a speed that grows with radius, which is why it may be negative.
constexpr std::array<FlakeLook, 3> looks { {
    { { 0.5, 1.1 }, { 0.35, 0.6 }, { 24, 40 }, { 3, 8 }, { 0.15, 0.35 } },
    { { 1.1, 2.6 }, { 0.82, 1.0 }, { -6, 6 }, { 6, 22 }, { 0.2, 0.55 } },
    { { 6, 13 }, { 0.14, 0.28 }, { 120, 180 }, { 10, 30 }, { 0.15, 0.3 } },
} };

} // namespace

Particle SnowEffect::makeParticle(Depth depth, double x, double y)
{
    const bool middle = depth == Depth::middle;
    const FlakeLook& look = looks[static_cast<std::size_t>(depthIndex(depth))];
    // Each property takes its own draw from rng, so reordering these lines changes which flakes a
    // given generator state yields.
    const double phase = 2 * std::numbers::pi * rng.unit();
    const double radius
        = rng.uniform(look.radius.lo, look.radius.hi) * (middle && heavy ? heavySizeFactor : 1.0);
    const double alpha = rng.uniform(look.alpha.lo, look.alpha.hi);
    // Uses the radius after the heavy factor, so enlarged flakes also fall faster. A middle flake
    // of radius 2 gets 38 + 32 = 70, then -6 to 6 on top.
    const double fallBase = middle ? 38 + 16 * radius : 0.0;
    const double fallSpeed = fallBase + rng.uniform(look.fall.lo, look.fall.hi);
    const double swingAmp = rng.uniform(look.swingAmp.lo, look.swingAmp.hi);
    const double swingFreq = rng.uniform(look.swingFreq.lo, look.swingFreq.hi);
    Particle p = Particle::make(x, y, radius, alpha, fallSpeed, swingAmp, swingFreq, phase);
    if (middle)
        p.lands = (heavy ? heavyLandingShare : landingShare) > rng.unit();
    return p;
}

// Not built yet: the snow's behaviour comes with the snow effect itself.
void SnowEffect::spawnFromSky(const EffectContext&, ParticleLayers&, double)
{
}

void SnowEffect::stepLayer(std::span<Particle>, Depth, const EffectContext&, double)
{
}

void SnowEffect::landOnPile(const Particle&, Pile&, int, const EffectContext&)
{
}

void SnowEffect::tendPiles(
    std::span<const std::shared_ptr<Pile>>, const EffectContext&, ParticleLayers&, double)
{
}

void SnowEffect::releaseFromPile(Pile&, bool, ParticleLayers&, double, double, double)
{
}

void SnowEffect::spill(ParticleLayers&, double, double, double, double, double)
{
}

void SnowEffect::spray(ParticleLayers&, double, double, double, double)
{
}

void SnowEffect::drift(ParticleLayers&, double, double, double, double)
{
}

void SnowEffect::burst(int, ParticleLayers&, double, double, double, double)
{
}

} // namespace kelvara
