#pragma once

#include "Engine/SplitMix64.hpp"

namespace kelvara {

// The aurora. Declared with its starting state and what the world steps; it does not move until built.
class Aurora {
public:
    static constexpr std::uint64_t seed = 0xA02022;

    bool isOn = false;
    double brightness = 0.8;
    bool reduceMotion = false;
    bool nightSky = true;
    double level = 0;
    double surge = 0;
    double time = 0;
    double rayClock = 0;
    double nextSurgeAt = 18; // s
    SplitMix64 rng { seed };

    void step(double) { }
};

} // namespace kelvara
