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
// textures be read at GL's level of detail.

#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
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

// Bilinear like GL_LINEAR (texel centres at .5), between two levels when the texture has mipmaps and
// its level of detail is above 0; transparent when unbound.
Float4 sample(const Texture& texture, float u, float v);

} // namespace kelvara::app::soft
