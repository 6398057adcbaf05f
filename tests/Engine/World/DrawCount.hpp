#pragma once

#include "Engine/Weathers/SnowEffect.hpp"

#include <cstdint>

namespace kelvara::testing {

// How many draws the effect's generator took since its state was `before`; −1 beyond 10000.
inline int drawsSince(std::uint64_t before, const SnowEffect& effect)
{
    SplitMix64 reference;
    reference.state = before;
    for (int n = 0; n <= 10000; ++n) {
        if (reference.state == effect.rng.state)
            return n;
        reference.next();
    }
    return -1;
}

} // namespace kelvara::testing
