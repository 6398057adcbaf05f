#pragma once

#include "Engine/Core/EnumTable.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/World/FramePacing.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kelvara {

// The three depth layers of falling items, far to close. The raw value indexes every per-layer table.
enum class Depth : int { far = 0, middle = 1, close = 2 };

inline constexpr std::array allDepths { Depth::far, Depth::middle, Depth::close };
inline constexpr std::size_t depthCount = enumCount<Depth::close>;
static_assert(allDepths.size() == depthCount && inEnumOrder(allDepths));

inline constexpr int depthIndex(Depth depth)
{
    return static_cast<int>(depth);
}
std::optional<Depth> depthFromRaw(int raw);

// How strongly each layer follows the wind and the eddies.
inline constexpr std::array depthWindScale { 0.55, 1.0, 1.5 };
static_assert(depthWindScale.size() == depthCount);
inline double windScale(Depth depth)
{
    return depthWindScale[static_cast<std::size_t>(depthIndex(depth))];
}

// One snow particle. Points, seconds, points per second; y grows downward.
struct Particle {
    double x = 0;
    double y = 0;
    double prevY = 0; // y before the latest move
    double vx = 0;
    double vy = 0; // positive downward
    double radius = 0;
    double alpha = 0;
    double fallSpeed = 0; // at world speed 1
    double swingAmp = 0; // as a velocity
    double swingFreq = 0; // Hz
    double swingCos = 1; // the swing phasor (a unit vector)
    double swingSin = 0;
    double swingStepCos = 1; // rotation applied per 1/60-s step
    double swingStepSin = 0;
    double glint = 0; // seconds left; 0 means none
    bool lands = false;
    bool thrown = false;
    bool fromSky = false;
    double fade = 0; // opacity lost per second; 0 means not fading

    static Particle make(double x, double y, double radius, double alpha, double fallSpeed, double swingAmp,
        double swingFreq, double swingPhase);

    // Where the renderer draws this particle t seconds ahead of its simulated place.
    Vec2 positionAhead(double t) const { return FramePacing::positionAhead(x, y, vx, vy, t); }
};

// One layer's particles: storage reserved once for `capacity`, never grown past it.
struct ParticleStore {
    std::vector<Particle> particles;
    int capacity = 0;

    ParticleStore() = default;
    explicit ParticleStore(int capacity);

    int count() const { return static_cast<int>(particles.size()); }
    // Swap-with-last: order carries no meaning.
    void remove(int index);
};

// The three layers of one world and their common cap on live particles.
struct ParticleLayers {
    static constexpr std::array shares { 0.47, 0.49, 0.04 };
    static_assert(shares.size() == depthCount);

    std::array<ParticleStore, depthCount> stores;
    int cap = 0;

    ParticleLayers() = default;
    ParticleLayers(int cap, int storage);

    const ParticleStore& operator[](Depth depth) const { return stores[index(depth)]; }
    ParticleStore& store(Depth depth) { return stores[index(depth)]; }

    int count() const;
    int capacity() const;

    // Appends when the admission rule lets the particle in. Unforced adds respect the cap, and in its last
    // tenth each layer is held to its share, so a busy layer cannot starve the others.
    bool add(const Particle& particle, Depth depth, bool force);
    void removeAll();

    static double share(Depth depth) { return shares[index(depth)]; }

private:
    static std::size_t index(Depth depth) { return static_cast<std::size_t>(depthIndex(depth)); }
};

} // namespace kelvara
