/*
 * Builds particles and keeps them in three stores, one per depth, under a shared cap. A particle's
 * swing is prepared as sines and cosines when it is made. Adding tests the shared cap first and
 * the store's own capacity last.
 */
#include "Engine/World/Particles.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace kelvara {

std::optional<Depth> depthFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<Depth>(raw);
}

Particle Particle::make(double x, double y, double radius, double alpha, double fallSpeed, double swingAmp,
    double swingFreq, double swingPhase)
{
    Particle p;
    p.x = x;
    p.y = y;
    p.prevY = y;
    p.vx = 0;
    p.vy = fallSpeed;
    p.radius = radius;
    p.alpha = alpha;
    p.fallSpeed = fallSpeed;
    p.swingAmp = swingAmp;
    p.swingFreq = swingFreq;
    p.swingCos = std::cos(swingPhase);
    p.swingSin = std::sin(swingPhase);
    // The angle swung in 1/60 s: a frequency of 0.5 gives 3 degrees.
    const double step = 2 * std::numbers::pi * swingFreq / 60;
    p.swingStepCos = std::cos(step);
    p.swingStepSin = std::sin(step);
    return p;
}

ParticleStore::ParticleStore(int capacity_)
    : capacity(std::max(capacity_, 0))
{
    particles.reserve(static_cast<std::size_t>(capacity));
}

void ParticleStore::remove(int index)
{
    assert(index >= 0 && index < count() && "particle index out of range");
    // The last particle takes the gap, so a loop that removes must look at the same index again.
    particles[static_cast<std::size_t>(index)] = particles.back();
    particles.pop_back();
}

ParticleLayers::ParticleLayers(int cap_, int storage)
    : cap(cap_)
{
    for (auto& store : stores)
        store = ParticleStore(storage);
}

int ParticleLayers::count() const
{
    return stores[0].count() + stores[1].count() + stores[2].count();
}

int ParticleLayers::capacity() const
{
    return stores[0].capacity + stores[1].capacity + stores[2].capacity;
}

bool ParticleLayers::add(const Particle& particle, Depth depth, bool force)
{
    ParticleStore& target = store(depth);
    if (!force) {
        const int total = count();
        if (total >= cap)
            return false;
        // The last tenth of the cap is kept for layers below their share. With a cap of 1000, from
        // 900 on a layer with a share of 0.3 may grow only while it holds fewer than 300.
        const int reserveLine = cap - cap / 10;
        if (total >= reserveLine
            && static_cast<double>(target.count()) >= static_cast<double>(cap) * share(depth))
            return false;
    }
    // This limit holds even for forced particles, which may exceed the cap but not the store's
    // capacity.
    if (target.count() >= target.capacity)
        return false;
    target.particles.push_back(particle);
    return true;
}

void ParticleLayers::removeAll()
{
    for (auto& store : stores)
        store.particles.clear();
}

} // namespace kelvara
