#pragma once

#include "Engine/SplitMix64.hpp"

namespace kelvara {

class Simulation;

// Fireflies. Declared with what the world steps; none fly until the fireflies are built.
class Fireflies {
public:
    static constexpr std::uint64_t seed = 0xF1EF0019;

    bool isOn = false;
    double rateScale = 1;
    SplitMix64 rng { seed };

    bool hasFlies() const { return false; }
    void step(Simulation&, double) { }
};

} // namespace kelvara
