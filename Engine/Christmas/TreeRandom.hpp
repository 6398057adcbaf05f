#pragma once

#include "Engine/Core/SplitMix64.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace kelvara {

// The source of new trees' seeds and of decoration shuffles. It is kept apart from the world's own
// generator, so adding or shuffling a tree never changes what the snow and the toys do next; tests
// replace it with a seeded one to make trees reproducible.
struct TreeRandom {
    std::function<std::uint32_t()> next; // 32 uniform bits

    // The operating system's entropy.
    static TreeRandom system()
    {
        auto device = std::make_shared<std::random_device>();
        return { [device] { return static_cast<std::uint32_t>((*device)()); } };
    }

    // A fixed stream for tests.
    static TreeRandom seeded(std::uint64_t seed)
    {
        auto generator = std::make_shared<SplitMix64>(seed);
        return { [generator] { return static_cast<std::uint32_t>(generator->next() >> 32); } };
    }

    // Uniform in [0, count) without modulo bias; 0 for a count of 0.
    std::uint32_t below(std::uint32_t count) const
    {
        if (count == 0)
            return 0;
        const std::uint32_t limit = static_cast<std::uint32_t>(-count) % count; // 2^32 mod count
        for (;;) {
            const std::uint32_t value = next();
            if (value >= limit)
                return value % count;
        }
    }
};

} // namespace kelvara
