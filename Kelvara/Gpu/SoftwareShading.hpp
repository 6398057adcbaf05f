#pragma once
// The pipelines' programs on the CPU. A program is a struct with two static functions, the
// counterparts of its GLSL vertex and fragment functions:
//     static soft::Corner vertex(const soft::VertexInput& input);
//     static bool shade(const soft::Corner& at, const soft::Textures& textures, Float4& colour);
// vertex places one corner in target pixels and fills the values shading reads; the rasteriser
// interpolates them linearly across the triangle (a flat value is written alike in every corner).
// shade answers false where the GLSL discards, else the premultiplied colour; blending follows the
// pipeline's table. Optional members: `static constexpr int varyings = N;` (how many of v[] it uses,
// so only those are interpolated; all by default) and `static constexpr std::array<int, 2>
// textureCoordinates` (where each unit's u and v sit in v[], −1 for none), which lets mipmapped
// textures be read at GL's level of detail, and `static constexpr int disc` (where the x and y of a unit
// disc sit in v[], for a program that discards beyond it), which spares the rows' pixels surely outside.

#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kelvara::app::soft {

inline constexpr int varyingCount = 16;

// Target pixels, origin top-left, y down; pixel centres at .5.
struct Corner {
    float x = 0;
    float y = 0;
    std::array<float, varyingCount> v {};
};

// Premultiplied RGBA8, rows top first; no pixels when unbound.
struct Texture {
    int width = 0;
    int height = 0;
    const std::uint8_t* rgba = nullptr;
    bool repeat = false; // else clamped to the edge
    // Levels 1, 2, … of a mipmapped texture, and the level of detail to read them at (GL's
    // LINEAR_MIPMAP_LINEAR), set per triangle by the rasteriser; level 0 alone when there are none.
    const Texture* mipmaps = nullptr;
    int mipmapCount = 0;
    float lod = 0;
    // Per row, the first and last columns holding a texel that is not wholly transparent (the first
    // past the last for none); none when not known.
    const std::int16_t* spans = nullptr;
};

// A texture's smaller levels, halved by 2 × 2 averages as glGenerateMipmap does.
struct Mipmaps {
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<Texture> levels;
    // The texture with these levels attached.
    Texture attachedTo(Texture level0) const
    {
        level0.mipmaps = levels.data();
        level0.mipmapCount = static_cast<int>(levels.size());
        return level0;
    }
};
Mipmaps makeMipmaps(const Texture& level0);

// The spans of a level's rows (see Texture::spans); none for a level too wide to count in 16 bits.
std::vector<std::int16_t> opaqueSpans(const Texture& level);

struct Textures {
    std::array<Texture, 2> unit {};
};

// One corner's input: the record (an instance, or one vertex of a strip or list), which corner of the
// instance it is (GLSL's gl_VertexID), and the scale from view points to target pixels.
struct VertexInput {
    const std::byte* record = nullptr;
    int vertexId = 0;
    float pixelsPerPointX = 1;
    float pixelsPerPointY = 1;
};

// Where a point of the view lands in target pixels.
inline Corner cornerAt(const VertexInput& input, Float2 point)
{
    Corner corner;
    corner.x = point.x * input.pixelsPerPointX;
    corner.y = point.y * input.pixelsPerPointY;
    return corner;
}

// The record the input points at, as its type. Copied out, since the bytes are a buffer's storage with
// no alignment of their own (a record's type may ask for 16) and records may start at any offset.
template <class Record> Record recordOf(const VertexInput& input)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record;
    std::memcpy(&record, input.record, sizeof record);
    return record;
}

namespace detail {

// Texels as llvmpipe filters 8-bit textures: two channels to a word (0x00BB00RR and 0x00AA00GG, as
// R, G, B, A bytes load little-endian), weights of 8 bits, each step back to 8 bits. Inline: it runs
// for every textured pixel.
struct Packed {
    std::uint32_t rb = 0;
    std::uint32_t ga = 0;
};

[[gnu::always_inline]] inline std::uint32_t lerpLanes(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    return ((a * (256 - weight) + b * weight + 0x00800080u) >> 8) & 0x00ff00ffu;
}

[[gnu::always_inline]] inline Packed lerp(Packed a, Packed b, std::uint32_t weight)
{
    return { lerpLanes(a.rb, b.rb, weight), lerpLanes(a.ga, b.ga, weight) };
}

[[gnu::always_inline]] inline Packed texel(const std::uint8_t* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return { word & 0x00ff00ffu, (word >> 8) & 0x00ff00ffu };
}

// The two texels along one side that a clamped texture filters between, and the 8-bit weight of the
// second. Beyond an edge every texel reads the edge: −1 and the size serve for anything further out.
struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
};

[[gnu::always_inline]] inline Tap clampedTap(float coordinate, int size)
{
    float x = coordinate * static_cast<float>(size) - 0.5f;
    x = x < -1.0f ? -1.0f : (x > static_cast<float>(size) ? static_cast<float>(size) : x);
    const int ix = static_cast<int>(x + 1.0f) - 1;
    return { ix < 0 ? 0 : (ix >= size ? size - 1 : ix), ix + 1 >= size ? size - 1 : ix + 1,
        static_cast<std::uint32_t>((x - static_cast<float>(ix)) * 256.0f) };
}

[[gnu::always_inline]] inline Tap repeatedTap(float coordinate, int size)
{
    const auto side = static_cast<float>(size);
    float x = coordinate * side - 0.5f;
    x -= std::floor(x / side) * side;
    const int ix = static_cast<int>(x);
    const int first = ix >= size ? ix - size : ix;
    return { first, first + 1 >= size ? 0 : first + 1,
        static_cast<std::uint32_t>((x - static_cast<float>(ix)) * 256.0f) };
}

// The filtered texel of a level, its taps across (x) and down (y) found.
[[gnu::always_inline]] inline Packed filtered(const Texture& texture, const Tap& x, const Tap& y)
{
    const std::uint8_t* row0 = texture.rgba + static_cast<std::ptrdiff_t>(y.first) * texture.width * 4;
    const std::uint8_t* row1 = texture.rgba + static_cast<std::ptrdiff_t>(y.second) * texture.width * 4;
    const Packed top = lerp(texel(row0 + x.first * 4), texel(row0 + x.second * 4), x.weight);
    const Packed bottom = lerp(texel(row1 + x.first * 4), texel(row1 + x.second * 4), x.weight);
    return lerp(top, bottom, y.weight);
}

[[gnu::always_inline]] inline Packed bilinear(const Texture& texture, bool repeat, float u, float v)
{
    if (repeat)
        return filtered(texture, repeatedTap(u, texture.width), repeatedTap(v, texture.height));
    return filtered(texture, clampedTap(u, texture.width), clampedTap(v, texture.height));
}

} // namespace detail

// The two levels a mipmapped texture is read between at a level of detail, and the 8-bit weight of the
// smaller; the texture alone, weight 0, when it has no levels or the detail is not above 0.
struct Levels {
    const Texture* near = nullptr;
    const Texture* far = nullptr;
    std::uint32_t weight = 0;
};

[[gnu::always_inline]] inline Levels levelsAt(const Texture& texture, float levelOfDetail)
{
    if (texture.mipmapCount == 0 || !(levelOfDetail > 0))
        return { &texture, &texture, 0 };
    const float lod = levelOfDetail < static_cast<float>(texture.mipmapCount)
        ? levelOfDetail
        : static_cast<float>(texture.mipmapCount);
    const auto level = static_cast<int>(lod);
    const auto weight = static_cast<std::uint32_t>((lod - static_cast<float>(level)) * 256.0f);
    return { level == 0 ? &texture : &texture.mipmaps[level - 1],
        weight > 0 ? &texture.mipmaps[level] : &texture, weight };
}

// Bilinear like GL_LINEAR (texel centres at .5), between two levels when the texture has mipmaps and
// the level of detail given is above 0; transparent when unbound.
[[gnu::always_inline]] inline Float4 sampleAt(const Texture& texture, float u, float v, float levelOfDetail)
{
    if (texture.rgba == nullptr || texture.width <= 0 || texture.height <= 0 || !std::isfinite(u + v))
        return {};
    const Levels levels = levelsAt(texture, levelOfDetail);
    detail::Packed t = detail::bilinear(*levels.near, texture.repeat, u, v);
    if (levels.weight > 0)
        t = detail::lerp(t, detail::bilinear(*levels.far, texture.repeat, u, v), levels.weight);
    constexpr float scale = 1.0f / 255.0f;
    return { static_cast<float>(t.rb & 0xff) * scale, static_cast<float>(t.ga & 0xff) * scale,
        static_cast<float>(t.rb >> 16) * scale, static_cast<float>(t.ga >> 16) * scale };
}

// At the texture's own level of detail (GLSL's texture() without a bias).
[[gnu::always_inline]] inline Float4 sample(const Texture& texture, float u, float v)
{
    return sampleAt(texture, u, v, texture.lod);
}

} // namespace kelvara::app::soft
