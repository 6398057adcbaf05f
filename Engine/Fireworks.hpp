#pragma once

#include "Engine/SplitMix64.hpp"
#include "Engine/WindowMask.hpp"

#include <memory>

namespace kelvara {

// Fireworks. Declared with what the world steps; idle until built. It asks the world's mask where a burst
// may start, through a weak reference set at the world's creation.
class Fireworks {
public:
    static constexpr std::uint64_t seed = 0xF12E3011;

    bool isOn = false;
    double rateScale = 1;
    double densityScale = 1;
    SplitMix64 rng { seed };
    std::weak_ptr<const WindowMask> windowMask;

    bool isIdle() const { return true; }
    void step(double, double, double, double, double) { }
};

} // namespace kelvara
