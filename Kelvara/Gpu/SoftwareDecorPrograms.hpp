#pragma once
// The CPU programs of the decor pipelines (wire, bulb, foliage), line for line the GLSL of
// SnowShaders.cpp.

#include "Kelvara/Gpu/SoftwareEffectPrograms.hpp"

#include <array>

namespace kelvara::app::soft {

// Fairy-light wires, sockets and rain streaks (trailVertex, wireFragment): a band with soft sides.
struct WireProgram : OnTrailQuads {
    static constexpr int varyings = 5; // colour, across

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        const float a2 = at.v[4] * at.v[4];
        const float k = glsl::clamp01(1.0f - a2 * a2);
        colour = { at.v[0] * k, at.v[1] * k, at.v[2] * k, at.v[3] * k };
        return true;
    }
};

// Fairy-light bulbs (glowVertex, bulbFragment): a glass drop, shaded, with a highlight.
struct BulbProgram : OnGlowQuads {
    static constexpr int varyings = 6; // colour, uv
    static constexpr int disc = 4; // uv: nothing beyond 1

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        float d;
        if (!insideDisc(at, d))
            return false;
        const float u = at.v[4];
        const float v = at.v[5];
        const float e = glsl::length(u / (0.62f - 0.12f * v), (v - 0.05f) / 0.92f);
        const float a = glsl::clamp01((1.0f - e) * 6.0f);
        if (a <= 0.0f)
            return false;
        const float shadeLevel = 0.72f + 0.28f * (1.0f - e);
        const float spot = glsl::clamp01(1.0f - glsl::length(u + 0.22f, v + 0.32f) / 0.32f) * 0.55f;
        colour = { std::min(at.v[0] * shadeLevel + spot, 1.0f) * a,
            std::min(at.v[1] * shadeLevel + spot, 1.0f) * a, std::min(at.v[2] * shadeLevel + spot, 1.0f) * a,
            a };
        return true;
    }
};

// Leaves, petals and their shadows (foliageVertex, foliageFragment): a picture of the atlas on a
// 4 × 4 sheet, cupped and curled, lit from the front or the back.
struct FoliageProgram {
    // uv, the sheet's q, and flat per leaf: the light's direction and strength, the view's direction,
    // the level-of-detail bias, the cup, the curl, the brightness factor and the flags. The directions
    // are normalised once per corner, which the GLSL does per pixel to the same values.
    static constexpr int varyings = 16;
    static constexpr std::array<int, 2> textureCoordinates { 0, -1 };
    // The foliage sampler's largest level of detail.
    static constexpr float maxLevelOfDetail = 3.0f;

    static Corner vertex(const VertexInput& input)
    {
        static constexpr std::array<Float2, 6> corners { {
            { 0, 0 },
            { 1, 0 },
            { 0, 1 },
            { 1, 0 },
            { 1, 1 },
            { 0, 1 },
        } };
        const auto& r = recordOf<FoliageInstance>(input);
        const int quad = input.vertexId / 6;
        const Float2 k = corners[static_cast<std::size_t>(input.vertexId % 6)];
        const float qx = (k.x + static_cast<float>(quad % 4)) / 4.0f * 2.0f - 1.0f;
        const float qy = (k.y + static_cast<float>(quad / 4)) / 4.0f * 2.0f - 1.0f;
        // Cupped across, curled along: the edges lift towards the face.
        const float z = r.look.r * (qx * qx - 1.0f / 3.0f) + r.look.g * (qy * qy - 1.0f / 3.0f);
        Corner corner = cornerAt(input,
            { r.center.x + r.axisX.x * qx + r.axisY.x * qy + r.axisN.x * z,
                r.center.y + r.axisX.y * qx + r.axisY.y * qy + r.axisN.y * z });
        const int flags = static_cast<int>(r.look.a + 0.5f);
        float s = (qx + 1.0f) / 2.0f;
        if ((flags & 4) != 0)
            s = 1.0f - s;
        const glsl::Vec3 light = glsl::normalize({ r.light.r, r.light.g, r.light.b });
        const glsl::Vec3 view = glsl::normalize({ r.view.r, r.view.g, r.view.b });
        corner.v[0] = r.cell.r + s * r.cell.b;
        corner.v[1] = r.cell.g + (1.0f - qy) / 2.0f * r.cell.a;
        corner.v[2] = qx;
        corner.v[3] = qy;
        corner.v[4] = light.x;
        corner.v[5] = light.y;
        corner.v[6] = light.z;
        corner.v[7] = r.light.a;
        corner.v[8] = view.x;
        corner.v[9] = view.y;
        corner.v[10] = view.z;
        corner.v[11] = (flags & 2) != 0 ? 2.5f : r.view.a * 2.5f;
        corner.v[12] = r.look.r;
        corner.v[13] = r.look.g;
        corner.v[14] = 0.92f + 0.16f * r.look.b;
        corner.v[15] = static_cast<float>(flags);
        return corner;
    }

    // pow(x, n) for the sheen's whole exponents, by squaring.
    static float power10(float x)
    {
        const float x2 = x * x;
        const float x8 = x2 * x2 * x2 * x2;
        return x8 * x2;
    }
    static float power28(float x)
    {
        const float x4 = x * x * x * x;
        const float x8 = x4 * x4;
        return x8 * x8 * x8 * x4;
    }

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures& textures, Float4& colour)
    {
        const int flags = static_cast<int>(at.v[15]);
        const bool petal = (flags & 1) != 0;
        const bool shadow = (flags & 2) != 0;
        const Texture& atlas = textures.unit[0];
        const Float4 smp
            = sampleAt(atlas, at.v[0], at.v[1], std::min(atlas.lod + at.v[11], maxLevelOfDetail));
        if (smp.a < 0.004f)
            return false;
        const float lightStrength = at.v[7];
        if (shadow) {
            const float sa = smp.a * lightStrength * 0.2f;
            colour = { 0.18f * sa, 0.10f * sa, 0.06f * sa, sa };
            return true;
        }
        glsl::Vec3 n = glsl::normalize({ -2.0f * at.v[12] * at.v[2], -2.0f * at.v[13] * at.v[3], 1.0f });
        const glsl::Vec3 v { at.v[8], at.v[9], at.v[10] };
        const bool back = glsl::dot(n, v) < 0.0f;
        if (back)
            n = { -n.x, -n.y, -n.z };
        glsl::Vec3 base { smp.r / smp.a, smp.g / smp.a, smp.b / smp.a };
        if (back) {
            const float lum = glsl::dot(base, { 0.3f, 0.55f, 0.15f });
            base = petal ? glsl::mix(base, { 1.0f, 1.0f, 1.0f }, 0.15f)
                         : glsl::mix(base, { lum * 1.06f + 0.07f, lum + 0.07f, lum * 0.82f + 0.07f }, 0.38f);
        }
        const glsl::Vec3 l { at.v[4], at.v[5], at.v[6] };
        const float dl = glsl::dot(n, l);
        const float lit = petal ? 0.9f + 0.2f * std::max(dl, 0.0f) : 0.66f + 0.44f * std::max(dl, 0.0f);
        const float behind = std::max(-dl, 0.0f);
        glsl::Vec3 rgb { base.x * lit, base.y * lit, base.z * lit };
        if (petal) {
            rgb = { rgb.x + base.x * 0.3f * behind, rgb.y + base.y * 0.3f * behind,
                rgb.z + base.z * 0.3f * behind };
        } else {
            rgb = { rgb.x + base.x * base.x * 0.9f * behind, rgb.y + base.y * base.y * 0.9f * behind,
                rgb.z + base.z * base.z * 0.9f * behind };
        }
        const glsl::Vec3 h = glsl::normalize({ l.x + v.x, l.y + v.y, l.z + v.z });
        const float facing = glsl::clamp01(glsl::dot(n, h));
        const float sheen = petal ? power10(facing) * 0.06f : power28(facing) * (back ? 0.03f : 0.14f);
        const float brightness = at.v[14];
        const float alpha = smp.a * lightStrength;
        colour = { std::min(rgb.x * brightness + sheen, 1.0f) * alpha,
            std::min(rgb.y * brightness + sheen, 1.0f) * alpha,
            std::min(rgb.z * brightness + sheen, 1.0f) * alpha, alpha };
        return true;
    }
};

} // namespace kelvara::app::soft
