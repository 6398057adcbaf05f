#pragma once
// Writers that copy the world's snow into the renderer's records: splat parts, the three depths of
// falling flakes, flakes resting on piles, glints, the pile mesh, splat and ball shadows and the
// drawn balls. Pure C++ over the world's value types (templates, so they read the model's structs in
// place); every writer clamps to its quota and returns the end index or count it wrote.
// Positions are view points, origin top-left, y down.

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>

namespace kelvara::app::snow_buffers {

// The world keeps piles behind shared pointers; stand-ins in tests hold them by value.
template <class T> const auto& item(const T& entry)
{
    if constexpr (requires { *entry; })
        return *entry;
    else
        return entry;
}

// Steady per-column jitter in [−1, 1] from a hash of column and window.
double columnJitter(int column, std::uint32_t windowID);

// The smoothed, jittered snow height of a column (points, never negative).
template <class Heights> double jitteredHeight(const Heights& heights, int column, std::uint32_t windowID)
{
    const int count = static_cast<int>(heights.size());
    auto at = [&](int c) { return heights[static_cast<std::size_t>(c)]; };
    const double s
        = 0.25 * at(std::max(column - 1, 0)) + 0.5 * at(column) + 0.25 * at(std::min(column + 1, count - 1));
    return std::max(s + columnJitter(column, windowID) * 0.7 * std::min(s * 0.25, 1.0), 0.0);
}

// A splat part as (dx, dy, radius), whatever shape the model stores it in.
template <class Part> std::array<double, 3> splatPart(const Part& part)
{
    if constexpr (requires {
                      part.dx;
                      part.dy;
                      part.size;
                  })
        return { part.dx, part.dy, part.size };
    else if constexpr (requires {
                           part.x;
                           part.y;
                           part.z;
                       })
        return { part.x, part.y, part.z };
    else
        return { part[0], part[1], part[2] };
}

// The parts a splat uses: the model keeps a fixed array and a count of the filled ones.
template <class Splat> auto usedSplatParts(const Splat& splat)
{
    if constexpr (requires { splat.partCount; })
        return std::span(splat.parts.data(), std::min<std::size_t>(splat.partCount, splat.parts.size()));
    else
        return std::span(splat.parts);
}

struct SplatLook {
    double alpha = 0;
    double x = 0; // the splat's base point, moving with its window
    double y = 0;
};

// Full until 1.2 s, gone at 2.6 s; slides down by `slide` over its first 2 s, easing out.
template <class Splat> SplatLook splatLook(const Splat& splat)
{
    const double alpha = 0.55 * std::clamp((2.6 - splat.age) / 1.4, 0.0, 1.0);
    const double eased = 1 - std::pow(1 - std::min(splat.age * 0.5, 1.0), 2);
    return { alpha, splat.windowX + splat.offsetX, splat.windowY + splat.offsetY + eased * splat.slide };
}

template <class Splats>
int writeSplatParts(const Splats& splats, std::span<SnowInstance> records, int start, int capacity)
{
    const int limit = std::min(start + SnowRenderer::splatPartQuota, capacity);
    int index = start;
    for (const auto& splat : splats) {
        if (splat.hidden || usedSplatParts(splat).empty())
            continue;
        const SplatLook look = splatLook(splat);
        for (const auto& part : usedSplatParts(splat)) {
            if (index >= limit)
                return index;
            const auto [dx, dy, r] = splatPart(part);
            records[static_cast<std::size_t>(index++)]
                = { { float(look.x + dx), float(look.y + dy) }, float(r * 2.6), float(look.alpha), { 0, 0 } };
        }
    }
    return index;
}

struct FlakeLayer {
    int layerIndex = 0; // 0 far, 1 middle, 2 close
    double sizeFactor = 0;
    double streakFactor = 0;
};

inline constexpr std::array<FlakeLayer, 3> flakeLayers { { { 0, 4.0, 0.55 }, { 1, 3.4, 1.0 },
    { 2, 2.0, 1.4 } } };

struct FlakeFrame {
    double flakeLead = 0;
    bool maskActive = false;
    bool blizzard = false;
};

// The blizzard's per-flake dimming; a fraction of |key|, so it is never negative.
inline double blizzardDimming(double key)
{
    const double scaled = std::abs(key * 137.3);
    return 0.45 + 0.55 * (scaled - std::trunc(scaled));
}

// A blizzard streak: none at 90 pt/s or slower, growing with speed, capped at 36 × the factor.
inline Float2 blizzardStreak(double vx, double vy, double streakFactor)
{
    const double speed = std::hypot(vx, vy);
    if (!(speed > 90))
        return { 0, 0 };
    const double length = std::min((speed - 90) / 11 * streakFactor, 36 * streakFactor);
    return { float(vx * length / speed), float(vy * length / speed) };
}

// visibility(layer, thrown, x, y, key) → (alpha factor, size factor), asked only while the mask is active.
template <class Particle, class Visibility>
int writeFlakeLayer(std::span<const Particle> particles, std::span<SnowInstance> records, int start,
    int limit, const FlakeLayer& layer, const FlakeFrame& frame, Visibility&& visibility)
{
    int index = start;
    for (const Particle& p : particles) {
        if (index >= limit)
            break;
        const double x = p.x + frame.flakeLead * p.vx;
        const double y = p.y + frame.flakeLead * p.vy;
        double size = p.radius * layer.sizeFactor;
        double alpha = p.alpha;
        if (frame.maskActive) {
            const auto [a, scale] = visibility(layer.layerIndex, p.thrown, x, y, p.swingFreq);
            if (a <= 0.003)
                continue;
            alpha *= a;
            size *= scale;
        }
        Float2 streak { 0, 0 };
        if (frame.blizzard) {
            alpha *= blizzardDimming(p.swingFreq);
            streak = blizzardStreak(p.vx, p.vy, layer.streakFactor);
        }
        records[static_cast<std::size_t>(index++)]
            = { { float(x), float(y) }, float(size), float(alpha), streak };
    }
    return index;
}

// Settled flakes lying on the visible piles: a fresh flake sits a little above the snow and sinks in.
template <class Piles>
int writePileFlakes(const Piles& piles, std::span<SnowInstance> records, int start, int capacity)
{
    const int limit = std::min(start + SnowRenderer::pileFlakeQuota, capacity);
    int index = start;
    for (const auto& entry : piles) {
        const auto& pile = item(entry);
        for (const auto& flake : pile.settled) {
            if (index >= limit)
                return index;
            const double x = flake.offset + pile.originX;
            const auto column = pile.column(x);
            if (!column || !pile.isInSpans(x))
                continue;
            const double f = flake.life > 0 ? std::clamp(flake.age / flake.life, 0.0, 1.0) : 1.0;
            const double fade = f < 0.3 ? 1.0 : 1 - (f - 0.3) / 0.7;
            const double alpha = fade * fade * (3 - 2 * fade);
            const double y = pile.baseY(x) - jitteredHeight(pile.heights(), *column, pile.windowID)
                - (0.35 - 0.6 * f) * flake.radius;
            records[static_cast<std::size_t>(index++)] = { { float(x), float(y) },
                float((1 - 0.3 * f) * flake.radius * 3.4), float(alpha), { 0, 0 } };
        }
    }
    return index;
}

// Glints of middle flakes, then glints on piles. Alphas are clamped at 0: a negative premultiplied
// colour would darken the desktop under the additive blend.
template <class Particle, class Piles, class Visibility>
int writeGlints(std::span<const Particle> middleFlakes, const Piles& piles, std::span<SnowInstance> records,
    int start, int capacity, const FlakeFrame& frame, Visibility&& visibility)
{
    const int limit = std::min(start + SnowRenderer::glintQuota, capacity);
    int index = start;
    for (const Particle& p : middleFlakes) {
        if (index >= limit)
            return index;
        if (!(p.glint > 0))
            continue;
        const double x = p.x + frame.flakeLead * p.vx;
        const double y = p.y + frame.flakeLead * p.vy;
        double alpha = std::max(std::sin(4 * std::numbers::pi * p.glint), 0.0);
        if (frame.maskActive) {
            const double a = visibility(1, p.thrown, x, y, p.swingFreq).first;
            if (a <= 0.003)
                continue;
            alpha *= a;
        }
        records[static_cast<std::size_t>(index++)] = { { float(x), float(y) }, 9, float(alpha), { 0, 0 } };
    }
    for (const auto& entry : piles) {
        const auto& pile = item(entry);
        for (const auto& glint : pile.glints) {
            if (index >= limit)
                return index;
            if (glint.column < 0 || glint.column >= pile.columnCount())
                continue;
            const double s
                = glint.life > 0 ? std::max(std::sin(std::numbers::pi * glint.age / glint.life), 0.0) : 0.0;
            const double x = (glint.column + 0.5) * 4 + pile.originX;
            const double y
                = pile.baseY(x) - jitteredHeight(pile.heights(), glint.column, pile.windowID) + 1.2;
            records[static_cast<std::size_t>(index++)]
                = { { float(x), float(y) }, float(7 * s), float(s), { 0, 0 } };
        }
    }
    return index;
}

// Appends vertices to one triangle strip, never past its capacity.
class StripWriter {
public:
    explicit StripWriter(std::span<PileVertex> vertices)
        : vertices_(vertices)
    {
    }
    int count() const { return count_; }
    bool full() const { return count_ >= static_cast<int>(vertices_.size()); }
    bool add(double x, double y, Float4 color)
    {
        if (full())
            return false;
        vertices_[static_cast<std::size_t>(count_++)] = { color, { float(x), float(y) }, { 0, 0 } };
        return true;
    }
    // Degenerate triangles that join the next strip to the last one.
    bool join(double x, double y, Float4 color)
    {
        if (count_ == 0)
            return true;
        const PileVertex last = vertices_[static_cast<std::size_t>(count_ - 1)];
        return add(last.position.x, last.position.y, last.color) && add(x, y, color);
    }

private:
    std::span<PileVertex> vertices_;
    int count_ = 0;
};

// Shadow, body and highlight strips of one span's samples; false once the strip is full.
bool writeSpanStrips(std::span<const SurfaceSample> samples, StripWriter& strip);

// All piles of a screen as one triangle strip. samples is the renderer's scratch storage.
template <class Piles>
int writePileMesh(const Piles& piles, std::span<PileVertex> vertices, std::span<SurfaceSample> samples)
{
    StripWriter strip(vertices);
    const int sampleLimit = static_cast<int>(samples.size()) - 1;
    for (const auto& entry : piles) {
        const auto& pile = item(entry);
        const int columns = pile.columnCount();
        if (columns <= 0)
            continue;
        const auto& heights = pile.heights();
        const auto geometry = pile.geometry();
        for (const auto& span : pile.spans) {
            const int first = static_cast<int>(std::floor((span.minX - pile.originX) / 4));
            const int last
                = static_cast<int>(std::floor((std::max(span.minX, span.maxX - 0.001) - pile.originX) / 4));
            if (first < 0 || first >= columns || last < 0 || last >= columns)
                continue;
            int n = 0;
            auto sample = [&](double x, double h) {
                samples[static_cast<std::size_t>(n++)] = { x, h, geometry.baseY(x) };
            };
            sample(span.minX,
                jitteredHeight(heights, first, pile.windowID)
                    * (span.minX <= pile.originX + 0.5 ? 0.55 : 1.0));
            for (int c = first; c <= last && n < sampleLimit; ++c) {
                const double x = pile.originX + (c + 0.5) * 4;
                if (x > span.minX && x < span.maxX)
                    sample(x, jitteredHeight(heights, c, pile.windowID));
            }
            sample(span.maxX,
                jitteredHeight(heights, last, pile.windowID)
                    * (span.maxX >= pile.originX + pile.innerWidth - 0.5 ? 0.55 : 1.0));
            const std::span<const SurfaceSample> drawn(samples.data(), static_cast<std::size_t>(n));
            if (std::none_of(
                    drawn.begin(), drawn.end(), [](const SurfaceSample& s) { return s.height > 0.25; }))
                continue;
            // A span that would pass the budget ends the whole mesh for this frame.
            if (strip.count() + 6 * n + 6 > static_cast<int>(vertices.size()))
                return strip.count();
            if (!writeSpanStrips(drawn, strip))
                return strip.count();
        }
    }
    return strip.count();
}

template <class Splats> int writeSplatShadows(const Splats& splats, std::span<BallInstance> records)
{
    int count = 0;
    for (const auto& splat : splats) {
        if (splat.hidden)
            continue;
        const SplatLook look = splatLook(splat);
        for (const auto& part : usedSplatParts(splat)) {
            if (count >= SnowRenderer::splatShadowQuota)
                return count;
            const auto [dx, dy, r] = splatPart(part);
            const bool small = r < splat.radius * 0.25;
            const double grow = small ? 1.6 : 1.3;
            const double darkness = small ? 0.3 : 0.9;
            records[static_cast<std::size_t>(count++)]
                = { { float(look.x + dx + 0.6), float(look.y + dy + 1.0) },
                      { float(r * grow), float(r * grow) }, 0, 1, float(look.alpha * darkness), 0 };
        }
    }
    return count;
}

// Appends ball records up to the quota.
class BallWriter {
public:
    explicit BallWriter(std::span<BallInstance> records)
        : records_(records)
    {
    }
    int count() const { return count_; }
    void add(double x, double y, double halfX, double halfY, double spin, double kind, double alpha)
    {
        if (count_ >= SnowRenderer::ballQuota || count_ >= static_cast<int>(records_.size()))
            return;
        records_[static_cast<std::size_t>(count_++)] = { { float(x), float(y) },
            { float(halfX), float(halfY) }, float(spin), float(kind), float(alpha), 0 };
    }

private:
    std::span<BallInstance> records_;
    int count_ = 0;
};

template <class Balls> const auto* findBall(const Balls& balls, std::uint32_t id)
{
    for (const auto& ball : balls)
        if (ball.id == id)
            return &ball;
    return static_cast<const typename Balls::value_type*>(nullptr);
}

// Ball shadows; and when the snowman pictures are missing, the balls, fight balls and the snowmen's
// eyes and buttons as soft dark dots.
template <class Balls, class FightBalls, class Snowmen>
int writeBalls(const Balls& balls, const FightBalls& fightBalls, const Snowmen& snowmen, bool snowmanArt,
    std::span<BallInstance> records)
{
    BallWriter out(records);
    using State = decltype(balls.begin()->state);
    for (const auto& ball : balls) {
        if (ball.hidden || (ball.state != State::rolling && ball.state != State::resting))
            continue;
        out.add(ball.x, ball.y + 0.92 * ball.radius, 0.95 * ball.radius, 0.3 * ball.radius, 0, 1, 1);
    }
    if (snowmanArt)
        return out.count();
    for (const auto& ball : balls) {
        if (!ball.hidden)
            out.add(ball.x, ball.y, ball.radius, ball.radius, ball.spin, 0, 1);
    }
    for (const auto& fight : fightBalls)
        out.add(fight.x, fight.y, 3.2, 3.2, 0, 0, 1);
    for (const auto& snowman : snowmen) {
        if (!(snowman.age > 0))
            continue;
        const auto* top = findBall(balls, snowman.topID);
        const auto* middle = findBall(balls, snowman.middleID);
        if (top == nullptr || middle == nullptr || top->hidden || middle->hidden)
            continue;
        const double alpha = std::min(snowman.age / 0.4, 1.0) * 3.3;
        const double facing = snowman.facing;
        const double r = top->radius;
        const double eye = std::max(0.1 * r, 1.4) * 1.6;
        for (double side : { -1.0, 1.0 })
            out.add(top->x + facing * 0.12 * r + side * 0.24 * r, top->y - 0.18 * r, eye, eye, 0, 1, alpha);
        const double j = middle->radius;
        const double button = std::max(0.09 * j, 1.4) * 1.6;
        for (double row : { -0.33, 0.0, 0.33 })
            out.add(middle->x + facing * 0.06 * j, middle->y + row * j, button, button, 0, 1, alpha);
    }
    return out.count();
}

} // namespace kelvara::app::snow_buffers
