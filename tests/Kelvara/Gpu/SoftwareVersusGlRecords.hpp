#pragma once
// Records for comparing the light and decor pipelines on a 128 × 128 target: glows, segments and leaves
// of several sizes and colours, off the pixel grid, overlapping, most of them partly transparent.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGl.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kelvara::app::testing {

// White 0, ½ and 1 (firefly blooms above ½), from 3 points to more than half the target.
inline std::vector<GlowInstance> someGlows()
{
    return {
        { { 20.3f, 22.7f }, 30, 0, { 0.9f, 0.5f, 0.2f, 0.9f } },
        { { 60.6f, 30.2f }, 44, 1, { 0.3f, 0.6f, 0.95f, 0.8f } },
        { { 95.1f, 25.4f }, 12, 0.5f, { 0.45f, 0.4f, 0.1f, 0.5f } },
        { { 40.2f, 80.5f }, 70, 0.3f, { 0.2f, 0.55f, 0.3f, 0.6f } },
        { { 100.7f, 95.3f }, 7.5f, 0, { 1, 0.3f, 0.3f, 1 } },
        { { 78.4f, 70.9f }, 3, 1, { 1, 1, 1, 1 } },
        { { 50.5f, 60.5f }, 25, 0, { 0.4f, 0.3f, 0.45f, 0.45f } },
        { { 110.2f, 60.8f }, 26, 0.8f, { 0.1f, 0.2f, 0.3f, 0.3f } },
    };
}

// Thin and wide, slanted, level and upright, one of no length, and a chain of short links.
inline std::vector<TrailInstance> someSegments()
{
    std::vector<TrailInstance> segments {
        { { 10.2f, 10.7f }, { 60.4f, 30.1f }, { 0.9f, 0.6f, 0.2f, 0.9f }, 3 },
        { { 100.3f, 15.5f }, { 70.8f, 90.2f }, { 0.3f, 0.6f, 0.7f, 0.7f }, 6 },
        { { 20.5f, 100.5f }, { 110.5f, 100.5f }, { 0.8f, 0.2f, 0.6f, 0.8f }, 1 },
        { { 64.2f, 40.6f }, { 64.2f, 120.1f }, { 0.5f, 0.9f, 0.3f, 1 }, 2.5f },
        { { 30, 70 }, { 30.0005f, 70 }, { 0.6f, 0.6f, 0.2f, 0.6f }, 4 },
        { { 40.3f, 50.8f }, { 90.7f, 60.1f }, { 0.3f, 0.3f, 0.3f, 0.4f }, 12 },
    };
    for (int i = 0; i < 12; ++i) {
        const auto t = static_cast<float>(i);
        segments.push_back({ { 8 + 9 * t, 118 - 4 * std::sin(0.5f * t) },
            { 17 + 9 * t, 118 - 4 * std::sin(0.5f * (t + 1)) }, { 0.085f, 0.102f, 0.085f, 0.85f }, 0.9f });
    }
    return segments;
}

template <class Record>
void drawQuadsOf(GpuCommands& gpu, Pipeline pipeline, const std::vector<Record>& records)
{
    const GpuBufferId buffer = bufferOf(gpu, records);
    gpu.usePipeline(pipeline);
    gpu.bindBuffer(buffer, 0);
    gpu.drawQuads(static_cast<int>(records.size()));
}

// A 64 × 32 atlas of two cells, premultiplied: a leaf shading from green to amber on the left, a pink
// petal on the right, both with soft rims.
inline std::vector<std::uint8_t> leafAtlas()
{
    std::vector<std::uint8_t> rgba;
    rgba.reserve(64 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool petal = x >= 32;
            const float u = (static_cast<float>(x % 32) + 0.5f) / 16 - 1;
            const float v = (static_cast<float>(y) + 0.5f) / 16 - 1;
            const float reach = petal ? std::hypot(u, v * 0.8f) : std::hypot(u * 1.6f, v);
            const float a = std::clamp((1 - reach) * 4, 0.0f, 1.0f);
            const float t = (v + 1) / 2;
            const float r = petal ? 0.98f : 0.25f + 0.6f * t;
            const float g = petal ? 0.72f + 0.1f * u : 0.55f - 0.1f * t;
            const float b = petal ? 0.8f : 0.15f;
            for (const float c : { r * a, g * a, b * a, a })
                rgba.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)));
        }
    }
    return rgba;
}

// Leaves and petals of the atlas at `scale` (1: about 40 points long): lit from the front and from
// behind, seen from the front and the back, cupped and curled, mirrored, and a shadow; `blur` is the
// view's level-of-detail bias.
inline std::vector<FoliageInstance> someLeaves(float scale = 1, float blur = 0)
{
    const auto leaf = [&](Float2 centre, Float2 across, Float2 tip, Float2 normal, bool petal) {
        FoliageInstance r;
        r.center = centre;
        r.axisX = { across.x * scale, across.y * scale };
        r.axisY = { tip.x * scale, tip.y * scale };
        r.axisN = { normal.x * scale, normal.y * scale };
        r.cell = petal ? Float4 { 0.5f, 0, 0.5f, 1 } : Float4 { 0, 0, 0.5f, 1 };
        r.view = { 0, 0, 1, blur };
        return r;
    };
    std::vector<FoliageInstance> leaves;
    FoliageInstance r = leaf({ 32.3f, 34.6f }, { 12, 3 }, { -4, 20 }, { 3, 2 }, false);
    r.light = { 0.3f, -0.6f, 0.8f, 1 };
    r.look = { 0.3f, 0.2f, 0.5f, 0 };
    leaves.push_back(r);
    r = leaf({ 92.7f, 30.2f }, { -10, 6 }, { 9, 17 }, { -2, 4 }, false);
    r.light = { -0.5f, 0.2f, 0.6f, 0.8f };
    r.view = { 0.2f, 0.1f, -1, blur };
    r.look = { 0.2f, -0.3f, 0.1f, 4 }; // seen from behind, mirrored
    leaves.push_back(r);
    r = leaf({ 30.1f, 92.4f }, { 13, 0 }, { 0, -18 }, { 0, 0 }, true);
    r.light = { 0.1f, 0.4f, 0.9f, 0.7f };
    r.view = { 0.1f, 0.1f, 1, blur };
    r.look = { 0.4f, 0.1f, 0.8f, 1 };
    leaves.push_back(r);
    r = leaf({ 72.5f, 78.8f }, { 9, -9 }, { 12, 12 }, { 2, -3 }, true);
    r.light = { 0.6f, 0.3f, -0.7f, 0.9f };
    r.view = { -0.3f, 0.2f, -0.9f, blur };
    r.look = { -0.2f, 0.5f, 0.3f, 5 }; // a petal from behind, mirrored
    leaves.push_back(r);
    r = leaf({ 98.6f, 104.1f }, { 11, 2 }, { -3, 16 }, { 1, 1 }, false);
    r.light = { 0.2f, 0.1f, -0.9f, 1 }; // lit from behind
    r.look = { 0.5f, 0.4f, 0.9f, 0 };
    leaves.push_back(r);
    r = leaf({ 55.2f, 55.9f }, { 14, 1 }, { -1, 12 }, { 0, 0 }, false);
    r.light = { 0, 0, 1, 0.9f };
    r.look = { 0, 0, 0, 2 }; // a shadow
    leaves.push_back(r);
    return leaves;
}

inline void drawLeaves(GpuCommands& gpu, GpuTextureId atlas, const std::vector<FoliageInstance>& leaves)
{
    const GpuBufferId buffer = bufferOf(gpu, leaves);
    gpu.usePipeline(Pipeline::foliage);
    gpu.bindTexture(0, atlas);
    gpu.bindBuffer(buffer, 0);
    gpu.drawInstancedTriangles(96, static_cast<int>(leaves.size()));
}

} // namespace kelvara::app::testing
