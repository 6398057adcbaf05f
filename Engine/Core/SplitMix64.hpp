#pragma once

#include <cstdint>

namespace kelvara {

// The model's random generator. Every effect owns one with a fixed seed, so a run is reproducible.
// The arithmetic is part of the contract: streams must match bit for bit across builds.
struct SplitMix64 {
    std::uint64_t state = 0;

    constexpr SplitMix64() = default;
    // The seed becomes the state unchanged (no mixing at creation).
    constexpr explicit SplitMix64(std::uint64_t seed)
        : state(seed)
    {
    }

    constexpr std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // In [0, 1), never 1: the top 53 bits convert to a double exactly.
    constexpr double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // a + u × (b − a); a == b gives a, a > b gives a value in (b, a].
    constexpr double uniform(double a, double b)
    {
        const double u = unit();
        return a + u * (b - a);
    }

    // The standard uniform-random-bit-generator interface.
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type { 0 }; }
    constexpr result_type operator()() { return next(); }
};

} // namespace kelvara
