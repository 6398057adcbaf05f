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

// The record the input points at, as its type.
template <class Record> const Record& recordOf(const VertexInput& input)
{
    return *reinterpret_cast<const Record*>(input.record);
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

[[gnu::always_inline]] inline Packed bilinear(const Texture& texture, bool repeat, float u, float v)
{
    const int w = texture.width;
    const int h = texture.height;
    float x = u * static_cast<float>(w) - 0.5f;
    float y = v * static_cast<float>(h) - 0.5f;
    int x0, x1, y0, y1, ix, iy;
    if (repeat) {
        x -= std::floor(x / static_cast<float>(w)) * static_cast<float>(w);
        y -= std::floor(y / static_cast<float>(h)) * static_cast<float>(h);
        ix = static_cast<int>(x);
        iy = static_cast<int>(y);
        x0 = ix >= w ? ix - w : ix;
        y0 = iy >= h ? iy - h : iy;
        x1 = x0 + 1 >= w ? 0 : x0 + 1;
        y1 = y0 + 1 >= h ? 0 : y0 + 1;
    } else {
        // Beyond an edge every texel reads the edge: −1 and the size serve for anything further out.
        x = x < -1.0f ? -1.0f : (x > static_cast<float>(w) ? static_cast<float>(w) : x);
        y = y < -1.0f ? -1.0f : (y > static_cast<float>(h) ? static_cast<float>(h) : y);
        ix = static_cast<int>(x + 1.0f) - 1;
        iy = static_cast<int>(y + 1.0f) - 1;
        x0 = ix < 0 ? 0 : (ix >= w ? w - 1 : ix);
        y0 = iy < 0 ? 0 : (iy >= h ? h - 1 : iy);
        x1 = ix + 1 >= w ? w - 1 : ix + 1;
        y1 = iy + 1 >= h ? h - 1 : iy + 1;
    }
    const auto wx = static_cast<std::uint32_t>((x - static_cast<float>(ix)) * 256.0f);
    const auto wy = static_cast<std::uint32_t>((y - static_cast<float>(iy)) * 256.0f);
    const std::uint8_t* row0 = texture.rgba + static_cast<std::ptrdiff_t>(y0) * w * 4;
    const std::uint8_t* row1 = texture.rgba + static_cast<std::ptrdiff_t>(y1) * w * 4;
    const Packed top = lerp(texel(row0 + x0 * 4), texel(row0 + x1 * 4), wx);
    const Packed bottom = lerp(texel(row1 + x0 * 4), texel(row1 + x1 * 4), wx);
    return lerp(top, bottom, wy);
}

} // namespace detail

// Bilinear like GL_LINEAR (texel centres at .5), between two levels when the texture has mipmaps and
// the level of detail given is above 0; transparent when unbound.
[[gnu::always_inline]] inline Float4 sampleAt(const Texture& texture, float u, float v, float levelOfDetail)
{
    if (texture.rgba == nullptr || texture.width <= 0 || texture.height <= 0 || !std::isfinite(u + v))
        return {};
    detail::Packed t;
    if (texture.mipmapCount == 0 || !(levelOfDetail > 0)) {
        t = detail::bilinear(texture, texture.repeat, u, v);
    } else {
        const float lod = levelOfDetail < static_cast<float>(texture.mipmapCount)
            ? levelOfDetail
            : static_cast<float>(texture.mipmapCount);
        const auto level = static_cast<int>(lod);
        const Texture& near = level == 0 ? texture : texture.mipmaps[level - 1];
        t = detail::bilinear(near, texture.repeat, u, v);
        const auto f = static_cast<std::uint32_t>((lod - static_cast<float>(level)) * 256.0f);
        if (f > 0)
            t = detail::lerp(t, detail::bilinear(texture.mipmaps[level], texture.repeat, u, v), f);
    }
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
