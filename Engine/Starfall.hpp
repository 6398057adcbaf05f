#pragma once

#include "Engine/SplitMix64.hpp"

namespace kelvara {

class Simulation;

// Meteors and the twinkling star field. Declared with what the world steps; idle until built.
class Starfall {
public:
    static constexpr std::uint64_t seed = 0x5747F011;

    bool isOn = false;
    double rateScale = 1;
    double densityScale = 1;
    SplitMix64 rng { seed };

    bool isIdle() const { return true; }
    void step(Simulation&, double) { }
};

} // namespace kelvara
