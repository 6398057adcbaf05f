/*
 * Looks up the draw and box functions made for a pipeline's program, and splits draws into parts.
 * partCount and partRecords fix how parts are numbered; partOf and the box functions follow that
 * numbering, so box i covers the call partOf returns for i. Nothing is kept between calls.
 */
#include "Kelvara/Gpu/SoftwarePipelines.hpp"

#include "Kelvara/Gpu/SoftwareDecorPrograms.hpp"
#include "Kelvara/Gpu/SoftwareEffectPrograms.hpp"
#include "Kelvara/Gpu/SoftwareSnowPrograms.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara::app::soft {
namespace {

struct Functions {
    DrawFunction draw = nullptr;
    BoxFunction boxes = nullptr;
};

template <class P> constexpr Functions functionsOf()
{
    return { &draw<P>, &detail::partBoxes<P> };
}

// In the order of the Pipeline enum; the effect windows' aurora and fog stay on OpenGL.
constexpr std::array<Functions, pipelineCount> table { {
    functionsOf<SnowProgram>(), // alpha
    functionsOf<SnowProgram>(), // add
    functionsOf<PileProgram>(), // pile
    functionsOf<BallProgram>(), // ball
    functionsOf<GlowProgram>(), // glow
    functionsOf<TrailProgram>(), // trail
    functionsOf<SmokeProgram>(), // smoke
    functionsOf<WireProgram>(), // wire
    functionsOf<BulbProgram>(), // bulb
    functionsOf<FlashProgram>(), // flash
    functionsOf<FoliageProgram>(), // foliage
    functionsOf<FireflyProgram>(), // firefly
    functionsOf<GlowProgram>(), // glowOver
    {}, // aurora
    {}, // fog
    functionsOf<SpriteProgram>(), // sprite
    functionsOf<EraseProgram>(), // erase
} };

Functions functionsFor(Pipeline pipeline)
{
    const auto row = static_cast<std::size_t>(pipeline);
    // Empty rows and values past the table both give null pointers, so callers must test before
    // calling.
    return row < table.size() ? table[row] : Functions {};
}

} // namespace

DrawFunction drawFunction(Pipeline pipeline)
{
    return functionsFor(pipeline).draw;
}

BoxFunction boxFunction(Pipeline pipeline)
{
    return functionsFor(pipeline).boxes;
}

int partCount(Assembly assembly, int vertices, int instances)
{
    switch (assembly) {
    case Assembly::quads:
    case Assembly::instancedTriangles:
        return std::max(instances, 0);
    case Assembly::strip:
        // Each record after the first two completes a triangle: 5 records make 3, and 1 record
        // makes 0 rather than -1.
        return std::max(vertices - 2, 0);
    case Assembly::triangles:
        return std::max(vertices / 3, 0);
    }
    return 0;
}

PartRecords partRecords(Assembly assembly, int part)
{
    switch (assembly) {
    case Assembly::quads:
    case Assembly::instancedTriangles:
        return { part, 1 };
    case Assembly::strip:
        // Neighbouring strip triangles share two records: part 2 reads records 2, 3 and 4, where
        // part 2 of a list reads 6, 7 and 8.
        return { part, 3 };
    case Assembly::triangles:
        return { 3 * part, 3 };
    }
    return {};
}

DrawCall partOf(const DrawCall& call, int part)
{
    DrawCall one = call;
    const PartRecords records = partRecords(call.assembly, part);
    one.records = call.records + static_cast<std::size_t>(records.first) * call.stride;
    if (instanced(call.assembly)) {
        one.instances = 1;
    } else {
        one.vertices = records.count;
        // Moves the ids along with the records pointer, so the vertex function sees the same ids
        // as in the whole draw. Instanced calls number vertices within each instance and keep
        // theirs.
        one.firstVertex = call.firstVertex + records.first;
    }
    return one;
}

namespace detail {

ClipRect pixelsWithin(float left, float top, float right, float bottom, const ClipRect& clip)
{
    using namespace raster;
    // One sum tests all four: an infinity or NaN in any of them leaves it non-finite.
    if (!std::isfinite(left + top + right + bottom))
        return {};
    // The pixels whose centres lie within the snapped corners, as the rasteriser finds them.
    const auto first = [](float v) { return floorDiv(snap(v) - one / 2 + one - 1, one); };
    // Edges at 2.5 and 4.5 lie on pixel centres, which count as inside: first gives 2, last gives
    // 4, and the box runs from 2 up to but not including 5.
    const auto last = [](float v) { return floorDiv(snap(v) - one / 2, one); };
    const ClipRect box { static_cast<int>(std::max<std::int64_t>(clip.left, first(left))),
        static_cast<int>(std::max<std::int64_t>(clip.top, first(top))),
        static_cast<int>(std::min<std::int64_t>(clip.right - 1, last(right)) + 1),
        static_cast<int>(std::min<std::int64_t>(clip.bottom - 1, last(bottom)) + 1) };
    return box.empty() ? ClipRect {} : box;
}

} // namespace detail

} // namespace kelvara::app::soft
