/*
 * Turns the rain into two buffers of light records, glows and trails, and draws them in a back and
 * a front pass. The write order is a contract with draw: glows hold lightning, mist, then
 * droplets; trails hold the bolt, the far drops, then the rest. The six counts are the lengths of
 * those stretches, and draw adds them up to find where each begins. A new kind of record therefore
 * needs its place in the order, its count and its offset changed together.
 */
#include "Kelvara/Drawers/RainDrawing.hpp"

#include "Engine/Weathers/Rain.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/LightRecords.hpp"
#include "Kelvara/Drawers/MaskGate.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {
namespace {

using lights::glow;
using lights::premultiplied;
using lights::segment;

constexpr Rgb skyFlash = Rgb::bytes(201, 214, 255);
constexpr Rgb boltGlow = Rgb::bytes(184, 200, 255);
constexpr Rgb boltHalo = Rgb::bytes(159, 182, 255);
constexpr Rgb boltCore = Rgb::bytes(242, 245, 255);
constexpr Rgb mistColor = Rgb::bytes(210, 220, 232);
constexpr Rgb dropletColor = Rgb::bytes(214, 228, 245);

struct DropLook {
    Rgb color;
    double alpha;
    double width;
};
// Indexed by depthIndex, so the entries must keep its order. The alpha is that of an unmasked
// drop.
constexpr std::array<DropLook, 3> dropLooks { {
    { Rgb::bytes(200, 214, 232), 0.22, 0.8 },
    { Rgb::bytes(206, 220, 238), 0.42, 1.1 },
    { Rgb::bytes(200, 214, 232), 0.16, 2.4 },
} };

} // namespace

RainDrawing::RainDrawing(GpuCommands& gpu)
    : glows_(gpu, glowCapacity)
    , trails_(gpu, trailCapacity)
{
}

DrawerCounts RainDrawing::write(const Simulation& simulation, int slot, double viewWidth, double viewHeight)
{
    return write(simulation.rain(),
        Scene { simulation.windowMask.get(), simulation.topInset, simulation.time, viewWidth, viewHeight },
        slot);
}

// Needs rain.bolt to be set. Returns the glow records written, either none or exactly two: the sky
// flash first, then the glow at the bolt's top.
int RainDrawing::writeLightning(
    const Rain& rain, const Scene& scene, RecordRun<GlowInstance>& glows, RecordRun<TrailInstance>& trails)
{
    const LightningBolt& strike = *rain.bolt;
    const double dim = rain.reduceMotion ? 0.3 : 1.0;
    const double f = LightningBolt::flash(strike.age) * dim;
    // The sky's part starts at 0.22 and fades exponentially; undimmed, it falls below 0.003 at an
    // age of about 0.72. The lightning ends only when the flash f is low as well.
    const double g = 0.22 * std::exp(-6 * strike.age) * dim;
    if (!(g > 0.003 || f > 0.02))
        return 0;
    const MaskGate gate(scene.mask);

    // The strokes that may light the sky: every one whose onset the flash limit admits.
    const double onset = scene.now - strike.age;
    double admittedFlash = 0;
    bool skyAdmitted = false;
    for (std::size_t stroke = 0; stroke < LightningBolt::strokeTimes.size(); ++stroke) {
        if (strike.age < LightningBolt::strokeTimes[stroke])
            continue;
        if (!flashes_.admit(onset + LightningBolt::strokeTimes[stroke]))
            continue;
        // Only the first stroke can light the sky; later ones raise just the bolt glow, by the
        // strongest admitted stroke and not by their sum.
        skyAdmitted = skyAdmitted || stroke == 0;
        admittedFlash = std::max(admittedFlash, LightningBolt::strokeFlash(stroke, strike.age) * dim);
    }
    const double clear = gate.isActive() ? scene.mask->clearShare : 1.0;
    const double sky = skyAdmitted ? g * clear : 0.0;
    // Pushed even when sky is 0, because draw takes record 0 for the flash and record 1 for the
    // bolt glow. The size overshoots the view: at 1000 × 800 it is 2200 across, while the corners
    // lie 640 from the centre.
    glows.push(glow(scene.width / 2, scene.height / 2, 2.2 * std::max(scene.width, scene.height), 0,
        premultiplied(skyFlash, sky)));
    // A glow that counts as large for this view may show admitted strokes only; otherwise it
    // follows the unfiltered flash.
    const double glowFlash = FlashLimiter::isLarge(560, scene.width, scene.height) ? admittedFlash : f;
    const double glowY = scene.topInset + 60;
    glows.push(glow(strike.x, glowY, 560, 0,
        premultiplied(
            boltGlow, std::min(0.7 * glowFlash, 1.0) * gate.alpha(Depth::far, false, strike.x, glowY, 0))));

    if (f > 0.2) {
        for (std::size_t r = 0; r < strike.ranges.size(); ++r) {
            const double unit = r == 0 ? 2.4 : 1.1;
            const LightningBolt::Range range = strike.ranges[r];
            // A range is half open and n points make n − 1 segments; the second test keeps k + 1
            // inside the points even if a range reaches beyond them.
            for (std::size_t k = range.begin; k + 1 < range.end && k + 1 < strike.points.size(); ++k) {
                // Halo and core go in as a pair, so a full buffer cannot leave a halo without its
                // core. The halo comes first to lie underneath.
                if (!trails.hasRoom(2))
                    break;
                const Vec2 p = strike.points[k];
                const Vec2 q = strike.points[k + 1];
                const double vis = gate.alpha(Depth::far, false, 0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0);
                trails.push(segment(p.x, p.y, q.x, q.y, premultiplied(boltHalo, 0.35 * f * vis), 4 * unit));
                trails.push(segment(p.x, p.y, q.x, q.y, premultiplied(boltCore, f * vis), unit));
            }
        }
    }
    return 2;
}

DrawerCounts RainDrawing::write(const Rain& rain, const Scene& scene, int slot)
{
    if (rain.isIdle())
        return {};
    if (!glows_.prepare() || !trails_.prepare())
        return {};
    const MaskGate gate(scene.mask);
    DrawerCounts counts {};
    RecordRun<GlowInstance> glows = glows_.run(0, glowCapacity);
    RecordRun<TrailInstance> trails = trails_.run(0, trailCapacity);

    if (rain.bolt)
        counts[lightning] = writeLightning(rain, scene, glows, trails);
    // Taken before any drop is written, since everything in trails so far belongs to the bolt.
    counts[bolt] = trails.count();

    for (const MistBlob& blob : rain.mist) {
        if (blob.alpha > 0.002 && glows.hasRoom())
            glows.push(glow(blob.x, blob.y, 2 * blob.radius, 0,
                premultiplied(mistColor, blob.alpha * gate.alpha(Depth::far, false, blob.x, blob.y, 0))));
    }
    counts[mist] = glows.count() - counts[lightning];
    for (const RainDroplet& droplet : rain.droplets) {
        // Alpha runs from 0.8 down to 0.4 over the droplet's life, 0.6 at half way; a life of 0 or
        // less counts as over and avoids the division.
        const double fade = droplet.life > 0 ? droplet.age / droplet.life : 1;
        const double a = 0.8 * (1 - 0.5 * fade) * gate.alpha(Depth::middle, true, droplet.x, droplet.y, 0);
        if (!glows.push(glow(droplet.x, droplet.y, 2.4, 0, premultiplied(dropletColor, a))))
            break;
    }
    counts[droplets] = glows.count() - counts[lightning] - counts[mist];

    // Walks all drops once per depth, so that each depth forms one unbroken stretch whatever the
    // order of rain.drops. A full buffer ends the sweep.
    auto sweep = [&](Depth depth) {
        const DropLook& look = dropLooks[static_cast<std::size_t>(depthIndex(depth))];
        const double s = Rain::depthScale(depth);
        for (const RainDrop& drop : rain.drops) {
            if (drop.depth != depth)
                continue;
            const auto seen = gate.see(depth, false, drop.x, drop.y, drop.key);
            if (!seen)
                continue;
            // The streak ends at the drop and reaches back against its velocity, so faster drops
            // draw longer lines.
            if (!trails.push(segment(drop.x - drop.vx * s, drop.y - drop.vy * s, drop.x, drop.y,
                    premultiplied(look.color, look.alpha * seen->alpha), look.width)))
                return;
        }
    };
    sweep(Depth::far);
    counts[far] = trails.count() - counts[bolt];
    sweep(Depth::middle);
    for (const RainImpact& impact : rain.impacts) {
        // Half way through its life a splash is 2 · 7.5 = 15 wide with alpha 0.3; the max keeps
        // the alpha from going negative once the age passes impactLife.
        const double u = impact.age / Rain::impactLife;
        const double half = 3 + 9 * u;
        if (!trails.push(segment(impact.x - half, impact.y, impact.x + half, impact.y,
                premultiplied(dropletColor, 0.6 * std::max(1 - u, 0.0)), 1.2)))
            break;
    }
    sweep(Depth::close);
    // Covers the middle drops, splashes and close drops together, which share one draw call and
    // keep their written order.
    counts[rest] = trails.count() - counts[bolt] - counts[far];

    glows_.written(slot, glows.count());
    trails_.written(slot, trails.count());
    return counts;
}

void RainDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    // The buffers are asked for only when this pass has something to draw.
    if (pass == DrawerPass::back) {
        if (counts[lightning] < 1 && counts[mist] < 1 && counts[bolt] < 1 && counts[far] < 1)
            return;
        const GpuBufferId glowBuffer = glows_.uploadedBuffer(slot);
        const GpuBufferId trailBuffer = trails_.uploadedBuffer(slot);
        draw_patterns::quads<GlowInstance>(
            gpu, Pipeline::flash, glowBuffer, 0, std::min(counts[lightning], 1));
        draw_patterns::quads<GlowInstance>(gpu, Pipeline::glow, glowBuffer, 1, counts[lightning] - 1);
        draw_patterns::quads<TrailInstance>(gpu, Pipeline::trail, trailBuffer, 0, counts[bolt]);
        // Mist starts right after the lightning records: at 0 without a strike, at 2 with one.
        draw_patterns::quads<GlowInstance>(gpu, Pipeline::smoke, glowBuffer, counts[lightning], counts[mist]);
        draw_patterns::quads<TrailInstance>(gpu, Pipeline::wire, trailBuffer, counts[bolt], counts[far]);
    } else if (pass == DrawerPass::front) {
        if (counts[droplets] < 1 && counts[rest] < 1)
            return;
        const GpuBufferId glowBuffer = glows_.uploadedBuffer(slot);
        const GpuBufferId trailBuffer = trails_.uploadedBuffer(slot);
        // With 40 bolt and 100 far records, the front trails start at 140. Droplets are found in
        // the same way, behind lightning and mist.
        draw_patterns::quads<TrailInstance>(
            gpu, Pipeline::wire, trailBuffer, counts[bolt] + counts[far], counts[rest]);
        draw_patterns::quads<GlowInstance>(
            gpu, Pipeline::smoke, glowBuffer, counts[lightning] + counts[mist], counts[droplets]);
    }
}

} // namespace kelvara::app
