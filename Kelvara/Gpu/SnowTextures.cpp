/*
 * Computes the snow's textures pixel by pixel on the CPU and returns them as byte arrays. The
 * discs go through drawFlakeDisc, which turns a list of gradient stops into rings of colour; the
 * cross comes from distances to two segments, the sphere from a lighting formula and the grain
 * from seeded random blobs. The functions share no state, so they can be called in any order.
 */
#include "Kelvara/Gpu/SnowTextures.hpp"

#include "Engine/Core/SplitMix64.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara::app::snow_textures {
namespace {

std::uint8_t toByte(double unit)
{
    // Adding 0.5 before the cast rounds to the nearest byte, so 0.5 gives 128; the clamp keeps the
    // cast in range.
    return static_cast<std::uint8_t>(std::clamp(unit, 0.0, 1.0) * 255.0 + 0.5);
}

// Adds round blobs to a grid that wraps at its edges. Blobs pile up where they overlap, so cells
// may pass 1 and the caller has to cap them.
void addSpeckleBlobs(std::vector<double>& grid, int count, SplitMix64& generator, int size, double minRadius,
    double maxRadius, double minAmount, double maxAmount)
{
    for (int blob = 0; blob < count; ++blob) {
        // Each draw has its own statement because the sequence fixes the picture: another order
        // would give other blobs from the same seed.
        const int cx = static_cast<int>(generator.unit() * size);
        const int cy = static_cast<int>(generator.unit() * size);
        const double radius = minRadius + generator.unit() * (maxRadius - minRadius);
        const double amount = minAmount + generator.unit() * (maxAmount - minAmount);
        const int reach = static_cast<int>(std::ceil(radius)) + 1;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                // The second % brings negative positions back in: in a grid of 128, -3 % 128 is
                // -3, which ends as 125. A blob cut by one edge goes on at the opposite one, so
                // the texture repeats without a seam.
                const int row = ((cy + dy) % size + size) % size;
                const int column = ((cx + dx) % size + size) % size;
                const double fall = std::max(0.0, 1.0 - std::sqrt(double(dx * dx + dy * dy)) / radius);
                grid[static_cast<std::size_t>(row * size + column)] += fall * fall * amount;
            }
        }
    }
}

void put(TextureBytes& texture, int x, int y, std::array<std::uint8_t, 4> pixel)
{
    const auto at = static_cast<std::size_t>((y * texture.size + x) * 4);
    std::copy(pixel.begin(), pixel.end(), texture.rgba.begin() + static_cast<std::ptrdiff_t>(at));
}

TextureBytes blank(int size)
{
    return { size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4), 0) };
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    // Clamping t to the ends gives the cross its round caps. The two ends must differ, since the
    // squared length is the divisor.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

} // namespace

TextureBytes drawFlakeDisc(const std::vector<GradientStop>& stops, int size, double brightness)
{
    TextureBytes texture = blank(size);
    if (stops.empty())
        return texture;
    const double half = size / 2.0;
    auto colourAt = [&](std::size_t index) {
        const double a = stops[index].alpha;
        if (index < 2)
            return std::array<double, 4> { 1, 1, 1, a };
        return std::array<double, 4> { brightness, std::min(brightness + 0.03, 1.0), 1, a };
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double t = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            // No extension past the last stop: the corners stay transparent.
            if (t > stops.back().location || t < stops.front().location)
                continue;
            // Stops must be in ascending order of location, as this search takes the first one at
            // or past t.
            std::size_t upper = 1;
            while (upper < stops.size() && stops[upper].location < t)
                ++upper;
            std::array<double, 4> colour = colourAt(std::min(upper, stops.size() - 1));
            if (upper < stops.size() && upper > 0) {
                const auto low = colourAt(upper - 1);
                const auto high = colourAt(upper);
                const double span = stops[upper].location - stops[upper - 1].location;
                // For layer 0 at t = 0.675, k is 0.325 / 0.65 = 0.5 and alpha falls halfway from
                // 0.55 to 0, to 0.275. A zero span takes the upper stop instead of dividing by
                // zero.
                const double k = span > 0 ? (t - stops[upper - 1].location) / span : 1.0;
                for (int c = 0; c < 4; ++c)
                    colour[static_cast<std::size_t>(c)] = low[static_cast<std::size_t>(c)]
                        + (high[static_cast<std::size_t>(c)] - low[static_cast<std::size_t>(c)]) * k;
            }
            const double a = colour[3];
            put(texture, x, y,
                { toByte(colour[0] * a), toByte(colour[1] * a), toByte(colour[2] * a), toByte(a) });
        }
    }
    return texture;
}

TextureBytes flakeDisc(int layer)
{
    switch (layer) {
    case 0:
        return drawFlakeDisc({ { 0, 1 }, { 0.35, 0.55 }, { 1, 0 } }, 32, 1.0);
    case 1:
        return drawFlakeDisc({ { 0, 1 }, { 0.36, 0.97 }, { 0.55, 0.5 }, { 1, 0 } }, 32, 0.93);
    default:
        // A soft ring, dimmer in the middle.
        return drawFlakeDisc({ { 0, 0.3 }, { 0.74, 0.38 }, { 0.9, 0.52 }, { 1, 0 } }, 64, 1.0);
    }
}

TextureBytes glint()
{
    TextureBytes texture = blank(32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // Taking the nearer segment joins both lines without a brighter centre. Pixel centres
            // at 15.5 and 16.5 lie 0.5 from the axis and get 1.5 - 0.5 = 1, full white; the next,
            // at 14.5, gets 0.
            const double d = std::min(
                distanceToSegment(px, py, 2, 16, 30, 16), distanceToSegment(px, py, 16, 2, 16, 30));
            // Line half width 1 with a half-pixel antialiasing ramp.
            const std::uint8_t v = toByte(1.5 - d);
            put(texture, x, y, { v, v, v, v });
        }
    }
    return texture;
}

TextureBytes ballShade()
{
    constexpr int size = 256;
    TextureBytes texture = blank(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double nx = ((x + 0.5) / size) * 2 - 1;
            const double ny = ((y + 0.5) / size) * 2 - 1;
            const double r = std::sqrt(nx * nx + ny * ny);
            // One pixel spans 1/128 in these coordinates, so coverage rises from 0 at the rim to 1
            // a pixel further in.
            const double c = std::min((1 - r) * 128, 1.0);
            if (c <= 0)
                continue;
            const double z = std::sqrt(std::max(1 - r * r, 0.0));
            // Dot product of the surface normal with a unit light direction from the upper left
            // front; ny grows downwards.
            const double lambert
                = 0.7017565899639197 * z - 0.45112923640537694 * nx - 0.5513801778287941 * ny;
            const double d = std::min(std::max(lambert, 0.0) * 0.75 + 0.35, 1.0);
            const double k = 1 - 0.08 * std::pow(r, 6);
            const double e = 0.1 * std::pow(r, 4) * std::max(ny, 0.0);
            auto mix = [d](double a, double b) { return a + (b - a) * d; };
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::min(v, 255.0)); };
            put(texture, x, y,
                { byte((0.9 * e + mix(0.7, 1) * k) * c * 255), byte((0.95 * e + mix(0.77, 1) * k) * c * 255),
                    byte((e + mix(0.88, 1) * k) * c * 255), byte(c * 255) });
        }
    }
    return texture;
}

TextureBytes ballSpeckle()
{
    constexpr int size = 128;
    std::vector<double> fine(size * size, 0.0);
    std::vector<double> lumps(size * size, 0.0);
    // Both passes draw from one generator, so changing the fine count or the order of the calls
    // also changes the lumps.
    SplitMix64 generator(23307);
    addSpeckleBlobs(fine, 420, generator, size, 0.7, 1.8, 0.4, 1.0);
    addSpeckleBlobs(lumps, 26, generator, size, 6, 16, 0.3, 0.8);
    TextureBytes texture { size, std::vector<std::uint8_t>(size * size * 4, 255) };
    for (std::size_t i = 0; i < fine.size(); ++i) {
        texture.rgba[i * 4 + 0] = static_cast<std::uint8_t>(std::min(fine[i] * 255, 255.0));
        texture.rgba[i * 4 + 1] = static_cast<std::uint8_t>(std::min(lumps[i] * 255, 255.0));
        texture.rgba[i * 4 + 2] = 0;
    }
    return texture;
}

} // namespace kelvara::app::snow_textures
