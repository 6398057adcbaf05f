#pragma once
// The CPU programs of the snow pipelines (alpha and add, pile, ball, sprite, erase), line for line the
// GLSL of SnowShaders.cpp.

#include "Kelvara/Gpu/SoftwareGlsl.hpp"
#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara::app::soft {

// Flakes, glints and splats (snowVertex, snowFragment): a textured quad, or a streak tapering to its tail.
struct SnowProgram {
    static constexpr int varyings = 4; // uv, alpha, taper
    static constexpr std::array<int, 2> textureCoordinates { 0, -1 };

    static Corner vertex(const VertexInput& input)
    {
        const auto& r = recordOf<SnowInstance>(input);
        const Float2 c = glsl::quadCorner(input.vertexId);
        Float2 p { r.position.x + (c.x - 0.5f) * r.size, r.position.y + (c.y - 0.5f) * r.size };
        float taper = 0;
        const float len = std::sqrt(r.streak.x * r.streak.x + r.streak.y * r.streak.y);
        if (len > 0.5f) {
            const Float2 along { r.streak.x / len, r.streak.y / len };
            const Float2 across { -along.y, along.x };
            const float s = (c.x - 0.5f) * (r.size + len);
            const float t = (c.y - 0.5f) * r.size * 0.7f;
            p = { r.position.x + along.x * s + across.x * t, r.position.y + along.y * s + across.y * t };
            taper = 1;
        }
        Corner corner = cornerAt(input, p);
        corner.v[0] = c.x;
        corner.v[1] = c.y;
        corner.v[2] = r.alpha;
        corner.v[3] = taper;
        return corner;
    }

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures& textures, Float4& colour)
    {
        const float u = at.v[0];
        // Only streaks taper: a disc's tail is 1, without the smoothstep's division.
        const float taper = at.v[3];
        const float tail
            = taper > 0 ? glsl::mix(1, glsl::mix(0.1f, 1, glsl::smoothstep(0, 0.85f, u)), taper) : 1;
        const Float4 t = sample(textures.unit[0], u, at.v[1]);
        const float k = at.v[2] * tail;
        colour = { t.r * k, t.g * k, t.b * k, t.a * k };
        return true;
    }

    // A disc's colour is its texture times its alpha: unrotated, it may be drawn as a textured
    // rectangle. Streaks, which taper, give a factor of −1 and are shaded pixel by pixel.
    template <class Values>
    static float rectangleFactor(const Values& base, const Values& dx, const Values& dy)
    {
        if (base[3] != 0 || dx[3] != 0 || dy[3] != 0 || dx[2] != 0 || dy[2] != 0 || dy[0] != 0 || dx[1] != 0)
            return -1;
        return base[2];
    }
};

// The pile mesh and the fallback shapes (pileVertex, pileFragment): a colour per vertex.
struct PileProgram {
    static constexpr int varyings = 4;

    static Corner vertex(const VertexInput& input)
    {
        const auto& r = recordOf<PileVertex>(input);
        Corner corner = cornerAt(input, r.position);
        corner.v[0] = r.color.r;
        corner.v[1] = r.color.g;
        corner.v[2] = r.color.b;
        corner.v[3] = r.color.a;
        return corner;
    }

    static bool shade(const Corner& at, const Textures&, Float4& colour)
    {
        colour = { at.v[0], at.v[1], at.v[2], at.v[3] };
        return true;
    }
};

// Snowballs and soft dark ellipses (ballVertex, ballFragment).
struct BallProgram {
    static constexpr int varyings = 6; // uv, grain, kind, alpha

    static Corner vertex(const VertexInput& input)
    {
        const auto& r = recordOf<BallInstance>(input);
        const Float2 c = glsl::quadCorner(input.vertexId);
        Corner corner = cornerAt(
            input, { r.center.x + (c.x * 2 - 1) * r.halfSize.x, r.center.y + (c.y * 2 - 1) * r.halfSize.y });
        const float dx = c.x - 0.5f;
        const float dy = c.y - 0.5f;
        const float cs = std::cos(r.spin);
        const float sn = std::sin(r.spin);
        // The grain keeps its size on every ball: one tile spans about 22 points.
        const float grain = std::max(0.6f, r.halfSize.x / 11.0f);
        corner.v[0] = c.x;
        corner.v[1] = c.y;
        corner.v[2] = (dx * cs - dy * sn) * grain + 0.5f;
        corner.v[3] = (dx * sn + dy * cs) * grain + 0.5f;
        corner.v[4] = r.kind;
        corner.v[5] = r.alpha;
        return corner;
    }

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures& textures, Float4& colour)
    {
        const float alpha = at.v[5];
        if (at.v[4] > 0.5f) {
            const float qx = at.v[0] * 2 - 1;
            const float qy = at.v[1] * 2 - 1;
            float a = glsl::clamp01(1 - (qx * qx + qy * qy));
            a = a * a * 0.3f * alpha;
            colour = { 0.08f * a, 0.12f * a, 0.2f * a, a };
            return true;
        }
        Float4 c = sample(textures.unit[0], at.v[0], at.v[1]);
        const Float4 t = sample(textures.unit[1], at.v[2], at.v[3]);
        const float brightness = c.a > 0 ? (c.r + c.g + c.b) * 0.333f / c.a : 1.0f;
        const float darker = 1 - 0.10f * t.r - 0.07f * t.g;
        const float lighter = c.a * 0.05f * t.g * brightness;
        c.r = c.r * darker + lighter;
        c.g = c.g * darker + lighter;
        c.b = c.b * darker + lighter;
        colour = { c.r * alpha, c.g * alpha, c.b * alpha, c.a * alpha };
        return true;
    }
};

// spriteVertex: a picture's quad mapped by an affine transform from picture pixels to points.
inline Corner spriteCorner(const VertexInput& input)
{
    const auto& r = recordOf<SpriteInstance>(input);
    const Float2 c = glsl::quadCorner(input.vertexId);
    const float px = c.x * r.size.x;
    const float py = c.y * r.size.y;
    Corner corner = cornerAt(
        input, { r.col0.x * px + r.col1.x * py + r.origin.x, r.col0.y * px + r.col1.y * py + r.origin.y });
    corner.v[0] = c.x;
    corner.v[1] = c.y;
    corner.v[2] = r.tint.r;
    corner.v[3] = r.tint.g;
    corner.v[4] = r.tint.b;
    corner.v[5] = r.tint.a;
    return corner;
}

// Pictures of drawers and text (spriteVertex, spriteFragment), tinted.
struct SpriteProgram {
    static constexpr int varyings = 6; // uv, tint
    static constexpr std::array<int, 2> textureCoordinates { 0, -1 };

    static Corner vertex(const VertexInput& input) { return spriteCorner(input); }

    [[gnu::always_inline]] static bool shade(const Corner& at, const Textures& textures, Float4& colour)
    {
        const Float4 s = sample(textures.unit[0], at.v[0], at.v[1]);
        const float a = at.v[5];
        colour = { s.r * at.v[2] * a, s.g * at.v[3] * a, s.b * at.v[4] * a, s.a * a };
        return true;
    }

    // An unturned picture in white (most of them) is its texture times the tint's alpha, so it may be
    // drawn as a textured rectangle; a coloured tint gives −1.
    template <class Values>
    static float rectangleFactor(const Values& base, const Values& dx, const Values& dy)
    {
        if (dy[0] != 0 || dx[1] != 0 || base[2] != 1 || base[3] != 1 || base[4] != 1)
            return -1;
        for (std::size_t k = 2; k < 6; ++k) {
            if (dx[k] != 0 || dy[k] != 0)
                return -1;
        }
        return base[5];
    }
};

// Clears a sprite's quad to transparent (spriteVertex, eraseFragment; drawn with blending off).
struct EraseProgram {
    static constexpr int varyings = 0;

    static Corner vertex(const VertexInput& input) { return spriteCorner(input); }

    static bool shade(const Corner&, const Textures&, Float4& colour)
    {
        colour = {};
        return true;
    }
};

} // namespace kelvara::app::soft
