#include "Kelvara/Previews/PreviewHash.hpp"

#include <cmath>

namespace kelvara::app {

namespace {

// MurmurHash3's 64-bit finalizer.
std::uint64_t mix64(std::uint64_t z)
{
    z ^= z >> 33;
    z *= 0xff51afd7ed558ccdULL;
    z ^= z >> 33;
    z *= 0xc4ceb9fe1a85ec53ULL;
    z ^= z >> 33;
    return z;
}

} // namespace

double previewHash(std::int64_t index, int salt)
{
    // Unsigned arithmetic wraps like two's complement without undefined overflow.
    const std::uint64_t key
        = ((static_cast<std::uint64_t>(index) * 73856093ULL)
              ^ (static_cast<std::uint64_t>(static_cast<std::int64_t>(salt)) * 19349663ULL))
        + 40503ULL;
    return static_cast<double>(mix64(key) % 1000000ULL) / 1000000.0;
}

double wrapValue(double v, double m)
{
    const double r = std::fmod(v, m);
    const double wrapped = r < 0 ? r + m : r;
    // A tiny negative remainder plus m rounds to m itself.
    return wrapped < m ? wrapped : 0.0;
}

} // namespace kelvara::app
