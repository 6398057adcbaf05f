/*
 * Creates, moves and lands the flakes of each depth layer and keeps the piles they build in shape.
 * spawnFromSky turns rates into whole flakes through makeParticle, stepLayer moves them either as
 * thrown bodies or as swinging flakes carried by the wind, and landOnPile converts a landed one
 * into column height. tendPiles runs the upkeep and sends snow back into the air through shedEnd
 * and liftPowder. The random generator is shared, so adding, removing or reordering a draw changes
 * everything after it.
 */
#include "Engine/Weathers/SnowEffect.hpp"

#include "Engine/World/Pile.hpp"
#include "Engine/World/Wind.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

namespace {

struct Range {
    double lo;
    double hi;
};

// Per layer: radius, alpha, fall speed (added to 38 + 16 × radius for the middle layer), swing amplitude
// and swing frequency.
struct FlakeLook {
    Range radius, alpha, fall, swingAmp, swingFreq;
};

constexpr auto looks = std::to_array<FlakeLook>({
    { { 0.5, 1.1 }, { 0.35, 0.6 }, { 24, 40 }, { 3, 8 }, { 0.15, 0.35 } },
    { { 1.1, 2.6 }, { 0.82, 1.0 }, { -6, 6 }, { 6, 22 }, { 0.2, 0.55 } },
    { { 6, 13 }, { 0.14, 0.28 }, { 120, 180 }, { 10, 30 }, { 0.15, 0.3 } },
});
// std::to_array takes its size from the rows, so a missing row would otherwise compile and be read
// out of bounds.
static_assert(looks.size() == depthCount);

} // namespace

Particle SnowEffect::makeParticle(Depth depth, double x, double y)
{
    const bool middle = depth == Depth::middle;
    const FlakeLook& look = looks[static_cast<std::size_t>(depthIndex(depth))];
    // Each draw goes into its own local because C++ leaves the evaluation order of function
    // arguments open; drawing inside the call to make could change the sequence.
    const double phase = 2 * std::numbers::pi * rng.unit();
    const double radius
        = rng.uniform(look.radius.lo, look.radius.hi) * (middle && heavy ? heavySizeFactor : 1.0);
    const double alpha = rng.uniform(look.alpha.lo, look.alpha.hi);
    // A middle flake's speed follows its size: radius 2 gives 38 + 32 = 70, spread to 64–76. Heavy
    // snow enlarges the radius first, so its flakes also fall faster.
    const double fallBase = middle ? 38 + 16 * radius : 0.0;
    const double fallSpeed = fallBase + rng.uniform(look.fall.lo, look.fall.hi);
    const double swingAmp = rng.uniform(look.swingAmp.lo, look.swingAmp.hi);
    const double swingFreq = rng.uniform(look.swingFreq.lo, look.swingFreq.hi);
    Particle p = Particle::make(x, y, radius, alpha, fallSpeed, swingAmp, swingFreq, phase);
    if (middle)
        p.lands = (heavy ? heavyLandingShare : landingShare) > rng.unit();
    return p;
}

void SnowEffect::spawnFromSky(const EffectContext& context, ParticleLayers& layers, double dt)
{
    const double rate = context.amount * context.spawnScale;
    // Kept in a member because makeParticle reads it, also for flakes made between spawns. It is
    // set in a blizzard too, so size and landing share can be heavy while the rates below are the
    // blizzard's.
    heavy = context.heavySnow;
    for (const Depth depth : allDepths) {
        const auto d = static_cast<std::size_t>(depthIndex(depth));
        double factor = 1;
        if (context.blizzard)
            factor = (0.5 + 0.9 * context.surge) * blizzardRates[d];
        else if (heavy)
            factor = heavyRates[d];
        double& accumulator = accumulators[d];
        // The fraction carries over between steps: 78 flakes/s at rate 1 and dt 1/60 add 1.3, so
        // one flake spawns and 0.3 stays, until a later step reaches 2.
        accumulator += factor * (baseRates[d] * rate) * dt;
        // A bad amount must not poison the accumulator for good, nor reach an integer conversion.
        if (!std::isfinite(accumulator))
            accumulator = 0;
        const double whole = std::trunc(accumulator);
        accumulator -= whole;
        const int n = whole > 0 ? static_cast<int>(std::min(whole, 1e6)) : 0;
        const double top = context.topInset - spawnAbove[d];
        for (int i = 0; i < n; ++i) {
            double x = rng.uniform(-80, context.width + 80);
            double y = top;
            // In a blizzard about half the flakes enter from the upwind side instead of the top.
            // Testing blizzard first means that other snow makes no extra draw.
            if (context.blizzard && rng.unit() < 0.5) {
                x = context.wind >= 0 ? -30 : context.width + 30;
                y = rng.uniform(top, 0.92 * context.height);
            }
            Particle p = makeParticle(depth, x, y);
            p.fromSky = true;
            // A refused flake ends this layer's batch. The rest is lost, not postponed, as the
            // accumulator has already given it up.
            if (!layers.add(p, depth, false))
                break;
        }
    }
}

void SnowEffect::stepLayer(
    std::span<Particle> particles, Depth depth, const EffectContext& context, double dt)
{
    const double scale = windScale(depth);
    const bool middle = depth == Depth::middle;
    const double dragFree = std::exp(-1.1 * dt);
    const double dragFading = std::exp(-4 * dt);
    // Capped at 1 so that a long step reaches the target speed instead of overshooting it.
    const double settle = std::min(5 * dt, 1.0);
    const double follow = std::min(2.5 * dt, 1.0);
    const double speed = context.speed;
    const double eddyStrength = context.blizzard
        ? (45 + 0.18 * std::fabs(context.wind)) * (0.7 + 0.5 * context.surge) * scale * context.eddies
        : 0.0;
    for (Particle& p : particles) {
        if (p.fade > 0)
            p.alpha -= dt * p.fade;
        if (p.thrown) {
            const bool fading = p.fade > 0;
            const double v = p.fallSpeed * speed;
            // Gravity pulls only up to the fall speed: past it the air holds the flake back, so a thrown
            // flake settles to its fall speed instead of falling ever faster.
            if (p.vy <= v)
                p.vy += (fading ? 90.0 : 620.0) * dt;
            if (fading && p.vy < 0)
                p.vy *= dragFading;
            p.vx *= fading ? dragFading : dragFree;
            if (p.vy > v) {
                // With v = 70 and dt = 1/60, a flake at 65 gains 10.3, is eased from 75.3 to about
                // 74.9 and, now within 8 of v, goes over to the swinging branch.
                p.vy += (v - p.vy) * settle;
                if (std::fabs(p.vy - v) < 8)
                    p.thrown = false;
            }
        } else {
            const double c0 = p.swingCos;
            const double s0 = p.swingSin;
            // Turns the swing by the flake's stored angle without calling sin or cos. That angle
            // is per step and does not depend on dt.
            double c = c0 * p.swingStepCos - s0 * p.swingStepSin;
            double s = c0 * p.swingStepSin + s0 * p.swingStepCos;
            // One Newton step towards 1/length, which stops rounding errors from growing or
            // shrinking the swing: a squared length of 1.0002 gives 0.9999.
            const double norm = 1.5 - 0.5 * (c * c + s * s);
            c *= norm;
            s *= norm;
            p.swingCos = c;
            p.swingSin = s;
            double tx = scale * (context.wind + Wind::breeze(p.x, p.y, context.time)) + p.swingAmp * c;
            // s × c stays within ±0.5, so the fall varies by up to 20%, twice per swing.
            double ty = p.fallSpeed * speed * (1 + 0.4 * s * c);
            if (context.blizzard) {
                const Wind::Direction e = Wind::eddy(p.x, p.y, context.time);
                tx += e.x * eddyStrength;
                ty += e.y * eddyStrength;
            }
            if (middle && p.fade == 0) {
                // A glint that runs out in this step waits for the next one before it may start anew.
                if (p.glint > 0)
                    p.glint = std::max(p.glint - dt, 0.0);
                else if (rng.unit() < glintChance)
                    p.glint = glintSeconds;
            }
            p.vx += (tx - p.vx) * follow;
            p.vy += (ty - p.vy) * follow;
        }
        p.prevY = p.y;
        p.x += dt * p.vx;
        p.y += dt * p.vy;
    }
}

void SnowEffect::landOnPile(const Particle& particle, Pile& pile, int column, const EffectContext& context)
{
    // Radius 2 gives 1.6, or 2.4 if still thrown; a flake that has settled back to its fall speed
    // in stepLayer no longer gets the bonus.
    double amount = 0.8 * particle.radius;
    if (particle.thrown)
        amount *= 1.5;
    if (particle.fromSky)
        amount *= pile.growth;
    const double limit
        = std::min(pile.edgeY - context.topInset, pile.heightLimit.value_or(context.maxPileHeight));
    pile.deposit(column, amount, limit);
    pile.addSettledFlake(particle.x, particle.radius, 1.4 + 1.8 * rng.unit());
}

void SnowEffect::tendPiles(std::span<const std::shared_ptr<Pile>> piles, const EffectContext& context,
    ParticleLayers& layers, double dt)
{
    for (const auto& held : piles) {
        Pile& pile = *held;
        if (pile.settlesHere)
            pile.relax(relaxSlope);
        pile.ageSettledFlakes(dt);
        const int count = pile.columnCount();
        if (count == 0)
            continue;
        if (pile.dropsOffEnds) {
            if (pile.hasSpans() && pile.spans.front().minX <= pile.originX + 0.5)
                shedEnd(pile, 0, layers, -1);
            // With one column both ends are the same, and it must not be shed from both sides.
            if (count > 1 && pile.rightEndVisible())
                shedEnd(pile, count - 1, layers, +1);
        }
        liftPowder(pile, layers, context.wind, dt);

        // Runs backwards, so an erase shifts only glints already visited.
        for (std::size_t i = pile.glints.size(); i-- > 0;) {
            PileGlint& glint = pile.glints[i];
            glint.age += dt;
            if (glint.age >= glint.life)
                pile.glints.erase(pile.glints.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // One chance per step for a new glint while there is room.
        if (pile.glints.size() < Pile::maxGlints && rng.unit() < 0.08) {
            const auto i = static_cast<std::size_t>(std::min(count * rng.unit(), count - 1.0));
            const double h = pile.heights()[i];
            const int column = static_cast<int>(i);
            if (h > 2 && pile.totalSnow() > 40 && pile.isInSpans(pile.columnX(column)))
                pile.glints.push_back({ column, 0, rng.uniform(0.3, 0.7) });
        }
    }
}

void SnowEffect::shedEnd(Pile& pile, int column, ParticleLayers& layers, double direction)
{
    if (column < 0 || column >= pile.columnCount())
        return;
    double& h = pile.heights()[static_cast<std::size_t>(column)];
    const double x0 = direction < 0 ? pile.originX - 2 : pile.originX + pile.innerWidth + 2;
    const double base = pile.baseY(x0);
    // Height comes off only if the layer took the flake, so a refused one costs no snow. h is a
    // reference: at 7 a grain leaves 5.8, and the clump below is then out of reach this step.
    if (h > 3 && rng.unit() < 0.035) {
        const double radius = rng.uniform(1.2, 2.0);
        if (layers.add(showerFlake(x0, base - h, radius, 30 * direction, 24), Depth::middle, false))
            h -= 1.2;
    }
    if (h > 6 && rng.unit() < 0.006) {
        const double radius = rng.uniform(2.8, 3.8);
        const Particle clump = showerFlake(x0 + direction, base - h, radius, 24 * direction, 10);
        if (layers.add(clump, Depth::middle, false))
            h -= 2.5;
    }
}

void SnowEffect::liftPowder(Pile& pile, ParticleLayers& layers, double wind, double dt)
{
    const double e = std::fabs(wind) - 70;
    if (!(e > 0))
        return;
    // Chance per step: wind 100 gives e = 30 and about 5 puffs/s, and from 118 on the rate stays
    // at 8.
    if (!(dt * std::min(e / 6, 8.0) > rng.unit()))
        return;
    const int count = pile.columnCount();
    if (count == 0)
        return;
    auto& heights = pile.heights();
    const int i = static_cast<int>(std::min(count * rng.unit(), count - 1.0));
    const double h = heights[static_cast<std::size_t>(i)];
    const double centre = pile.columnX(i);
    if (!(h > 3) || !pile.isInSpans(centre))
        return;
    // Only a column no lower than its neighbours gives powder; equal heights count as a peak.
    if (i > 0 && h < heights[static_cast<std::size_t>(i - 1)])
        return;
    if (i < count - 1 && h < heights[static_cast<std::size_t>(i + 1)])
        return;
    const int k = static_cast<int>(2 + 3 * rng.unit());
    const double base = pile.baseY(centre);
    for (int n = 0; n < k; ++n) {
        const double x = centre + rng.uniform(-2, 2);
        const double y = base - h - rng.uniform(0, 2);
        Particle p = makeParticle(Depth::far, x, y);
        p.vx = wind * rng.uniform(0.9, 1.4);
        p.vy = rng.uniform(-25, 10);
        p.radius = rng.uniform(0.4, 0.9);
        p.alpha = rng.uniform(0.3, 0.55);
        if (!layers.add(p, Depth::far, false))
            break;
    }
    heights[static_cast<std::size_t>(i)] = std::max(h - 0.12, 0.0);
}

} // namespace kelvara
