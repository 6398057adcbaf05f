#pragma once
// Triangles drawn on the CPU the way OpenGL draws them on this machine's software rasteriser: sampled
// at pixel centres with GL's top-left fill rule (no antialiasing), values interpolated linearly, shaded
// by a pipeline's program and blended into premultiplied 0xAARRGGBB words with 8-bit rounding.
// The program is a template argument so that its shading inlines into the pixel loop.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvara::app::soft {

// Where triangles land: rows top first.
struct Canvas {
    std::uint32_t* pixels = nullptr;
    int stride = 0; // words per row
    int width = 0;
    int height = 0;
};

// Pixels a draw may touch, half open, origin top-left.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

// The whole target, cut by a GL scissor box (bottom-left origin).
ClipRect clipOf(TargetSize target, const ScissorBox* scissor);

// Marks the fixed-size tiles a drawn triangle's box covers, so that a frame knows what it touched.
struct TileMarks {
    std::uint8_t* marks = nullptr; // one byte per tile, rows of `columns`
    int columns = 0;
    int shift = 3; // tile side = 1 << shift pixels
    void mark(int left, int top, int right, int bottom) const
    {
        if (marks == nullptr)
            return;
        const int c0 = left >> shift;
        const int c1 = (right - 1) >> shift;
        const int r1 = (bottom - 1) >> shift;
        for (int r = top >> shift; r <= r1; ++r)
            std::fill(marks + r * columns + c0, marks + r * columns + c1 + 1, std::uint8_t { 1 });
    }
};

namespace raster {

// Sub-pixel precision of the snapped corners, as GL rasterisers do (8 bits).
inline constexpr int subBits = 8;
inline constexpr std::int64_t one = std::int64_t { 1 } << subBits;
inline constexpr float guard = 65536; // corners are clamped this far out

inline int toByte(float c)
{
    c = c < 0 ? 0 : (c > 1 ? 1 : c);
    return static_cast<int>(c * 255 + 0.5f);
}

// a·b / 255, rounded, as the 8-bit blend units do.
inline int times(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

template <Blend B> inline std::uint32_t blend(std::uint32_t dst, const Float4& src)
{
    const int sr = toByte(src.r);
    const int sg = toByte(src.g);
    const int sb = toByte(src.b);
    const int sa = toByte(src.a);
    if constexpr (B == Blend::off) {
        return static_cast<std::uint32_t>(sa << 24 | sr << 16 | sg << 8 | sb);
    } else {
        const int da = static_cast<int>(dst >> 24);
        const int dr = static_cast<int>(dst >> 16 & 0xff);
        const int dg = static_cast<int>(dst >> 8 & 0xff);
        const int db = static_cast<int>(dst & 0xff);
        int a = 0, r = 0, g = 0, b = 0;
        if constexpr (B == Blend::add) {
            a = sa + da, r = sr + dr, g = sg + dg, b = sb + db;
        } else {
            const int keep = 255 - sa;
            a = sa + times(da, keep), r = sr + times(dr, keep), g = sg + times(dg, keep),
            b = sb + times(db, keep);
        }
        a = std::min(a, 255), r = std::min(r, 255), g = std::min(g, 255), b = std::min(b, 255);
        return static_cast<std::uint32_t>(a << 24 | r << 16 | g << 8 | b);
    }
}

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) // b > 0
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

template <class P> constexpr int varyingsOf()
{
    if constexpr (requires { P::varyings; })
        return P::varyings;
    else
        return varyingCount;
}

// Which values hold each texture unit's coordinates (u at k, v at k + 1); −1 for none.
template <class P> constexpr std::array<int, 2> textureCoordinatesOf()
{
    if constexpr (requires { P::textureCoordinates; })
        return P::textureCoordinates;
    else
        return { -1, -1 };
}

// GL's level of detail: log2 of the largest texel step per pixel (llvmpipe's approximation of the
// length of the steps), constant over an affine triangle.
inline float levelOfDetail(const Texture& texture, float dudx, float dvdx, float dudy, float dvdy)
{
    const auto w = static_cast<float>(texture.width);
    const auto h = static_cast<float>(texture.height);
    const float rho
        = std::max({ std::abs(dudx * w), std::abs(dudy * w), std::abs(dvdx * h), std::abs(dvdy * h) });
    return std::log2(rho);
}

inline std::int64_t snap(float v)
{
    v = std::clamp(v, -guard, guard);
    return static_cast<std::int64_t>(std::lround(v * static_cast<float>(one)));
}

// One edge a→b: E(p) = (b.x − a.x)(p.y − a.y) − (b.y − a.y)(p.x − a.x), positive inside once the
// triangle is turned so its area is positive. Pixels exactly on an edge belong to left edges and to
// bottom ones: GL's top-left rule, its rows counting upwards.
struct Edge {
    std::int64_t stepX = 0; // E change per pixel to the right
    std::int64_t stepY = 0; // per pixel down
    std::int64_t origin = 0; // E at the centre of pixel (0, 0), minus one unless top or left
    void set(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
    {
        const std::int64_t dx = bx - ax;
        const std::int64_t dy = by - ay;
        stepX = -dy * one;
        stepY = dx * one;
        const std::int64_t cx = one / 2 - ax;
        const std::int64_t cy = one / 2 - ay;
        const bool leftOrBottom = dy < 0 || (dy == 0 && dx < 0);
        origin = dx * cy - dy * cx - (leftOrBottom ? 0 : 1);
    }
};

} // namespace raster

// Draws one triangle of program P with blend B, clipped to `clip` (already inside the canvas).
template <class P, Blend B>
void drawTriangle(const Canvas& canvas, const ClipRect& clip, const Textures& textures,
    const TileMarks& tiles, const Corner& c0, const Corner& c1, const Corner& c2)
{
    using namespace raster;
    constexpr int n = varyingsOf<P>();
    if (!std::isfinite(c0.x + c0.y + c1.x + c1.y + c2.x + c2.y))
        return;
    std::int64_t x0 = snap(c0.x), y0 = snap(c0.y);
    std::int64_t x1 = snap(c1.x), y1 = snap(c1.y);
    std::int64_t x2 = snap(c2.x), y2 = snap(c2.y);
    const Corner* a = &c0;
    const Corner* b = &c1;
    const Corner* c = &c2;
    std::int64_t area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(b, c);
        std::swap(x1, x2);
        std::swap(y1, y2);
        area = -area;
    }
    // Pixels whose centres may lie inside: the snapped box, cut by the clip.
    const auto firstPixel = [](std::int64_t v) { return floorDiv(v - one / 2 + one - 1, one); };
    const auto lastPixel = [](std::int64_t v) { return floorDiv(v - one / 2, one); };
    const int left
        = static_cast<int>(std::max<std::int64_t>(clip.left, firstPixel(std::min({ x0, x1, x2 }))));
    const int top = static_cast<int>(std::max<std::int64_t>(clip.top, firstPixel(std::min({ y0, y1, y2 }))));
    const int right
        = static_cast<int>(std::min<std::int64_t>(clip.right - 1, lastPixel(std::max({ x0, x1, x2 })))) + 1;
    const int bottom
        = static_cast<int>(std::min<std::int64_t>(clip.bottom - 1, lastPixel(std::max({ y0, y1, y2 })))) + 1;
    if (left >= right || top >= bottom)
        return;
    tiles.mark(left, top, right, bottom);

    std::array<Edge, 3> edges;
    edges[0].set(x0, y0, x1, y1);
    edges[1].set(x1, y1, x2, y2);
    edges[2].set(x2, y2, x0, y0);

    // Planes of the values: v(px, py) at pixel centres, from the corners' snapped places.
    const float fx1 = static_cast<float>(x1 - x0) / one, fy1 = static_cast<float>(y1 - y0) / one;
    const float fx2 = static_cast<float>(x2 - x0) / one, fy2 = static_cast<float>(y2 - y0) / one;
    const float inverse = 1.0f / (fx1 * fy2 - fx2 * fy1);
    const float ax = static_cast<float>(x0) / one, ay = static_cast<float>(y0) / one;
    std::array<float, n> dx {}, dy {}, base {};
    for (int k = 0; k < n; ++k) {
        const float d1 = b->v[static_cast<std::size_t>(k)] - a->v[static_cast<std::size_t>(k)];
        const float d2 = c->v[static_cast<std::size_t>(k)] - a->v[static_cast<std::size_t>(k)];
        dx[static_cast<std::size_t>(k)] = (d1 * fy2 - d2 * fy1) * inverse;
        dy[static_cast<std::size_t>(k)] = (d2 * fx1 - d1 * fx2) * inverse;
        base[static_cast<std::size_t>(k)] = a->v[static_cast<std::size_t>(k)]
            - ax * dx[static_cast<std::size_t>(k)] - ay * dy[static_cast<std::size_t>(k)];
    }

    Textures lodded = textures;
    constexpr std::array<int, 2> uvs = textureCoordinatesOf<P>();
    for (std::size_t unit = 0; unit < 2; ++unit) {
        const auto k = static_cast<std::size_t>(uvs[unit]);
        if (uvs[unit] >= 0 && uvs[unit] + 1 < n && lodded.unit[unit].mipmapCount > 0)
            lodded.unit[unit].lod = levelOfDetail(lodded.unit[unit], dx[k], dx[k + 1], dy[k], dy[k + 1]);
    }

    Corner at;
    for (int py = top; py < bottom; ++py) {
        // The row's span: where all three edges hold.
        std::int64_t from = left;
        std::int64_t to = right - 1;
        for (const Edge& e : edges) {
            const std::int64_t row = e.origin + e.stepY * py; // E at pixel (0, py)
            if (e.stepX > 0)
                from = std::max(from, floorDiv(-row + e.stepX - 1, e.stepX));
            else if (e.stepX < 0)
                to = std::min(to, floorDiv(row, -e.stepX));
            else if (row < 0)
                to = -1;
        }
        if (from > to)
            continue;
        const auto first = static_cast<int>(from);
        const auto last = static_cast<int>(to);
        const float cy = static_cast<float>(py) + 0.5f;
        at.y = cy;
        for (int k = 0; k < n; ++k)
            at.v[static_cast<std::size_t>(k)] = base[static_cast<std::size_t>(k)]
                + dy[static_cast<std::size_t>(k)] * cy
                + dx[static_cast<std::size_t>(k)] * (static_cast<float>(first) + 0.5f);
        std::uint32_t* out = canvas.pixels + static_cast<std::ptrdiff_t>(py) * canvas.stride;
        for (int px = first; px <= last; ++px) {
            at.x = static_cast<float>(px) + 0.5f;
            Float4 colour;
            if (P::shade(at, lodded, colour))
                out[px] = blend<B>(out[px], colour);
            for (int k = 0; k < n; ++k)
                at.v[static_cast<std::size_t>(k)] += dx[static_cast<std::size_t>(k)];
        }
    }
}

} // namespace kelvara::app::soft
