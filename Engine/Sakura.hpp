#pragma once

#include "Engine/SplitMix64.hpp"

namespace kelvara {

class Pile;
class Simulation;

// Sakura petals. Declared with what the world steps and the window sync calls; the petals themselves come
// with the sakura, so for now nothing falls or rests.
class Sakura {
public:
    static constexpr std::uint64_t seed = 0x5AC00017;

    bool isFalling = false; // the switch
    double rateScale = 1;
    SplitMix64 rng { seed };

    bool hasFalling() const { return false; }
    bool hasResting() const { return false; }

    void step(Simulation&, double, double) { }
    void dropResting(Pile&) { }
    void followPiles(Simulation&) { }
    void flingResting(Pile&, double, double, double) { }
};

} // namespace kelvara
