/*
 * Lays fairy lights along the edges of windows and hands the wire pieces and bulbs to the caller's
 * callbacks. layBulbs walks the piles and the light edges, and laySpan does the work for one span.
 * Nothing is stored: a bulb's place, colour and twinkle follow from its index, the window id and
 * the time, so they agree from frame to frame.
 */
#include "Engine/Christmas/FairyLights.hpp"

#include "Engine/World/Simulation.hpp"

#include <cmath>
#include <numbers>

namespace kelvara::FairyLights {

namespace {

// Between two hooks the curve is 0 at the hooks, 3 at a quarter and 4 midway, cut off at sag.
// Taking the floor keeps f within 0 to 1 left of originX too.
double sagAt(double x, double originX)
{
    const double along = (x - originX) / hookSpacing;
    const double f = along - std::floor(along);
    return std::min(16 * f * (1 - f), sag);
}

// Lights along one span; edgeLine gives the top edge's y at x.
template <typename EdgeLine>
void laySpan(Span span, double originX, std::uint32_t windowID, EdgeLine edgeLine, bool steady,
    WireCallback wire, BulbCallback bulb, double time)
{
    // An infinite end would keep the loops below from finishing.
    if (!(span.minX < span.maxX) || !std::isfinite(span.minX) || !std::isfinite(span.maxX)
        || !std::isfinite(originX))
        return;
    const auto wireAt = [&](double x) { return Vec2 { x, edgeLine(x) + wireDrop + sagAt(x, originX) }; };

    Vec2 from = wireAt(span.minX);
    // The last piece is cut at the span's end: a span 2.5 segments long gives three pieces.
    for (int j = 1;; ++j) {
        const double x = span.minX + wireSegment * j;
        const Vec2 to = wireAt(std::min(x, span.maxX));
        wire(from, to);
        if (!(x < span.maxX))
            break;
        from = to;
    }

    // Bulbs sit on a grid counted from originX, not from the span, so a bulb keeps its index and
    // colour when the span's ends move. A quotient of 2.3 starts at bulb 3.
    const double first = std::max(std::ceil((span.minX + endGap - originX - 14) / bulbSpacing), 0.0);
    for (double k = first;; ++k) {
        const double x = originX + 14 + bulbSpacing * k;
        if (!(x <= span.maxX - endGap))
            break;
        const std::uint32_t hash = bulbHash(windowID, static_cast<std::uint32_t>(k));
        FairyBulb out;
        out.x = x;
        out.y = wireAt(x).y + bulbDrop;
        out.color = palette[hash % palette.size()];
        out.brightness = steady ? steadyBrightness : twinkle(hash, time);
        bulb(out);
    }
}

} // namespace

// Must stay the same sum as wireAt in laySpan, or the answer leaves the drawn wire.
double wireY(const Pile& pile, double x)
{
    return pile.baseY(x) + wireDrop + sagAt(x, pile.originX);
}

std::uint32_t bulbHash(std::uint32_t windowID, std::uint32_t bulbIndex)
{
    std::uint32_t h = (windowID * 0x9E3779B1u) ^ (bulbIndex * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Separate bytes of the hash set the rate (0.35 to 1.25 Hz), the phase and the period (6 to 12 s).
// Once a period the bulb drops to 0.35 of its glow and recovers over 0.35 s; halfway through it is
// at 0.675.
float twinkle(std::uint32_t hash, double time)
{
    const double rate = 0.35 + 0.9 * ((hash >> 8) & 255u) / 255.0;
    const double phase = 2 * std::numbers::pi * ((hash >> 16) & 255u) / 255.0;
    const double glow = 0.72 + 0.28 * std::sin(2 * std::numbers::pi * rate * time + phase);
    const double period = 6 + 6 * (hash >> 24) / 255.0;
    const double c = std::fmod(phase + time, period);
    if (c < 0.35)
        return static_cast<float>(glow * (0.35 + 0.65 * c / 0.35));
    return static_cast<float>(glow);
}

void layBulbs(const Simulation& world, bool steady, WireCallback wire, BulbCallback bulb, double time)
{
    for (const std::shared_ptr<Pile>& pile : world.visiblePiles) {
        if (!pile || pile->windowID == groundWindowID)
            continue;
        const auto edge = [&](double x) { return pile->baseY(x); };
        for (const Span& span : pile->spans)
            laySpan(span, pile->originX, pile->windowID, edge, steady, wire, bulb, time);
    }
    for (const LightEdge& lightEdge : world.lightEdges) {
        const auto edge = [&](double) { return lightEdge.y; };
        // At most the first four spans of an edge are lit.
        const int spans = std::min(lightEdge.spans.count, 4);
        for (int i = 0; i < spans; ++i)
            laySpan(
                lightEdge.spans[i], lightEdge.originX, lightEdge.windowID, edge, steady, wire, bulb, time);
    }
}

} // namespace kelvara::FairyLights
