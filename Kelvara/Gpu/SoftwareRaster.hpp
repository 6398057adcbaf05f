#pragma once
// Triangles drawn on the CPU the way OpenGL draws them on this machine's software rasteriser: sampled
// at pixel centres with GL's top-left fill rule (no antialiasing), values interpolated linearly, shaded
// by a pipeline's program and blended into premultiplied 0xAARRGGBB words with 8-bit rounding.
// The program is a template argument so that its shading inlines into the pixel loop.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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
    bool operator==(const ClipRect&) const = default;
};

// The pixels a draw writes: when marks are given, only those in marked tiles.
struct Cut {
    const std::uint8_t* marks = nullptr; // one byte per tile, rows of `columns`
    int columns = 0;
    int shift = 3; // tile side = 1 << shift pixels
    // The marks of the tiles along pixel row py; null when every pixel counts.
    const std::uint8_t* rowMarks(int py) const
    {
        return marks == nullptr ? nullptr : marks + static_cast<std::ptrdiff_t>(py >> shift) * columns;
    }
};

// The whole target, cut by a GL scissor box (bottom-left origin).
ClipRect clipOf(TargetSize target, const ScissorBox* scissor);

namespace raster {

// Sub-pixel precision of the snapped corners, as GL rasterisers do (8 bits).
inline constexpr int subBits = 8;
inline constexpr std::int64_t one = std::int64_t { 1 } << subBits;
inline constexpr float guard = 65536; // corners are clamped this far out
inline constexpr int narrow = 24; // pixels: triangles up to this wide test every pixel of their box

inline std::uint32_t toByte(float c)
{
    c = c < 0 ? 0 : (c > 1 ? 1 : c);
    return static_cast<std::uint32_t>(c * 255 + 0.5f);
}

// a·b / 255, rounded, as the 8-bit blend units do.
inline int times(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Two channels at a time, each in its own 16-bit lane (0x00XX00YY).
constexpr std::uint32_t lanes = 0x00ff00ffu;

// Lane sums of up to 510, held at 255.
inline std::uint32_t saturated(std::uint32_t sum)
{
    const std::uint32_t over = sum & 0x01000100u;
    return (sum | (over - (over >> 8))) & lanes;
}

// Both lanes × k / 255, rounded like times().
inline std::uint32_t timesLanes(std::uint32_t pair, std::uint32_t k)
{
    const std::uint32_t t = pair * k + 0x00800080u;
    return ((t + ((t >> 8) & lanes)) >> 8) & lanes;
}

// A premultiplied source of 8-bit channels, two to a word (red and blue, alpha and green), onto dst.
template <Blend B>
[[gnu::always_inline]] inline std::uint32_t blendLanes(std::uint32_t dst, std::uint32_t rb, std::uint32_t ag)
{
    const std::uint32_t sa = ag >> 16;
    if constexpr (B == Blend::off)
        return ag << 8 | rb;
    std::uint32_t dstRb = dst & lanes;
    std::uint32_t dstAg = (dst >> 8) & lanes;
    if constexpr (B == Blend::over) {
        dstRb = timesLanes(dstRb, 255 - sa);
        dstAg = timesLanes(dstAg, 255 - sa);
    }
    return saturated(ag + dstAg) << 8 | saturated(rb + dstRb);
}

template <Blend B> [[gnu::always_inline]] inline std::uint32_t blend(std::uint32_t dst, const Float4& src)
{
    return blendLanes<B>(dst, toByte(src.r) << 16 | toByte(src.b), toByte(src.a) << 16 | toByte(src.g));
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

// Where a program whose pixels beyond a unit disc discard holds the disc's coordinates (x at k, y at
// k + 1); −1 for programs that draw their whole primitive.
template <class P> constexpr int discOf()
{
    if constexpr (requires { P::disc; })
        return P::disc;
    else
        return -1;
}

// log2 as llvmpipe takes it for the level of detail: the exponent plus the mantissa less one, exact at
// powers of two and straight between them.
inline float fastLog2(float x)
{
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const auto exponent = static_cast<int>((bits >> 23) & 0xffu) - 127;
    const float mantissa = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u);
    return static_cast<float>(exponent) + (mantissa - 1.0f);
}

// GL's level of detail: log2 of the longer texel step per pixel, across or down, constant over an
// affine triangle; taken as llvmpipe takes it, half the fast log2 of the squared length.
inline float levelOfDetail(const Texture& texture, float dudx, float dvdx, float dudy, float dvdy)
{
    const auto w = static_cast<float>(texture.width);
    const auto h = static_cast<float>(texture.height);
    const float across = dudx * w * (dudx * w) + dvdx * h * (dvdx * h);
    const float down = dudy * w * (dudy * w) + dvdy * h * (dvdy * h);
    return 0.5f * fastLog2(std::max(across, down));
}

inline std::int64_t snap(float v)
{
    v = std::clamp(v, -guard, guard);
    const float scaled = v * static_cast<float>(one);
    return static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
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

namespace raster {

// The values' planes over a primitive, v(x, y) = base + dx·x + dy·y at pixel centres, and the textures
// with the level of detail those planes give.
template <int N> struct Planes {
    std::array<float, N> base {};
    std::array<float, N> dx {};
    std::array<float, N> dy {};
};

template <class P, int N> Textures withLevelOfDetail(const Textures& textures, const Planes<N>& planes)
{
    Textures lodded = textures;
    constexpr std::array<int, 2> uvs = textureCoordinatesOf<P>();
    for (std::size_t unit = 0; unit < 2; ++unit) {
        const auto k = static_cast<std::size_t>(uvs[unit]);
        if (uvs[unit] >= 0 && uvs[unit] + 1 < N && lodded.unit[unit].mipmapCount > 0)
            lodded.unit[unit].lod = levelOfDetail(
                lodded.unit[unit], planes.dx[k], planes.dx[k + 1], planes.dy[k], planes.dy[k + 1]);
    }
    return lodded;
}

// Cuts pixels first…last of row py to those whose centres may lie inside the unit disc of the values
// at k and k + 1, a pixel wider on each side than the disc; false when none may. The program still
// discards beyond the disc: this only spares it the pixels that surely are.
template <int N> inline bool cutToDisc(const Planes<N>& planes, std::size_t k, int py, int& first, int& last)
{
    const float cy = static_cast<float>(py) + 0.5f;
    const float cx = static_cast<float>(first) + 0.5f;
    // Along the row from `first`: x(i) = x0 + dx·i, y(i) = y0 + dy·i, inside where
    // a·i² + 2b·i + c < 1.
    const double x0 = planes.base[k] + planes.dy[k] * cy + planes.dx[k] * cx;
    const double y0 = planes.base[k + 1] + planes.dy[k + 1] * cy + planes.dx[k + 1] * cx;
    const double dx = planes.dx[k];
    const double dy = planes.dx[k + 1];
    const double a = dx * dx + dy * dy;
    const double b = x0 * dx + y0 * dy;
    const double c = x0 * x0 + y0 * y0 - 1.0;
    if (!(a > 1e-12))
        return c < 1e-3;
    const double reach = b * b - a * c;
    if (reach < 0)
        return false;
    const double root = std::sqrt(reach);
    const double from = std::floor((-b - root) / a) - 1;
    const double to = std::ceil((-b + root) / a) + 1;
    const int count = last - first;
    if (to < 0 || from > count)
        return false;
    last = first + static_cast<int>(std::min<double>(to, count));
    first += static_cast<int>(std::max(from, 0.0));
    return true;
}

// Shades the pixels of first…last of row py that the cut lets through. The values step from the row's
// first pixel however the row is cut, so a pixel shades alike in a whole frame and in a frame drawn
// again only where it changed.
template <class P, Blend B, int N>
inline void shadeRow(const Canvas& canvas, const Textures& textures, const Planes<N>& planes, int py,
    int first, int last, const Cut& cut)
{
    constexpr int disc = discOf<P>();
    if constexpr (disc >= 0) {
        static_assert(disc + 1 < N, "the disc's coordinates are among the interpolated values");
        if (!cutToDisc(planes, static_cast<std::size_t>(disc), py, first, last))
            return;
    }
    int from = first;
    int to = last;
    const std::uint8_t* marks = cut.rowMarks(py);
    if (marks != nullptr && from <= to) {
        int c0 = from >> cut.shift;
        int c1 = to >> cut.shift;
        while (c0 <= c1 && marks[c0] == 0)
            ++c0;
        while (c1 >= c0 && marks[c1] == 0)
            --c1;
        from = std::max(from, c0 << cut.shift);
        to = std::min(to, ((c1 + 1) << cut.shift) - 1);
    }
    if (from > to)
        return;
    Corner at;
    const float cy = static_cast<float>(py) + 0.5f;
    const float cx = static_cast<float>(first) + 0.5f;
    at.y = cy;
    for (std::size_t k = 0; k < static_cast<std::size_t>(N); ++k)
        at.v[k] = planes.base[k] + planes.dy[k] * cy + planes.dx[k] * cx;
    const auto skip = [&](int count) {
        for (int i = 0; i < count; ++i)
            for (std::size_t k = 0; k < static_cast<std::size_t>(N); ++k)
                at.v[k] += planes.dx[k];
    };
    std::uint32_t* out = canvas.pixels + static_cast<std::ptrdiff_t>(py) * canvas.stride;
    const auto shade = [&](int a, int b) {
        for (int px = a; px <= b; ++px) {
            at.x = static_cast<float>(px) + 0.5f;
            Float4 colour;
            if (P::shade(at, textures, colour))
                out[px] = blend<B>(out[px], colour);
            for (std::size_t k = 0; k < static_cast<std::size_t>(N); ++k)
                at.v[k] += planes.dx[k];
        }
    };
    skip(from - first);
    if (marks == nullptr) {
        shade(from, to);
        return;
    }
    for (int a = from; a <= to;) {
        const int b = std::min(to, (((a >> cut.shift) + 1) << cut.shift) - 1);
        if (marks[a >> cut.shift] != 0)
            shade(a, b);
        else
            skip(b - a + 1);
        a = b + 1;
    }
}

// The first k with row + k·step ≥ 0 (step > 0), without a 64-bit division per row.
inline std::int64_t firstInside(std::int64_t row, std::int64_t step)
{
    auto k = static_cast<std::int64_t>(std::ceil(static_cast<double>(-row) / static_cast<double>(step)));
    while (row + (k - 1) * step >= 0)
        --k;
    while (row + k * step < 0)
        ++k;
    return k;
}

// The last k with row − k·step ≥ 0 (step > 0).
inline std::int64_t lastInside(std::int64_t row, std::int64_t step)
{
    auto k = static_cast<std::int64_t>(std::floor(static_cast<double>(row) / static_cast<double>(step)));
    while (row - (k + 1) * step >= 0)
        ++k;
    while (row - k * step < 0)
        --k;
    return k;
}

} // namespace raster

// Draws one triangle of program P with blend B, clipped to `clip` (already inside the canvas), into the
// pixels the cut lets through alone: the pixels there come out as when the whole triangle is drawn.
template <class P, Blend B>
void drawTriangle(const Canvas& canvas, const ClipRect& clip, const Cut& cut, const Textures& textures,
    const Corner& c0, const Corner& c1, const Corner& c2)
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
    const std::int64_t area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(b, c);
        std::swap(x1, x2);
        std::swap(y1, y2);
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

    std::array<Edge, 3> edges;
    edges[0].set(x0, y0, x1, y1);
    edges[1].set(x1, y1, x2, y2);
    edges[2].set(x2, y2, x0, y0);

    // The planes through the corners' snapped places.
    const float fx1 = static_cast<float>(x1 - x0) / one, fy1 = static_cast<float>(y1 - y0) / one;
    const float fx2 = static_cast<float>(x2 - x0) / one, fy2 = static_cast<float>(y2 - y0) / one;
    const float inverse = 1.0f / (fx1 * fy2 - fx2 * fy1);
    const float ax = static_cast<float>(x0) / one, ay = static_cast<float>(y0) / one;
    Planes<n> planes;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        const float d1 = b->v[k] - a->v[k];
        const float d2 = c->v[k] - a->v[k];
        planes.dx[k] = (d1 * fy2 - d2 * fy1) * inverse;
        planes.dy[k] = (d2 * fx1 - d1 * fx2) * inverse;
        planes.base[k] = a->v[k] - ax * planes.dx[k] - ay * planes.dy[k];
    }
    const Textures lodded = withLevelOfDetail<P>(textures, planes);

    if (right - left <= narrow) {
        // Narrow: walk the row's pixels, three additions each, and keep where all three edges hold.
        std::array<std::int64_t, 3> rowStart;
        for (std::size_t i = 0; i < 3; ++i)
            rowStart[i] = edges[i].origin + edges[i].stepY * top + edges[i].stepX * left;
        for (int py = top; py < bottom; ++py) {
            std::array<std::int64_t, 3> e = rowStart;
            for (std::size_t i = 0; i < 3; ++i)
                rowStart[i] += edges[i].stepY;
            int first = -1;
            int last = -1;
            for (int px = left; px < right; ++px) {
                if ((e[0] | e[1] | e[2]) >= 0) {
                    first = first < 0 ? px : first;
                    last = px;
                } else if (first >= 0) {
                    break;
                }
                for (std::size_t i = 0; i < 3; ++i)
                    e[i] += edges[i].stepX;
            }
            if (first >= 0)
                shadeRow<P, B>(canvas, lodded, planes, py, first, last, cut);
        }
        return;
    }
    for (int py = top; py < bottom; ++py) {
        // The row's span: where all three edges hold.
        std::int64_t from = left;
        std::int64_t to = right - 1;
        for (const Edge& e : edges) {
            const std::int64_t row = e.origin + e.stepY * py; // E at pixel (0, py)
            if (e.stepX > 0)
                from = std::max(from, firstInside(row, e.stepX));
            else if (e.stepX < 0)
                to = std::min(to, lastInside(row, -e.stepX));
            else if (row < 0)
                to = -1;
        }
        if (from <= to)
            shadeRow<P, B>(canvas, lodded, planes, py, static_cast<int>(from), static_cast<int>(to), cut);
    }
}

namespace raster {

// The columns the textured path takes at a time; their taps live on the stack.
inline constexpr int texturedWidth = 128;

// The horizontal taps of one level over some of a rectangle's columns, u = u0 + du·x at pixel centres
// accumulated from the left as a row's shading accumulates it; answers u past the last of them.
inline float columnTaps(
    std::array<detail::Tap, texturedWidth>& taps, const Texture& level, float u, float du, int count)
{
    for (int i = 0; i < count; ++i, u += du)
        taps[static_cast<std::size_t>(i)] = detail::clampedTap(u, level.width);
    return u;
}

} // namespace raster

// A texture times one factor over an axis-aligned rectangle: what the program would shade, with the
// filter taps found once per column and row instead of per pixel. Answers false, drawing nothing, where
// it cannot (no texture, a repeating one, a factor outside 0…1, values that vary across what they
// should not). Only the pixels of the box the cut lets through are written, as when the whole box is.
template <Blend B>
bool drawTexturedRectangle(const Canvas& canvas, const Texture& texture, float uBase, float du, float vBase,
    float dv, float factor, const ClipRect& box, const Cut& cut)
{
    using namespace raster;
    if (B == Blend::off || texture.rgba == nullptr || texture.width <= 0 || texture.height <= 0
        || texture.repeat || !(factor >= 0 && factor <= 1) || !std::isfinite(uBase + du + vBase + dv))
        return false;
    const Levels levels = levelsAt(texture, texture.lod);
    const bool both = levels.weight > 0;
    // Where every texel a pixel reads is clear it shades to nothing, which leaves the canvas as it is.
    const bool spans = levels.near->spans != nullptr && (!both || levels.far->spans != nullptr);
    const auto opaque = [](const Texture& level, const detail::Tap& row) {
        return std::pair { std::min(level.spans[2 * row.first], level.spans[2 * row.second]),
            std::max(level.spans[2 * row.first + 1], level.spans[2 * row.second + 1]) };
    };
    std::array<detail::Tap, texturedWidth> nearColumns;
    std::array<detail::Tap, texturedWidth> farColumns;
    // The shading's colour is the texel / 255 · factor, back to 8 bits: texel · factor, rounded.
    const auto k = static_cast<std::uint64_t>(std::lround(factor * 65536.0f));
    const auto scaled = [k](std::uint32_t lanes2) {
        const std::uint64_t wide = (lanes2 & 0xffu) | static_cast<std::uint64_t>(lanes2 >> 16) << 32;
        const std::uint64_t product = (wide * k + 0x0000800000008000ull) >> 16;
        return static_cast<std::uint32_t>(product & 0x1ffu)
            | static_cast<std::uint32_t>(product >> 32 & 0x1ffu) << 16;
    };
    // Columns step from the box's left edge, rows are found each on their own.
    float u = uBase + du * (static_cast<float>(box.left) + 0.5f);
    if (box.empty())
        return true;
    for (int left = box.left; left < box.right; left += texturedWidth) {
        const int width = std::min(texturedWidth, box.right - left);
        if (both)
            columnTaps(farColumns, *levels.far, u, du, width);
        u = columnTaps(nearColumns, *levels.near, u, du, width);
        // Flakes land anywhere on the canvas: ask for all their rows at once rather than wait on each.
        for (int py = box.top; py < box.bottom; ++py) {
            const std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(py) * canvas.stride;
            __builtin_prefetch(row + left, 1);
            __builtin_prefetch(row + left + width - 1, 1);
        }
        for (int py = box.top; py < box.bottom; ++py) {
            const float v = vBase + dv * (static_cast<float>(py) + 0.5f);
            const detail::Tap nearRow = detail::clampedTap(v, levels.near->height);
            const detail::Tap farRow = both ? detail::clampedTap(v, levels.far->height) : nearRow;
            std::uint32_t* out = canvas.pixels + static_cast<std::ptrdiff_t>(py) * canvas.stride + left;
            const std::uint8_t* marks = cut.rowMarks(py);
            // Texel columns that may hold colour: without spans every one, and none of the far level.
            std::pair<int, int> nearOpaque { 0, std::numeric_limits<int>::max() };
            std::pair<int, int> farOpaque { 1, 0 };
            if (spans) {
                nearOpaque = opaque(*levels.near, nearRow);
                if (both)
                    farOpaque = opaque(*levels.far, farRow);
                if (nearOpaque.first > nearOpaque.second && farOpaque.first > farOpaque.second)
                    continue;
            }
            for (int i = 0; i < width; ++i) {
                if (marks != nullptr && marks[(left + i) >> cut.shift] == 0)
                    continue;
                const detail::Tap& nearColumn = nearColumns[static_cast<std::size_t>(i)];
                const detail::Tap& farColumn = farColumns[static_cast<std::size_t>(i)];
                const bool nearClear
                    = nearColumn.second < nearOpaque.first || nearColumn.first > nearOpaque.second;
                if (nearClear
                    && (!both || farColumn.second < farOpaque.first || farColumn.first > farOpaque.second))
                    continue;
                detail::Packed t = detail::filtered(*levels.near, nearColumn, nearRow);
                if (both)
                    t = detail::lerp(t, detail::filtered(*levels.far, farColumn, farRow), levels.weight);
                // Texels hold R, G, B, A from the low byte up; the canvas wants red above blue.
                const std::uint32_t rb = scaled(t.rb);
                out[i] = blendLanes<B>(out[i], (rb & 0xffu) << 16 | rb >> 16, scaled(t.ga));
            }
        }
    }
    return true;
}

// Draws the quad of corners 0, 1, 2, 3 (the strip's triangles 0 1 2 and 1 3 2) as one rectangle when it
// is one: unrotated, with values that are one plane over it. Answers false, drawing nothing, otherwise.
// Pixels on its edges go as the two triangles' would: left and bottom edges own them. Only the pixels
// the cut lets through are written, as when the whole quad is.
template <class P, Blend B>
bool drawRectangle(const Canvas& canvas, const ClipRect& clip, const Cut& cut, const Textures& textures,
    const Corner& c0, const Corner& c1, const Corner& c2, const Corner& c3)
{
    using namespace raster;
    constexpr int n = varyingsOf<P>();
    if (!std::isfinite(c0.x + c0.y + c1.x + c1.y + c2.x + c2.y + c3.x + c3.y))
        return true;
    const std::int64_t x0 = snap(c0.x), y0 = snap(c0.y), x1 = snap(c1.x), y2 = snap(c2.y);
    if (snap(c1.y) != y0 || snap(c2.x) != x0 || snap(c3.x) != x1 || snap(c3.y) != y2)
        return false;
    if (x0 == x1 || y0 == y2)
        return true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        const float far = c1.v[k] + c2.v[k] - c0.v[k];
        if (std::abs(c3.v[k] - far) > 1e-5f * (1 + std::abs(far)))
            return false;
    }
    const std::int64_t xLow = std::min(x0, x1), xHigh = std::max(x0, x1);
    const std::int64_t yLow = std::min(y0, y2), yHigh = std::max(y0, y2);
    // Centres with xLow ≤ x < xHigh and yLow < y ≤ yHigh.
    const auto left = static_cast<int>(std::max<std::int64_t>(clip.left, -floorDiv(-(xLow - one / 2), one)));
    const auto right
        = static_cast<int>(std::min<std::int64_t>(clip.right, -floorDiv(-(xHigh - one / 2), one)));
    const auto top = static_cast<int>(std::max<std::int64_t>(clip.top, floorDiv(yLow - one / 2, one) + 1));
    const auto bottom
        = static_cast<int>(std::min<std::int64_t>(clip.bottom, floorDiv(yHigh - one / 2, one) + 1));
    if (left >= right || top >= bottom)
        return true;

    const float fx = static_cast<float>(x1 - x0) / one;
    const float fy = static_cast<float>(y2 - y0) / one;
    const float ax = static_cast<float>(x0) / one, ay = static_cast<float>(y0) / one;
    Planes<n> planes;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        planes.dx[k] = (c1.v[k] - c0.v[k]) / fx;
        planes.dy[k] = (c2.v[k] - c0.v[k]) / fy;
        planes.base[k] = c0.v[k] - ax * planes.dx[k] - ay * planes.dy[k];
    }
    const Textures lodded = withLevelOfDetail<P>(textures, planes);
    if constexpr (requires { P::rectangleFactor(planes.base, planes.dx, planes.dy); }) {
        const float factor = P::rectangleFactor(planes.base, planes.dx, planes.dy);
        constexpr auto uv = static_cast<std::size_t>(textureCoordinatesOf<P>()[0]);
        if (drawTexturedRectangle<B>(canvas, lodded.unit[0], planes.base[uv], planes.dx[uv],
                planes.base[uv + 1], planes.dy[uv + 1], factor, { left, top, right, bottom }, cut))
            return true;
    }
    for (int py = top; py < bottom; ++py)
        shadeRow<P, B>(canvas, lodded, planes, py, left, right - 1, cut);
    return true;
}

} // namespace kelvara::app::soft
