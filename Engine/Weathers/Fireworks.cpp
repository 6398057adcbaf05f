/*
 * Runs the fireworks as one array of sparks of several kinds, plus flashes, smoke and a fading sky
 * light. step calls stepLaunches, then moves each spark through stepSpark, where a shell that
 * slows down bursts and a star may shed glitter, split or crack into new sparks of the same array.
 * Stars with a trail borrow a slot of the shared point table in addSpark; recordTrail fills it,
 * trailPoint reads it and removeSpark gives it back. prepareStorage must run before any slot can
 * be lent. New sparks are dropped when the array is full.
 */
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Core/SwapRemove.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvara {

namespace {

constexpr Rgb shellSparkColor = Rgb::bytes(255, 196, 107);
constexpr Rgb amberGlitterColor = Rgb::bytes(255, 226, 168);
constexpr Rgb white { 1, 1, 1 };
constexpr double shellSparkDamp = 0.951229424500714; // e^(−0.05)

} // namespace

// ---- Readers

PointF FireworkSpark::trailPoint(int i, const Fireworks& fireworks) const
{
    const bool inRange = i >= 0 && i < trailCount && trailMax > 0 && trailMax <= Fireworks::trailLength
        && trailSlot >= 0 && trailSlot < Fireworks::trailSlots;
    assert(inRange && "trail point index out of range");
    if (!inRange)
        return { static_cast<float>(x), static_cast<float>(y) };
    // Turns i, counted from the oldest point, into a ring position: with trailMax 7, a full ring
    // and trailHead 2, i = 0 gives 2 and i = 6 gives 1, the newest.
    const int within = ((trailHead - trailCount + i + trailMax) % trailMax + trailMax) % trailMax;
    const std::size_t index
        = static_cast<std::size_t>(trailSlot) * Fireworks::trailLength + static_cast<std::size_t>(within);
    assert(index < fireworks.trailPoints.size() && "trail ring not prepared");
    if (index >= fireworks.trailPoints.size())
        return { static_cast<float>(x), static_cast<float>(y) };
    return fireworks.trailPoints[index];
}

double FireworkSpark::progress() const
{
    return std::min(age / life, 1.0);
}

FireworkSpark::Appearance FireworkSpark::appearance() const
{
    const double p = std::min(age / life, 1.0);
    double alpha = p < 0.7 ? 1.0 : std::max(0.0, 1 - (p - 0.7) / 0.3);
    if (strobe && age > 0.35) {
        // The strobe runs ten cycles a second, lit for the first 42% of each and at 6% of its
        // light for the rest; sparks with different seeds blink out of step.
        const double phase = static_cast<double>(seed) + 10 * age;
        if (phase - std::floor(phase) > 0.42)
            alpha *= 0.06;
    }
    double hot = 0;
    if (p < 0.05)
        hot = 1;
    else if (p < 0.16)
        hot = 1 - (p - 0.05) / 0.11;
    const double ember = p > 0.55 ? std::min((p - 0.55) / 0.35, 1.0) : 0.0;
    return { static_cast<float>(hot), static_cast<float>(ember), static_cast<float>(alpha) };
}

double SmokePuff::opacity() const
{
    return strength * std::pow(1 - std::min(age / life, 1.0), 1.3);
}

double SmokePuff::radius() const
{
    return startRadius + (endRadius - startRadius) * (1 - std::exp(-0.5 * age));
}

// ---- Tables

const std::array<Fireworks::Palette, Fireworks::paletteCount>& Fireworks::palettes()
{
    static const std::array<Palette, paletteCount> table { {
        { { redTint, redTint }, 1 },
        { { greenTint, greenTint }, 1 },
        { { blueTint, blueTint }, 1 },
        { { purpleTint, purpleTint }, 1 },
        { { whiteTint, whiteTint }, 1 },
        { { redTint, whiteTint }, 2 },
        { { greenTint, amberTint }, 2 },
        { { blueTint, whiteTint }, 2 },
        { { purpleTint, amberTint }, 2 },
        { { orangeTint, orangeTint }, 1 },
        { { goldTint, redTint }, 2 },
        { { pinkTint, whiteTint }, 2 },
    } };
    return table;
}

// ---- Storage and lifecycle

void Fireworks::prepareStorage()
{
    if (storageReady)
        return;
    storageReady = true;
    sparks.reserve(maxSparks);
    flashes.reserve(maxFlashes);
    smoke.reserve(maxSmoke);
    queue.reserve(maxQueue);
    // One flat table holds trailLength points for each slot, so a slot number times trailLength is
    // where its trail begins.
    trailPoints.assign(static_cast<std::size_t>(trailSlots) * trailLength, PointF {});
    freeTrailSlots.reserve(trailSlots);
    resetTrailSlots();
}

void Fireworks::resetTrailSlots()
{
    freeTrailSlots.clear();
    // Slot 0 is handed out first.
    for (int slot = trailSlots - 1; slot >= 0; --slot)
        freeTrailSlots.push_back(slot);
}

void Fireworks::clear()
{
    sparks.clear();
    flashes.clear();
    smoke.clear();
    queue.clear();
    if (storageReady)
        resetTrailSlots();
    showRemaining = 0;
    skyIntensity = 0;
}

bool Fireworks::isIdle() const
{
    return sparks.empty() && flashes.empty() && smoke.empty() && queue.empty() && !autoShow_
        && showRemaining <= 0;
}

int Fireworks::trailSlotsInUse() const
{
    if (!storageReady)
        return 0;
    return trailSlots - static_cast<int>(freeTrailSlots.size());
}

int Fireworks::randomInt(int lo, int hi)
{
    // hi is included: lo 3, hi 5 and a draw of 0.9 give 3 + 2 = 5. The draw must stay below 1, or
    // the result would be hi + 1.
    return lo + static_cast<int>((hi - lo + 1) * rng.unit());
}

std::array<double, 3> Fireworks::randomUnitVector()
{
    // A uniform height with a uniform angle spreads directions evenly over the sphere, where two
    // uniform angles would crowd them at the poles.
    const double z = 2 * rng.unit() - 1;
    const double theta = 2 * M_PI * rng.unit();
    const double r = std::sqrt(1 - z * z);
    return { r * std::cos(theta), z, r * std::sin(theta) };
}

// ---- The step

void Fireworks::step(const FireworksInputs& in)
{
    const double dt = in.dt;
    const double wind = in.wind;
    const double width = in.screen.width;
    const double height = in.screen.height;
    time += dt;
    stepLaunches(in);

    // Sparks appended during the pass (burst stars, glitter) are visited in the same pass.
    std::size_t i = 0;
    while (i < sparks.size()) {
        const bool lives = stepSpark(i, dt, wind);
        // Taken only after stepSpark, since sparks appended there may move the array.
        const FireworkSpark& s = sparks[i];
        // There is no limit on height above the screen, so a spark up there can still fall back
        // into view.
        if (lives && s.x >= -320 && s.x <= width + 340 && s.y <= height + bottomMargin) {
            ++i;
            continue;
        }
        // i stays put because the last spark now sits here and has not been stepped yet.
        removeSpark(i);
    }

    ageOut(flashes, dt);

    std::size_t p = 0;
    while (p < smoke.size()) {
        SmokePuff& puff = smoke[p];
        puff.age += dt;
        puff.x += (puff.vx + 0.35 * wind) * dt;
        puff.y += puff.vy * dt;
        if (puff.age < puff.life) {
            ++p;
            continue;
        }
        smoke[p] = smoke.back();
        smoke.pop_back();
    }

    skyIntensity *= std::exp(-5 * dt);
}

bool Fireworks::stepSpark(std::size_t index, double dt, double wind)
{
    assert(index < sparks.size() && "spark index out of range");
    if (index >= sparks.size())
        return false;
    // Worked on a copy: the events below append to the array.
    FireworkSpark s = sparks[index];
    s.age += dt;
    switch (s.kind) {
    case FireworkSpark::Kind::shell: {
        s.vy += s.gravity * dt;
        s.vx += (40 * rng.unit() - 20) * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        sparks[index] = s;
        shedShellSparks(s);
        // y grows downward, so the shell climbs while vy is negative and bursts once it rises no
        // faster than burstSpeed. Its life plays no part.
        if (s.vy < -burstSpeed)
            return true;
        const auto& table = palettes();
        const Palette& colors = table[s.palette < table.size() ? s.palette : 0];
        burst(s.shell, colors.list(), s.x, s.y);
        return false;
    }
    case FireworkSpark::Kind::star: {
        s.vx = s.vx * s.damp + 0.25 * wind * dt;
        s.vy = s.vy * s.damp + s.gravity * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        sparks[index] = s;
        // recordTrail changes the array's element and not the copy s, so s must be stored before
        // this call and never after it, or the new trail head would be lost.
        recordTrail(index);
        if (s.glitter > 0)
            shedGlitter(s);
        // The split is tested first, so a star due for both in one step only splits. Either event
        // ends the star even with life left.
        if (s.split > 0 && s.age >= s.split) {
            splitStar(s);
            return false;
        }
        if (s.crack > 0 && s.age >= s.crack) {
            crackStar(s);
            return false;
        }
        return s.life > s.age;
    }
    case FireworkSpark::Kind::spark:
        s.vx *= s.damp;
        s.vy = s.vy * s.damp + s.gravity * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        break;
    case FireworkSpark::Kind::glitter:
        s.vy += s.gravity * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        break;
    case FireworkSpark::Kind::pop:
        break;
    }
    sparks[index] = s;
    return s.life > s.age;
}

void Fireworks::removeSpark(std::size_t index)
{
    assert(index < sparks.size() && "spark index out of range");
    if (index >= sparks.size())
        return;
    // The slot goes back before the entry is overwritten. The spark moved here keeps its own trail
    // because points are found by slot, not by index.
    if (sparks[index].trailSlot >= 0)
        freeTrailSlots.push_back(sparks[index].trailSlot);
    sparks[index] = sparks.back();
    sparks.pop_back();
}

void Fireworks::addSpark(const FireworkSpark& spark)
{
    FireworkSpark s = spark;
    s.trailSlot = -1;
    s.trailCount = 0;
    s.trailHead = 0;
    // With no slot free the spark is still added if there is room, but trailMax becomes 0 and it
    // flies without a trail. With a slot but no room in sparks, the slot is returned and the spark
    // dropped.
    if (s.trailMax > 0 && !freeTrailSlots.empty()) {
        const std::int32_t slot = freeTrailSlots.back();
        freeTrailSlots.pop_back();
        if (sparks.size() >= maxSparks) {
            freeTrailSlots.push_back(slot);
            return;
        }
        s.trailSlot = slot;
        sparks.push_back(s);
        return;
    }
    s.trailMax = 0;
    if (sparks.size() < maxSparks)
        sparks.push_back(s);
}

// Takes no trail slot; a spark passed here must not carry one, since removeSpark would later free
// a slot that another star holds.
void Fireworks::addSecondary(const FireworkSpark& spark)
{
    if (sparks.size() < maxSecondarySparks)
        sparks.push_back(spark);
}

void Fireworks::recordTrail(std::size_t index)
{
    FireworkSpark& s = sparks[index];
    if (s.trailSlot < 0)
        return;
    const std::size_t at
        = static_cast<std::size_t>(s.trailSlot) * trailLength + static_cast<std::size_t>(s.trailHead);
    assert(at < trailPoints.size() && s.trailHead < trailLength && "trail write out of range");
    if (at >= trailPoints.size() || s.trailHead >= trailLength)
        return;
    trailPoints[at] = { static_cast<float>(s.x), static_cast<float>(s.y) };
    if (s.trailMax > 0) {
        // The ring uses only the first trailMax entries of its slot; with 7, the eighth point
        // overwrites the first.
        s.trailHead = static_cast<std::int16_t>((s.trailHead + 1) % s.trailMax);
        s.trailCount = static_cast<std::int16_t>(std::min<int>(s.trailMax, s.trailCount + 1));
    }
}

// ---- Events of a spark's life

void Fireworks::shedShellSparks(const FireworkSpark& shell)
{
    for (int k = 0; k < 2; ++k) {
        const double u1 = rng.unit();
        const double u2 = rng.unit();
        const double u3 = rng.unit();
        const double u4 = rng.unit();
        const double u5 = rng.unit();
        FireworkSpark s;
        s.kind = FireworkSpark::Kind::spark;
        // These sparks start just under the shell and take none of its speed, so they fall behind
        // as it climbs.
        s.x = shell.x + 2 * u1 - 1;
        s.y = shell.y + 3;
        s.vx = 36 * u2 - 18;
        s.vy = 60 * u3 + 10;
        s.life = 0.25 + 0.25 * u4;
        s.damp = shellSparkDamp;
        s.gravity = 120;
        s.color = shellSparkColor;
        s.size = 0.55f;
        s.seed = static_cast<float>(u5);
        addSecondary(s);
    }
}

void Fireworks::shedGlitter(const FireworkSpark& star)
{
    // glitter is the chance per step: at 0.15 about one step in seven sheds a grain.
    if (!(star.glitter > rng.unit()))
        return;
    const double u1 = rng.unit();
    const double u2 = rng.unit();
    const double u3 = rng.unit();
    const double u4 = rng.unit();
    const double u5 = rng.unit();
    FireworkSpark s;
    s.kind = FireworkSpark::Kind::glitter;
    s.x = star.x + 2 * u1 - 1;
    s.y = star.y + 2 * u2 - 1;
    s.vx = 0.1 * star.vx;
    s.vy = 0.1 * star.vy + 5 + 20 * u3;
    s.life = 0.2 + 0.35 * u4;
    s.damp = 1;
    s.gravity = 60;
    s.size = 1;
    s.seed = static_cast<float>(u5);
    s.color = star.color == amberTint ? amberGlitterColor : white;
    addSecondary(s);
}

// The four pieces leave at right angles, turned together by one random phase, and keep 35% of the
// star's speed: from a star with vx 100, a piece at angle 0 gets 150 + 35 = 185. star must not
// refer into sparks, as addSpark may move that array; stepSpark passes its own copy.
void Fireworks::splitStar(const FireworkSpark& star)
{
    const double phase = 2 * M_PI * rng.unit();
    const double driftX = star.vx * 0.35;
    const double driftY = star.vy * 0.35;
    for (int k = 0; k < 4; ++k) {
        const double a = k * (M_PI / 2) + phase;
        FireworkSpark s;
        s.kind = FireworkSpark::Kind::star;
        s.x = star.x;
        s.y = star.y;
        s.vx = 150 * std::cos(a) + driftX;
        s.vy = 150 * std::sin(a) + driftY;
        s.life = 0.9 + 0.3 * rng.unit();
        s.seed = static_cast<float>(rng.unit());
        s.damp = 0.9720642913612205;
        s.gravity = 95;
        s.color = star.color;
        s.size = 0.85f;
        s.glitter = 0.15;
        // The parent still holds any slot it has, so the pieces need free slots of their own or go
        // without trails.
        s.trailMax = 7;
        addSpark(s);
    }
}

void Fireworks::crackStar(const FireworkSpark& star)
{
    const double u1 = rng.unit();
    const double u2 = rng.unit();
    FireworkSpark pop;
    pop.kind = FireworkSpark::Kind::pop;
    pop.x = star.x;
    pop.y = star.y;
    pop.life = 0.06 + 0.04 * u1;
    pop.damp = 1;
    pop.color = white;
    pop.size = 1;
    pop.seed = static_cast<float>(u2);
    // The pop is added first, so it gets the last free place when the array is nearly full.
    addSecondary(pop);
    for (int k = 0; k < 3; ++k) {
        const double v1 = rng.unit();
        const double v2 = rng.unit();
        const double v3 = rng.unit();
        const double v4 = rng.unit();
        FireworkSpark s;
        s.kind = FireworkSpark::Kind::glitter;
        s.x = star.x;
        s.y = star.y;
        s.vx = 140 * v1 - 70;
        s.vy = 140 * v2 - 70;
        s.life = 0.08 + 0.08 * v3;
        s.damp = 1;
        s.gravity = 60;
        s.color = white;
        s.size = 1;
        s.seed = static_cast<float>(v4);
        addSecondary(s);
    }
}

} // namespace kelvara
