/*
 * Gives snow columns a steady pseudo-random jitter and turns one span's surface samples into
 * triangle strips. Shadow, body and highlight go into the caller's StripWriter in that order, so
 * each is drawn over the one before; a false return means the strip ran out of room.
 */
#include "Kelvara/Gpu/SnowBuffers.hpp"

namespace kelvara::app::snow_buffers {
namespace {

constexpr Float4 white { 1, 1, 1, 1 };
constexpr Float4 clear { 0, 0, 0, 0 };
constexpr Float4 shadowBlue { 25 / 255.0f, 45 / 255.0f, 85 / 255.0f, 1 };
constexpr Float4 footBlue { 214 / 255.0f, 225 / 255.0f, 240 / 255.0f, 1 };
// (180, 195, 220) at alpha 0.55, premultiplied.
constexpr Float4 rimLine { 180 / 255.0f * 0.55f, 195 / 255.0f * 0.55f, 220 / 255.0f * 0.55f, 0.55f };

} // namespace

double columnJitter(int column, std::uint32_t windowID)
{
    const auto c = static_cast<std::uint64_t>(static_cast<std::int64_t>(column));
    std::uint64_t u = (c * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t { windowID } * 0xBF58476D1CE4E5B9ULL);
    u ^= u >> 31;
    u *= 0x94D049BB133111EBULL;
    // The low 16 bits, 0 to 65535, spread over −1 to 1: column 0 of window 0 hashes to 0 and gives
    // −1, while 65535 / 32767.5 − 1 gives 1.
    const auto v = static_cast<std::uint16_t>((u ^ (u >> 29)) & 0xFFFFu);
    return v / 32767.5 - 1;
}

bool writeSpanStrips(std::span<const SurfaceSample> samples, StripWriter& strip)
{
    // Needs at least one sample. For n samples the strips take 6n vertices and the joins at most 6
    // more, which is the room writePileMesh checks for beforehand.
    const SurfaceSample& first = samples.front();
    // Shadow: a 3.5-point band under the base line.
    if (!strip.join(first.x, first.base, scaled(shadowBlue, std::min(first.height / 2.5, 1.0) * 0.32)))
        return false;
    for (const SurfaceSample& s : samples) {
        if (!strip.add(s.x, s.base, scaled(shadowBlue, std::min(s.height / 2.5, 1.0) * 0.32)))
            return false;
        if (!strip.add(s.x, s.base + 3.5, clear))
            return false;
    }
    // Body: white at the top, bluer at the foot of deep snow.
    if (!strip.join(first.x, first.base - first.height, white))
        return false;
    for (const SurfaceSample& s : samples) {
        if (!strip.add(s.x, s.base - s.height, white))
            return false;
        // The foot reaches half a point below the base line, over the shadow's upper edge.
        if (!strip.add(s.x, s.base + 0.5, mixed(white, footBlue, std::min(s.height / 9, 1.0))))
            return false;
    }
    // Highlight: a thin line along the snow top.
    if (!strip.join(first.x, first.base - first.height - 1.1, clear))
        return false;
    for (const SurfaceSample& s : samples) {
        if (!strip.add(s.x, s.base - s.height - 1.1, clear))
            return false;
        if (!strip.add(s.x, s.base - s.height, scaled(rimLine, std::min(s.height / 0.8, 1.0))))
            return false;
    }
    return true;
}

} // namespace kelvara::app::snow_buffers
