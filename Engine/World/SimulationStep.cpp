/*
 * Advances the world by one fixed step: wind and fog first, then the flakes, the piles, the toys
 * and the other weathers. Wind and time are set before makeContext, because the effect's sky
 * spawning, layer movement and pile upkeep all read that one context. Flakes either leave the
 * screen, fade, or land on a pile found through pileAt. Most toy steps run only when there is
 * something for them to do.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Wind.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvara {

// The order below is the contract: the toys see the piles after this step's landings and upkeep, the
// weathers see the toys, and the ground melts last.
void Simulation::step()
{
    const double dt = fixedStep;
    assert(effect && "the world needs an effect");
    // With NDEBUG the assert is gone, and this fallback keeps the calls below from using a null
    // effect.
    if (!effect)
        effect = std::make_shared<SnowEffect>();
    time += dt;

    double surge = 0;
    double fogTarget = 0;
    if (blizzard) {
        // The slider only picks the side here: below -0.05 the blizzard takes -1, while zero
        // counts as +1.
        const auto gust = Wind::blizzardGust(windSlider < -0.05 ? -1.0 : 1.0, time);
        wind = gust.wind;
        // Reduced motion flattens the swing: surges of 0 and 1 become 0.3 and 0.5.
        surge = reduceMotion ? 0.2 * gust.surge + 0.3 : gust.surge;
        blizzardSurge = surge;
        fogTarget = isSnowing ? 1 : 0;
    } else {
        wind = Wind::steady(windSlider, time, heavySnow ? heavyGustiness : 1.0);
        blizzardSurge = 0;
    }

    if (fogLevel != fogTarget) {
        // Each step closes 1/150 of the gap, which alone would never reach the target. The snap
        // ends a change from 0 to 1 after about 930 steps and lets a cleared fog reach exactly
        // zero, which stops the drift below.
        fogLevel += (fogTarget - fogLevel) / 150;
        if (std::fabs(fogTarget - fogLevel) < 0.002)
            fogLevel = fogTarget;
    }
    if (fogLevel > 0)
        fogDrift = std::fmod(fogDrift + (0.5 * surge + 0.3) * wind / 60, 100000.0);

    const EffectContext context = makeContext(surge);
    if (isSnowing)
        effect->spawnFromSky(context, layers, dt);
    // Trimming follows the spawn, so new flakes count against the cap in the same step.
    if (layers.count() > layers.cap)
        trimToCap(dt);
    stepLayers(context);
    if (!visiblePiles.empty())
        effect->tendPiles(visiblePiles, context, layers, dt);
    if (keepWindowsClear)
        meltWindowPiles(dt);

    if (!toys.balls.empty())
        stepSnowballs(*this, dt);
    if (!toys.snowmen.empty())
        stepSnowmen(*this, dt);
    if (!toys.arrivals.empty() || !toys.snowmen.empty() || !toys.fightBalls.empty())
        stepSnowmanLife(*this, dt);
    if (!treeState.trees.empty() || treeState.fallingStar || !treeState.fallingBaubles.empty())
        stepTrees(*this, dt);
    if (santaState.santaVisits || santaState.santa || santaState.gift)
        stepSanta(*this, dt);
    if (toys.slingshot)
        stepSlingshot(*this, dt);
    if (bellState.bells || (bellState.bellsEnabled && (toys.slingshot || bellState.bellsDecoration)))
        stepBells(*this, dt);
    if (santaState.wishStar)
        stepWishStar(*this, dt);
    if (bellState.victory || !bellState.fallingBells.empty() || !bellState.goldSparkles.empty()
        || !bellState.confetti.empty())
        stepBellVictory(*this, dt);
    if (!toys.snowChunks.empty())
        stepSnowChunks(*this, dt);
    // A snowman with its hat or carrot off needs this step even when no loose props remain.
    const bool propsOff = std::any_of(toys.snowmen.begin(), toys.snowmen.end(),
        [](const Snowman& s) { return s.hatOffFor > 0 || s.carrotOffFor > 0; });
    if (!toys.snowmanProps.empty() || propsOff)
        stepSnowmanProps(*this, dt);
    if (toys.plough)
        stepPlough(*this, dt);
    snowPlay(*this, dt);

    stepWeathers();
    if (!toys.splats.empty())
        stepSplats(*this, dt);
    meltGround();
}

EffectContext Simulation::makeContext(double surge) const
{
    EffectContext context;
    context.time = time;
    context.wind = wind;
    context.width = width;
    context.height = height;
    context.topInset = topInset;
    context.amount = amount;
    context.spawnScale = densityScale() * spawnScale;
    context.maxPileHeight = maxPileHeight_;
    context.speed = speed * (blizzard ? blizzardFallFactor : 1.0);
    // A blizzard counts as heavy snow whatever the heavySnow setting says.
    context.heavySnow = heavySnow || blizzard;
    context.blizzard = blizzard;
    context.surge = surge;
    context.eddies = reduceMotion ? 0.5 : 1.0;
    return context;
}

void Simulation::stepLayers(const EffectContext& context)
{
    const double dt = fixedStep;
    const double bottomLimit = height + 60;
    const double rightLimit = width + 340;
    for (const Depth depth : allDepths) {
        ParticleStore& store = layers.store(depth);
        effect->stepLayer(store.particles, depth, context, dt);
        // Only the middle layer lands. With piling off, an active window mask still lets flakes
        // settle.
        const bool canLand
            = depth == Depth::middle && !hitBoxes.empty() && (piling_ || windowMask->isActive());
        int j = 0;
        while (j < store.count()) {
            Particle& p = store.particles[static_cast<std::size_t>(j)];
            // There is no upper bound, so flakes above the screen are kept.
            const bool gone
                = p.y > bottomLimit || p.x < -320 || p.x > rightLimit || (p.fade > 0 && p.alpha <= 0);
            if (gone) {
                // Removal puts another particle at j or shortens the store, so j stays put and p
                // must not be used again.
                store.remove(j);
                continue;
            }
            if (!(canLand && p.lands && p.vy > 0)) {
                ++j;
                continue;
            }
            const auto hit = pileAt(p.x, p.y, p.prevY);
            if (!hit) {
                ++j;
                continue;
            }
            Pile& target = *hit->pile;
            // The ground's hit box covers the full width, gaps included, so a flake hitting a gap
            // is moved to the column the hit names.
            if (&target == ground.get() && !target.isInSpans(p.x))
                p.x = target.columnX(hit->column);
            // Where snow must not pile up, the flake only settles on the surface and adds no
            // landing through the effect.
            if (!piling_ || (&target != ground.get() && keepWindowsClear))
                target.addSettledFlake(p.x, p.radius, effect->random(0.6, 1.4));
            else
                effect->landOnPile(p, target, hit->column, context);
            store.remove(j);
        }
    }
}

void Simulation::trimToCap(double dt)
{
    // A flake at full alpha fades out in 1.5 seconds of trimming.
    const double fade = dt / 1.5;
    for (const Depth depth : allDepths) {
        ParticleStore& store = layers.store(depth);
        // With a cap of 1000 and a share of 0.5, the first 500 stay and those from index 500 on
        // fade. Thrown particles are passed over, so a layer can stay above its share.
        const int keep = static_cast<int>(layers.cap * ParticleLayers::share(depth));
        int j = std::max(keep, 0);
        while (j < store.count()) {
            Particle& p = store.particles[static_cast<std::size_t>(j)];
            if (p.thrown) {
                ++j;
                continue;
            }
            p.alpha -= fade;
            if (p.alpha <= 0) {
                store.remove(j);
                continue;
            }
            ++j;
        }
    }
}

void Simulation::meltWindowPiles(double dt)
{
    const double loss = clearMeltRate * dt;
    for (const auto& visible : visiblePiles) {
        // A window shown on several screens melts once, in the world that settles its snow.
        if (visible == ground || !visible->settlesHere)
            continue;
        for (double& h : visible->heights()) {
            if (h > 0)
                h = std::max(h - loss, 0.0);
        }
    }
}

void Simulation::meltGround()
{
    if (!ground->hasSpans() || !(bottomDriftMelt > 0))
        return;
    // The rate is divided over 60 steps: a melt of 6 takes 0.1 per step. Columns under windows
    // melt too, since the loop ignores spans.
    const double loss = bottomDriftMelt / 60;
    for (double& h : ground->heights()) {
        if (h > 0)
            h = std::max(h - loss, 0.0);
    }
}

} // namespace kelvara
