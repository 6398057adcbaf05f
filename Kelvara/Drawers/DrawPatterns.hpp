#pragma once
// The four ways a drawer draws what it wrote. OpenGL 3.3 has no base-instance draws: a run that does
// not start at record 0 is drawn by binding the buffer at the run's first byte.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <algorithm>
#include <span>

namespace kelvara::app::draw_patterns {

// Plain instanced quads (glow and trail records, sprites of one texture): one call for
// records [first, first + count) of the buffer.
template <class Record>
void quads(GpuCommands& gpu, Pipeline pipeline, GpuBufferId buffer, int first, int count)
{
    if (count < 1 || buffer == 0)
        return;
    gpu.usePipeline(pipeline);
    gpu.bindBuffer(buffer, static_cast<std::size_t>(first) * sizeof(Record));
    gpu.drawQuads(count);
}

// One sprite per call (fox, bells, Santa, plough, slingshot): record i with texture i, for records
// [first, end).
inline void eachSprite(
    GpuCommands& gpu, GpuBufferId buffer, std::span<const GpuTextureId> textures, int end, int first = 0)
{
    if (end - first < 1 || buffer == 0)
        return;
    gpu.usePipeline(Pipeline::sprite);
    for (int i = first; i < end && i < static_cast<int>(textures.size()); ++i) {
        gpu.bindTexture(0, textures[static_cast<std::size_t>(i)]);
        gpu.bindBuffer(buffer, static_cast<std::size_t>(i) * sizeof(SpriteInstance));
        gpu.drawQuads(1);
    }
}

// Runs of equal textures (snowmen, trees, Santa's visit): consecutive records of [first, end) sharing
// a texture are one call. pipeline is the sprite pipeline or the erase pipeline.
inline void spriteRuns(GpuCommands& gpu, GpuBufferId buffer, std::span<const GpuTextureId> textures, int end,
    Pipeline pipeline = Pipeline::sprite, int first = 0)
{
    end = std::min(end, static_cast<int>(textures.size()));
    if (end - first < 1 || buffer == 0)
        return;
    gpu.usePipeline(pipeline);
    int start = first;
    while (start < end) {
        int next = start + 1;
        while (next < end
            && textures[static_cast<std::size_t>(next)] == textures[static_cast<std::size_t>(start)])
            ++next;
        gpu.bindTexture(0, textures[static_cast<std::size_t>(start)]);
        gpu.bindBuffer(buffer, static_cast<std::size_t>(start) * sizeof(SpriteInstance));
        gpu.drawQuads(next - start);
        start = next;
    }
}

// Foliage meshes: 96 vertices per instance as a triangle list, records [first, first + count).
inline void foliage(GpuCommands& gpu, GpuTextureId atlas, GpuBufferId buffer, int first, int count)
{
    if (count < 1 || buffer == 0)
        return;
    gpu.usePipeline(Pipeline::foliage);
    gpu.bindTexture(0, atlas);
    gpu.bindBuffer(buffer, static_cast<std::size_t>(first) * sizeof(FoliageInstance));
    gpu.drawInstancedTriangles(96, count);
}

} // namespace kelvara::app::draw_patterns
