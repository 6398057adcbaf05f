#pragma once
// The CPU programs of the light pipelines (glow and glowOver, smoke, flash, firefly, trail), line for
// line the GLSL of SnowShaders.cpp. None samples a texture.

#include "Kelvara/Gpu/SoftwareGlsl.hpp"
#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>

namespace kelvara::app::soft {

// glowVertex: a square of side `size` around the centre. The colour comes first, so a program that
// reads only it interpolates four values; then uv (−1…1 across the square) and white.
inline Corner glowCorner(const VertexInput& input)
{
    const auto& r = recordOf<GlowInstance>(input);
    const Float2 c = glsl::quadCorner(input.vertexId);
    Corner corner
        = cornerAt(input, { r.center.x + (c.x - 0.5f) * r.size, r.center.y + (c.y - 0.5f) * r.size });
    corner.v[0] = r.color.r;
    corner.v[1] = r.color.g;
    corner.v[2] = r.color.b;
    corner.v[3] = r.color.a;
    corner.v[4] = c.x * 2 - 1;
    corner.v[5] = c.y * 2 - 1;
    corner.v[6] = r.white;
    return corner;
}

// The vertex function of the programs drawn on glow records.
struct OnGlowQuads {
    static Corner vertex(const VertexInput& input) { return glowCorner(input); }
};

// The distance from a glow's centre, 0…1 across its disc; false outside it, where the GLSL discards.
[[gnu::always_inline]] inline bool insideDisc(const Corner& at, float& d)
{
    d = glsl::length(at.v[4], at.v[5]);
    return d < 1.0f;
}

// The glows' falloff: `centre` at the centre, `core` at distance `coreEdge`, `shoulder` at
// `shoulderEdge` and nothing at the rim, straight between.
[[gnu::always_inline]] inline float falloff(
    float d, float centre, float core, float shoulder, float coreEdge, float shoulderEdge)
{
    if (d < coreEdge)
        return glsl::mix(centre, core, d / coreEdge);
    if (d < shoulderEdge)
        return glsl::mix(core, shoulder, (d - coreEdge) / (shoulderEdge - coreEdge));
    return glsl::mix(shoulder, 0.0f, (d - shoulderEdge) / (1.0f - shoulderEdge));
}

// Sparks, stars and halos (glowVertex, glowFragment): a bright core fading out, white at the centre by
// `white`. Added (glow) or laid over (glowOver).
struct GlowProgram : OnGlowQuads {
    static constexpr int varyings = 7; // colour, uv, white
    static constexpr int disc = 4; // uv: nothing beyond 1

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        float d;
        if (!insideDisc(at, d))
            return false;
        const float halo = falloff(d, 1.0f, 0.95f, 0.32f, 0.1f, 0.32f);
        const float whiteness = at.v[6] * glsl::clamp01(1.0f - d / 0.1f);
        const float a = at.v[3];
        const float r = glsl::mix(at.v[0], a, whiteness) * halo;
        const float g = glsl::mix(at.v[1], a, whiteness) * halo;
        const float b = glsl::mix(at.v[2], a, whiteness) * halo;
        // Alpha never below a channel, so the compositor shows the colour unchanged.
        colour = { r, g, b, std::max(r, std::max(g, b)) };
        return true;
    }
};

// Smoke puffs, mist and droplets (glowVertex, smokeFragment): a soft disc of the colour.
struct SmokeProgram : OnGlowQuads {
    static constexpr int varyings = 6; // colour, uv
    static constexpr int disc = 4; // uv: nothing beyond 1

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        float d;
        if (!insideDisc(at, d))
            return false;
        const float a
            = d < 0.5f ? glsl::mix(0.9f, 0.42f, d / 0.5f) : glsl::mix(0.42f, 0.0f, (d - 0.5f) / 0.5f);
        colour = { at.v[0] * a, at.v[1] * a, at.v[2] * a, at.v[3] * a };
        return true;
    }
};

// A flash over the sky (glowVertex, flashFragment): the whole square in the colour.
struct FlashProgram : OnGlowQuads {
    static constexpr int varyings = 4; // colour

    static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        colour = { at.v[0], at.v[1], at.v[2], at.v[3] };
        return true;
    }
};

// Fireflies (glowVertex, fireflyFragment): a yellow-green glow, or a dimmer wide bloom when `white`
// is set; the colour's alpha is the brightness.
struct FireflyProgram : OnGlowQuads {
    static constexpr int varyings = 7; // colour, uv, white
    static constexpr int disc = 4; // uv: nothing beyond 1

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        float d;
        if (!insideDisc(at, d))
            return false;
        const float a = at.v[6] > 0.5f ? (1.0f - glsl::smoothstep(0.45f, 1.0f, d)) * 0.7f
                                       : falloff(d, 1.0f, 0.92f, 0.26f, 0.1f, 0.38f);
        constexpr glsl::Vec3 core { 0.98f, 1.0f, 0.84f };
        constexpr glsl::Vec3 middle { 0.87f, 1.0f, 0.47f };
        constexpr glsl::Vec3 rim { 0.67f, 1.0f, 0.24f };
        const glsl::Vec3 c = d < 0.1f ? glsl::mix(core, middle, d / 0.1f)
                                      : glsl::mix(middle, rim, glsl::clamp01((d - 0.1f) / 0.5f));
        const float k = glsl::clamp01(at.v[3] * a);
        colour = { c.x * k, c.y * k, c.z * k, k };
        return true;
    }
};

// trailVertex: a segment from p0 to p1 drawn as a band `width` + 1 wide, half a point longer at each
// end. The colour first, then how far across the band (−1…1).
inline Corner trailCorner(const VertexInput& input)
{
    const auto& r = recordOf<TrailInstance>(input);
    Float2 dir { r.p1.x - r.p0.x, r.p1.y - r.p0.y };
    const float len = glsl::length(dir.x, dir.y);
    dir = len > 0.001f ? Float2 { dir.x / len, dir.y / len } : Float2 { 1.0f, 0.0f };
    const Float2 normal { -dir.y, dir.x };
    const auto along = static_cast<float>(input.vertexId & 1);
    const float side = static_cast<float>(input.vertexId >> 1) * 2.0f - 1.0f;
    const float w = r.width + 1.0f;
    const Float2 from { r.p0.x - dir.x * 0.5f, r.p0.y - dir.y * 0.5f };
    const Float2 to { r.p1.x + dir.x * 0.5f, r.p1.y + dir.y * 0.5f };
    Corner corner = cornerAt(input,
        { glsl::mix(from.x, to.x, along) + normal.x * side * w * 0.5f,
            glsl::mix(from.y, to.y, along) + normal.y * side * w * 0.5f });
    corner.v[0] = r.color.r;
    corner.v[1] = r.color.g;
    corner.v[2] = r.color.b;
    corner.v[3] = r.color.a;
    corner.v[4] = side;
    return corner;
}

// The vertex function of the programs drawn on trail records.
struct OnTrailQuads {
    static Corner vertex(const VertexInput& input) { return trailCorner(input); }
};

// Light trails and bolts (trailVertex, trailFragment): bright along the middle, gone at the sides.
struct TrailProgram : OnTrailQuads {
    static constexpr int varyings = 5; // colour, across

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        const float across = at.v[4];
        const float a = glsl::clamp01(1.0f - across * across);
        const float r = at.v[0] * a;
        const float g = at.v[1] * a;
        const float b = at.v[2] * a;
        colour = { r, g, b, std::max(r, std::max(g, b)) };
        return true;
    }
};

} // namespace kelvara::app::soft
