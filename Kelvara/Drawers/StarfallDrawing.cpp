/*
 * Turns the starfall's state into GPU records and draws them back in a fixed order. write() fills
 * two buffers for a slot: one of glows, with the stars at the front and the heads, sparks and
 * flashes straight after them, and one of trail segments. The counts it returns are the link to
 * draw(), which uses the star count as the offset of the second group of glows. So draw() needs
 * the counts of the last write to the same slot. A frame counter and a flash limiter carry over
 * from one write to the next.
 */
#include "Kelvara/Drawers/StarfallDrawing.hpp"

#include "Engine/Weathers/Starfall.hpp"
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
using lights::shortenedSegment;

} // namespace

StarfallDrawing::StarfallDrawing(GpuCommands& gpu)
    : glows_(gpu, glowCapacity)
    , trails_(gpu, trailCapacity)
{
}

DrawerCounts StarfallDrawing::write(
    const Simulation& simulation, int slot, double viewWidth, double viewHeight)
{
    const Counts counts = write(
        simulation.starfall(), simulation.windowMask.get(), slot, simulation.time, viewWidth, viewHeight);
    // draw() reads these by position: 0 is stars, 1 is trails, 2 is the glows after the stars.
    return { counts.stars, counts.trails, counts.glows, 0, 0, 0 };
}

StarfallDrawing::Counts StarfallDrawing::write(const Starfall& starfall, const WindowMask* mask, int slot,
    double now, double viewWidth, double viewHeight)
{
    if (starfall.meteors.empty() && starfall.sparks.empty() && starfall.flashes.empty()
        && starfall.trains.empty() && !(starfall.starLevel > 0))
        return {};
    if (!glows_.prepare() || !trails_.prepare())
        return {};
    // Seeds the spark flicker below, so it moves on once per write that has something to show and
    // not on the early returns.
    ++frame_;
    const MaskGate gate(mask);
    auto vis = [&](double x, double y) { return gate.alpha(Depth::far, false, x, y, 0); };

    RecordRun<GlowInstance> stars = glows_.run(0, glowCapacity);
    if (starfall.starLevel > 0) {
        for (const Star& star : starfall.stars) {
            // Written as a negated comparison so that a NaN brightness is skipped as well.
            if (!(star.brightness > 0.01))
                continue;
            const double a = star.brightness * vis(star.x, star.y);
            if (visibleAlpha(a)
                && !stars.push(glow(star.x, star.y, star.size, 1, premultiplied(star.tint, a))))
                break;
        }
    }
    // The stars are served first and the other glows get what is left: after 1000 stars, 176 of
    // the 1176 records remain.
    RecordRun<GlowInstance> glows = glows_.run(stars.count(), glowCapacity - stars.count());
    RecordRun<TrailInstance> trails = trails_.run(0, trailCapacity);
    auto trail = [&](PointF from, PointF to, Rgb color, double alpha, double width) {
        if (visibleAlpha(alpha))
            trails.push(shortenedSegment(from.x, from.y, to.x, to.y, premultiplied(color, alpha), width));
    };
    auto light = [&](double x, double y, double size, Rgb color, double alpha) {
        if (visibleAlpha(alpha))
            glows.push(glow(x, y, size, 1, premultiplied(color, alpha)));
    };

    for (const MeteorTrain& train : starfall.trains) {
        if (train.count < 2)
            continue;
        // Each stretch of a train is laid twice, a wide faint band under a narrow bright one, with
        // the window mask sampled at its midpoint.
        const double o = train.opacity();
        PointF q = starfall.trainPoint(train, 0);
        for (int k = 1; k < train.count; ++k) {
            const PointF p = starfall.trainPoint(train, k);
            const double v = vis(0.5 * (q.x + p.x), 0.5 * (q.y + p.y));
            trail(q, p, Starfall::greenTint, 0.3 * o * v, 6);
            trail(q, p, Starfall::greenTint, o * v, 1.6);
            q = p;
        }
    }

    for (const Meteor& meteor : starfall.meteors) {
        const double speed = std::hypot(meteor.vx, meteor.vy);
        // The direction is found by dividing by the speed, so a meteor at rest must be left out.
        if (!(speed > 0))
            continue;
        const double b = meteor.brightness();
        const double length = meteor.tailLength();
        // The tail points against the motion: velocity (3, 4) has speed 5, and a length of 100
        // gives (-60, -80).
        const double tx = -meteor.vx / speed * length;
        const double ty = -meteor.vy / speed * length;
        const double haloAlpha = std::min(0.45 * b, 1.0);
        const double coreAlpha = std::min(b, 1.0);
        // Eight pieces run from the tail's far end (k = 0, from 1 to 0.875) up to the head (k = 7,
        // from 0.125 to 0). Here m is the middle of the piece counted from the far end, 1/16 to
        // 15/16, so both alpha and width grow towards the head; the halo widens from 1.525 to
        // 3.275.
        for (int k = 0; k < 8; ++k) {
            const double from = 1 - k / 8.0;
            const double to = 1 - (k + 1) / 8.0;
            const PointF p0 { static_cast<float>(meteor.x + from * tx),
                static_cast<float>(meteor.y + from * ty) };
            const PointF p1 { static_cast<float>(meteor.x + to * tx),
                static_cast<float>(meteor.y + to * ty) };
            const double m = (2 * k + 1) / 16.0;
            const double v = vis(0.5 * (p0.x + p1.x), 0.5 * (p0.y + p1.y));
            trail(p0, p1, meteor.tint, haloAlpha * m * v, 1.4 + 2 * m);
            trail(p0, p1, meteor.tint, coreAlpha * m * v, 0.5 + 0.7 * m);
        }
        light(meteor.x, meteor.y, 8 + 10 * b,
            meteor.isFireball ? Starfall::paleGreenTint : Starfall::whiteTint,
            coreAlpha * vis(meteor.x, meteor.y));
    }

    for (const MeteorSpark& spark : starfall.sparks) {
        // A spark without a lifetime counts as burnt out: g = 1 makes its alpha 0, and the
        // division is avoided.
        const double g = spark.life > 0 ? std::min(spark.age / spark.life, 1.0) : 1;
        const double r = sparkFlicker(spark.seed, frame_);
        const double a
            = std::pow(1 - g, 1.1) * (0.8 + 0.2 * r) * gate.alpha(Depth::far, true, spark.x, spark.y, 0);
        // Past 60% of its life the spark changes from its own colour to orange.
        light(spark.x, spark.y, 10 * spark.size, g > 0.6 ? Starfall::orangeTint : spark.color, a);
    }

    const double k = starfall.reduceMotion ? 0.4 : 1.0;
    for (const MeteorFlash& flash : starfall.flashes) {
        const double t = flash.life > 0 ? flash.age / flash.life : 1;
        const bool large = FlashLimiter::isLarge(2 * flash.radius, viewWidth, viewHeight);
        // A large flash is put to the limiter by its starting moment, time minus age, which stays
        // the same while the flash ages with the clock. Small flashes never reach the limiter, and
        // the white core below is drawn even when the large glow is refused.
        if (!large || flashes_.admit(now - flash.age))
            light(flash.x, flash.y, 2 * flash.radius, flash.color, 0.35 * k * (1 - t) * (1 - t));
        // The core is gone after the first 30% of the life: at t = 0.15 it is at half strength.
        if (t < 0.3)
            light(flash.x, flash.y, 44, Rgb { 1, 1, 1 }, k * (1 - t / 0.3));
    }

    glows_.written(slot, stars.count() + glows.count());
    trails_.written(slot, trails.count());
    return { stars.count(), trails.count(), glows.count() };
}

// The second group of glows starts at record counts[0] of the same buffer, and goes last so that
// heads and flashes lie over stars and trails.
void StarfallDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    if (pass != DrawerPass::main || (counts[0] < 1 && counts[1] < 1 && counts[2] < 1))
        return;
    const GpuBufferId glowBuffer = glows_.uploadedBuffer(slot);
    const GpuBufferId trailBuffer = trails_.uploadedBuffer(slot);
    draw_patterns::quads<GlowInstance>(gpu, Pipeline::glow, glowBuffer, 0, counts[0]);
    draw_patterns::quads<TrailInstance>(gpu, Pipeline::trail, trailBuffer, 0, counts[1]);
    draw_patterns::quads<GlowInstance>(gpu, Pipeline::glowOver, glowBuffer, counts[0], counts[2]);
}

} // namespace kelvara::app
