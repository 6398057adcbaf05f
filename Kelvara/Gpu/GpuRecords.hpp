#pragma once
// Records the CPU writes and the shader programs read. Byte layouts are fixed: a writer and
// the GLSL attribute layouts (GpuRecordLayouts) must agree byte for byte.
// Positions are view points, origin top-left, y down. Colours are premultiplied by alpha.

#include <cstddef>
#include <type_traits>

namespace kelvara::app {

struct Float2 {
    float x = 0;
    float y = 0;
    bool operator==(const Float2&) const = default;
};

struct alignas(16) Float4 {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// Premultiplied colour helpers: every component scaled, or mixed component by component.
inline Float4 scaled(Float4 c, double k)
{
    const auto f = static_cast<float>(k);
    return { c.r * f, c.g * f, c.b * f, c.a * f };
}
inline Float4 mixed(Float4 a, Float4 b, double t)
{
    const auto f = static_cast<float>(t);
    return { a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f };
}

// One flake, splat part, resting flake or glint. A streak of length 0.5 or less is a plain disc.
struct alignas(8) SnowInstance {
    Float2 position;
    float size = 0;
    float alpha = 0;
    Float2 streak;
};

// Bound once per pass; every program but the aurora and fog reads it.
struct alignas(8) SnowUniforms {
    Float2 viewSize;
};

// One vertex of the pile mesh or of the fallback shapes (not instanced).
struct alignas(16) PileVertex {
    Float4 color;
    Float2 position;
    float tail[2] = { 0, 0 };
};

// A snowball (kind 0) or a soft dark ellipse (kind 1: contact shadows, dots of drawn faces).
struct alignas(8) BallInstance {
    Float2 center;
    Float2 halfSize;
    float spin = 0;
    float kind = 0;
    float alpha = 0;
    float pad = 0;
};

// Light sprites, smoke, bulbs, fireflies and the flash.
struct alignas(16) GlowInstance {
    Float2 center;
    float size = 0;
    float white = 0;
    Float4 color;
};

// One segment of a light trail or a wire.
struct alignas(16) TrailInstance {
    Float2 p0;
    Float2 p1;
    Float4 color;
    float width = 0;
    float pad0 = 0;
    float pad1 = 0;
    float pad2 = 0;
};

// A leaf or petal on a small curved sheet. look.w holds flags: 1 petal, 2 shadow, 4 mirrored.
struct alignas(16) FoliageInstance {
    Float2 center;
    Float2 axisX;
    Float2 axisY;
    Float2 axisN;
    Float4 cell;
    Float4 light;
    Float4 view;
    Float4 look;
};

// A picture mapped by an affine transform from picture pixels to points.
struct alignas(16) SpriteInstance {
    Float2 col0;
    Float2 col1;
    Float2 origin;
    Float2 size;
    Float4 tint;
};

struct alignas(16) AuroraUniforms {
    Float2 viewSize;
    float designScale = 0;
    float time = 0;
    float rayClock = 0;
    float strength = 0;
    float sky = 0;
    float topInset = 0;
    Float4 shape[3];
    Float4 look[3];
};

struct alignas(8) FogUniforms {
    Float2 viewSize;
    float time = 0;
    float drift = 0;
    float level = 0;
    float surge = 0;
    float topInset = 0;
    float unused = 0;
};

static_assert(sizeof(SnowInstance) == 24 && alignof(SnowInstance) == 8);
static_assert(offsetof(SnowInstance, streak) == 16);
static_assert(sizeof(SnowUniforms) == 8);
static_assert(sizeof(PileVertex) == 32 && offsetof(PileVertex, position) == 16);
static_assert(sizeof(BallInstance) == 32 && offsetof(BallInstance, alpha) == 24);
static_assert(sizeof(GlowInstance) == 32 && offsetof(GlowInstance, color) == 16);
static_assert(sizeof(TrailInstance) == 48 && offsetof(TrailInstance, width) == 32);
static_assert(sizeof(FoliageInstance) == 96 && offsetof(FoliageInstance, look) == 80);
static_assert(sizeof(SpriteInstance) == 48 && offsetof(SpriteInstance, tint) == 32);
static_assert(sizeof(AuroraUniforms) == 128 && offsetof(AuroraUniforms, look) == 80);
static_assert(sizeof(FogUniforms) == 32 && offsetof(FogUniforms, topInset) == 24);
static_assert(
    std::is_standard_layout_v<
        SnowInstance> && std::is_standard_layout_v<PileVertex> && std::is_standard_layout_v<BallInstance> && std::is_standard_layout_v<FoliageInstance>);

} // namespace kelvara::app
