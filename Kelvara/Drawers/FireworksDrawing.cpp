/*
 * Turns smoke, flashes, sparks and stars into glow and trail records, and draws them in that
 * slot's turn. The glow buffer holds the smoke first and the lights directly behind it, so the
 * smoke must be finished before any light is written. A Frame carries the two open runs and the
 * window mask through the helpers. The smoke also leaves a list of covered boxes for each slot,
 * which draw uses to limit the soft layer. Flicker depends on a frame counter that moves on with
 * each write that has something to show.
 */
#include "Kelvara/Drawers/FireworksDrawing.hpp"

#include "Engine/Weathers/Fireworks.hpp"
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

constexpr Rgb smokeGrey = Rgb::bytes(196, 200, 212);
constexpr Rgb shellGold = Rgb::bytes(255, 226, 160);
constexpr Rgb emberOrange = Rgb::bytes(255, 106, 42);
constexpr Rgb hotCore = Rgb::bytes(255, 246, 224);
constexpr Rgb softenedBlue = Rgb::bytes(79, 125, 255);

} // namespace

// The state of one write.
struct FireworksDrawing::Frame {
    const WindowMask* exposureMask = nullptr; // set only when fireworks hide behind windows
    RecordRun<GlowInstance> lights;
    RecordRun<TrailInstance> trails;

    double vis(double x, double y) const
    {
        // Without a mask in use, everything is fully visible.
        return exposureMask == nullptr ? 1.0 : std::clamp(exposureMask->exposure(x, y), 0.0, 1.0);
    }
    void light(double x, double y, double size, Rgb color, double alpha)
    {
        // Lights too faint to see take no room in the buffer.
        if (visibleAlpha(alpha))
            lights.push(glow(x, y, size, 1, premultiplied(color, alpha)));
    }
};

FireworksDrawing::FireworksDrawing(GpuCommands& gpu)
    : glows_(gpu, glowCapacity)
    , trails_(gpu, trailCapacity)
{
}

DrawerCounts FireworksDrawing::write(
    const Simulation& simulation, int slot, double viewWidth, double viewHeight)
{
    const Counts counts = write(
        simulation.fireworks(), simulation.windowMask.get(), slot, simulation.time, viewWidth, viewHeight);
    // draw reads these by position: 0 is smoke, 1 is trails and 2 is lights.
    return { counts.smoke, counts.trails, counts.glows, 0, 0, 0 };
}

FireworksDrawing::Counts FireworksDrawing::write(const Fireworks& fireworks, const WindowMask* mask, int slot,
    double now, double viewWidth, double viewHeight)
{
    if (fireworks.sparks.empty() && fireworks.flashes.empty() && fireworks.smoke.empty())
        return {};
    if (!glows_.prepare() || !trails_.prepare())
        return {};
    // Together with a spark's seed this picks its flicker, so it must advance or the sparks would
    // stop twinkling.
    ++frame_;

    Frame frame;
    if (mask != nullptr && mask->isActive() && mask->behindWindows)
        frame.exposureMask = mask;

    RecordRun<GlowInstance> smoke = glows_.run(0, smokeCapacity);
    smokeCover_.begin(viewWidth, viewHeight);
    for (const SmokePuff& puff : fireworks.smoke) {
        // The sky's intensity raises the smoke's opacity up to the cap: at 1 it counts three
        // times, at 0 once. The cap applies before the mask weakens it.
        const double a
            = std::min(puff.opacity() * (2 * fireworks.skyIntensity + 1), 0.14) * frame.vis(puff.x, puff.y);
        // A diameter that grows quickly and then levels off. From radius 10 towards 50, a puff of
        // age 2 has covered 63 % of the way and is 70.6 across.
        const double size
            = 2 * (puff.startRadius + (puff.endRadius - puff.startRadius) * (1 - std::exp(-0.5 * puff.age)));
        // Stopping here when the run is full also keeps puffs that are not drawn out of the cover.
        if (!smoke.push(glow(puff.x, puff.y, size, 0, premultiplied(smokeGrey, a))))
            break;
        smokeCover_.addDisc(puff.x, puff.y, size / 2);
    }
    // Kept per slot because smokeCover_ is cleared by the next write, while draw still needs the
    // boxes that belong to its slot.
    smokeCover_.boxes(smokeBoxes_[static_cast<std::size_t>(slot)]);
    // Starts at the real smoke count rather than at the smoke's capacity, so no records have to be
    // moved afterwards.
    frame.lights = glows_.run(smoke.count(), glowCapacity - smoke.count());
    frame.trails = trails_.run(0, trailCapacity);

    const double k = fireworks.reduceFlashing ? 0.4 : 1.0;
    for (const FireworkFlash& flash : fireworks.flashes) {
        // A flash with no life counts as finished, which also avoids dividing by zero.
        const double t = flash.life > 0 ? flash.age / flash.life : 1;
        const double vis = frame.vis(flash.x, flash.y);
        const bool large = FlashLimiter::isLarge(2 * flash.radius, viewWidth, viewHeight);
        // Small flashes skip the limiter. now - age is the moment the flash began, so a large
        // flash asks with the same time on each write. A refused one loses its wide light but
        // keeps the white centre below.
        if (!large || flashes_.admit(now - flash.age))
            frame.light(flash.x, flash.y, 2 * flash.radius, flash.color, 0.35 * k * (1 - t) * (1 - t) * vis);
        // The centre is gone after 0.3 of the flash's life; at 0.15 it is at half strength.
        if (t < 0.3) {
            const double b = k * (1 - t / 0.3) * vis;
            frame.light(flash.x, flash.y, 44, Rgb { 1, 1, 1 }, b);
        }
    }
    for (const FireworkSpark& spark : fireworks.sparks) {
        if (spark.kind == FireworkSpark::Kind::star)
            writeStar(fireworks, spark, frame);
        else
            writeSpark(spark, frame);
    }

    glows_.written(slot, smoke.count() + frame.lights.count());
    trails_.written(slot, frame.trails.count());
    return { smoke.count(), frame.trails.count(), frame.lights.count() };
}

void FireworksDrawing::writeSpark(const FireworkSpark& spark, Frame& frame)
{
    const double vis = frame.vis(spark.x, spark.y);
    switch (spark.kind) {
    case FireworkSpark::Kind::shell:
        frame.light(spark.x, spark.y, 10, shellGold, vis);
        break;
    case FireworkSpark::Kind::spark: {
        // Held at 1 because pow of a negative base with the exponent 1.1 would give NaN.
        const double g = spark.life > 0 ? std::min(spark.age / spark.life, 1.0) : 1;
        const double r = sparkFlicker(spark.seed, frame_);
        const double a = std::pow(1 - g, 1.1) * (0.8 + 0.2 * r) * vis;
        // Past 60 % of its life the spark turns from its own colour to ember orange.
        frame.light(spark.x, spark.y, 10 * spark.size, g > 0.6 ? emberOrange : spark.color, a);
        break;
    }
    case FireworkSpark::Kind::glitter: {
        const double t = spark.life > 0 ? std::min(spark.age / spark.life, 1.0) : 1;
        const double r = sparkFlicker(spark.seed, frame_);
        // A flicker value of 0.7 or more drops the glitter to 30 %, so it blinks rather than
        // fades.
        frame.light(spark.x, spark.y, 4, spark.color, (1 - t) * vis * (r >= 0.7 ? 0.3 : 1.0));
        break;
    }
    case FireworkSpark::Kind::pop: {
        const double t = spark.life > 0 ? spark.age / spark.life : 1;
        // t is not capped here, so this test is what keeps the alpha from going negative.
        if (t < 1)
            frame.light(spark.x, spark.y, 16, Rgb { 1, 1, 1 }, (1 - t) * vis);
        break;
    }
    case FireworkSpark::Kind::star:
        // Stars go to writeStar from the loop in write; the case is here to complete the switch.
        break;
    }
}

void FireworksDrawing::writeStar(const Fireworks& fireworks, const FireworkSpark& star, Frame& frame)
{
    const FireworkSpark::Appearance look = star.appearance();
    const double w = look.hot;
    const double e = look.ember;
    const double d = look.alpha;
    // This one blue is matched exactly and drawn at 80 %, in both the trail and the head.
    const double c = star.color == softenedBlue ? 0.8 : 1.0;
    const double j = e > 0 ? 0.75 + 0.25 * sparkFlicker(star.seed, frame_) : 1.0;
    const double size = (1 + 0.5 * w) * 13 * star.size;

    const int n = star.trailCount;
    // Shorter trails are left out, and so are those that find the run full; the star's head is
    // still written.
    if (n >= 3 && frame.trails.hasRoom()) {
        // Long trails use every second point to save records: 13 points make 6 segments instead of
        // 12.
        const int step = n > 12 ? 2 : 1;
        const Rgb color = e > 0.6 ? emberOrange : star.color;
        const double m = star.trailMax > 20 ? 0.8 : 1.0;
        PointF q = star.trailPoint(0, fireworks);
        for (int i = step; i < n; i += step) {
            const PointF p = star.trailPoint(i, fireworks);
            const double f = static_cast<double>(i) / (n - 1);
            const double vis = frame.vis(0.5 * (q.x + p.x), 0.5 * (q.y + p.y));
            // f runs towards 1 along the trail, so later pieces are brighter and wider: the base
            // strength is 0.32 halfway and 0.54 at the end.
            const double a = (0.1 + 0.44 * f) * c * d * m * vis;
            if (!frame.trails.push(
                    lights::segment(q.x, q.y, p.x, p.y, premultiplied(color, a), 0.6 + 0.9 * f * star.size)))
                break;
            // The next piece starts where this one ended, which keeps the trail unbroken.
            q = p;
        }
    }
    const double vis = frame.vis(star.x, star.y);
    // The star's own colour fades by 1 - e while the ember light below grows with e, so one passes
    // into the other. Age brings the light in over the first 0.06.
    frame.light(star.x, star.y, size, star.color, (1 - e) * c * d * j * std::min(star.age / 0.06, 1.0) * vis);
    if (e > 0)
        frame.light(star.x, star.y, 0.8 * size, emberOrange, d * e * j * 0.85 * vis);
    if (w > 0) {
        // Squared below for a soft start: at age 0.06 the rise is 0.5 and the core has a quarter
        // of its strength.
        const double rise = std::min(star.age / 0.12, 1.0);
        frame.light(star.x, star.y, 1.2 * size, hotCore, 0.5 * w * rise * rise * vis);
    }
}

void FireworksDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    if (pass != DrawerPass::main || (counts[0] < 1 && counts[1] < 1 && counts[2] < 1))
        return;
    const GpuBufferId glowBuffer = glows_.uploadedBuffer(slot);
    const GpuBufferId trailBuffer = trails_.uploadedBuffer(slot);
    // quads would skip an empty run by itself, but the soft layer around it would still be opened
    // and closed.
    if (counts[0] > 0 && glowBuffer != 0) {
        gpu.beginSoftLayer(smokeDivisor);
        draw_patterns::quads<GlowInstance>(gpu, Pipeline::smoke, glowBuffer, 0, counts[0]);
        gpu.endSoftLayer(smokeBoxes_[static_cast<std::size_t>(slot)]);
    }
    draw_patterns::quads<TrailInstance>(gpu, Pipeline::trail, trailBuffer, 0, counts[1]);
    // The lights follow the smoke in the same buffer, so the smoke count is their first record.
    draw_patterns::quads<GlowInstance>(gpu, Pipeline::glow, glowBuffer, counts[0], counts[2]);
}

} // namespace kelvara::app
