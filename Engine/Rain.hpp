#pragma once

#include "Engine/SplitMix64.hpp"

namespace kelvara {

class Simulation;

// Rain and lightning. Declared with what the world steps; it stays idle until the rain is built.
class Rain {
public:
    static constexpr std::uint64_t seed = 0x5A1F0016;

    bool isOn = false;
    double rateScale = 1;
    SplitMix64 rng { seed };

    bool isIdle() const { return true; }
    void step(Simulation&, double, double) { }
};

} // namespace kelvara
