/*
 * Turns a shell at its bursting point into stars, light and smoke. burst() adds the flash, sky
 * light and smoke, then picks the pattern: the sphere patterns fill a StarRecipe and pass it to
 * sphereStars, while palm and ring aim their own stars. New stars enter the simulation through
 * addSpark. The random numbers come from the shared generator, so for a given seed, adding,
 * removing or reordering one draw changes whatever is drawn afterwards.
 */
#include "Engine/Weathers/Fireworks.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvara {

namespace {

// Applied once per 1/60 s step, so after one second a star keeps e^−1.7, about 18%, of its launch
// speed; willow keeps 11%, palm 32% and strobe 15%, gravity left aside.
constexpr double starDamp = 0.9720642913612205; // e^(−1.7/60)
constexpr double willowDamp = 0.9639974142710154; // e^(−2.2/60)
constexpr double palmDamp = 0.9810158459758329; // e^(−1.15/60)
constexpr double strobeDamp = 0.9688294714184574; // e^(−1.9/60)
constexpr Rgb crackleColor = Rgb::bytes(255, 210, 122);

} // namespace

// What the stars of one sphere share. Per star the draws are z, θ, then the factor and the life when
// they are drawn, the seed, and last the split or crack age when there is one.
struct Fireworks::StarRecipe {
    // When false, the factor is 1 and no number is drawn, so switching it also shifts the later
    // draws.
    bool drawsFactor = false;
    double factorBase = 1;
    double factorRange = 0;
    // When false, each star lives exactly lifeBase and no number is drawn.
    bool drawsLife = false;
    double lifeBase = 0;
    double lifeRange = 0;
    double damp = starDamp;
    double gravity = 95;
    float size = 1;
    double glitter = 0;
    // A trail slot holds 36 points, which willow uses in full; strobe leaves this at 0.
    int trailMax = 0;
    bool strobe = false;
    double splitBase = 0; // split = splitBase + splitRange × u when splitBase > 0
    double splitRange = 0;
    double crackBase = 0;
    double crackRange = 0;
};

// Spreads the stars evenly over a sphere: a uniform z and a uniform θ give equal density over the
// whole surface. z becomes the vertical part, r·cos θ the horizontal one, and the depth part is
// dropped because the view is flat. With z = 0.6, r is 0.8, so at θ = 0, speed 300 and factor 1
// the star leaves at (240, 180).
void Fireworks::sphereStars(int count, double speed, const StarRecipe& recipe, std::span<const Rgb> colors,
    bool cycleColors, double x, double y)
{
    for (int i = 0; i < count; ++i) {
        const double z = 2 * rng.unit() - 1;
        const double theta = 2 * M_PI * rng.unit();
        const double r = std::sqrt(1 - z * z);
        const double factor = recipe.drawsFactor ? recipe.factorBase + recipe.factorRange * rng.unit() : 1.0;
        FireworkSpark s;
        s.kind = FireworkSpark::Kind::star;
        s.x = x;
        s.y = y;
        s.vx = r * std::cos(theta) * speed * factor;
        s.vy = z * speed * factor;
        s.life = recipe.drawsLife ? recipe.lifeBase + recipe.lifeRange * rng.unit() : recipe.lifeBase;
        s.seed = static_cast<float>(rng.unit());
        if (recipe.splitBase > 0)
            s.split = recipe.splitBase + recipe.splitRange * rng.unit();
        if (recipe.crackBase > 0)
            s.crack = recipe.crackBase + recipe.crackRange * rng.unit();
        s.damp = recipe.damp;
        s.gravity = recipe.gravity;
        // The list must not be empty, since its size is the divisor. With two colours, star 5
        // takes colour 1.
        s.color = cycleColors ? colors[static_cast<std::size_t>(i) % colors.size()] : colors.front();
        s.size = recipe.size;
        s.glitter = recipe.glitter;
        s.strobe = recipe.strobe;
        s.trailMax = static_cast<std::int16_t>(recipe.trailMax);
        addSpark(s);
    }
}

// The peony ball, also used as the outer layer of pistil. The factor of 0.93 to 1.05 gives the
// ball a thin skin: at speed 300 the stars leave at 279 to 315.
void Fireworks::sphereBurst(std::span<const Rgb> colors, bool oneColor, double x, double y)
{
    const int count = randomInt(90, 115);
    const double speed = 300 + 70 * rng.unit();
    StarRecipe peony;
    peony.drawsFactor = true;
    peony.factorBase = 0.93;
    peony.factorRange = 0.12;
    peony.drawsLife = true;
    peony.lifeBase = 1.5;
    peony.lifeRange = 0.6;
    peony.trailMax = 4;
    sphereStars(count, speed, peony, colors, !oneColor, x, y);
}

// The draws for flash and smoke come before the pattern's own, so changing the number of puffs
// also changes the stars.
void Fireworks::burst(FireworkShell shell, std::span<const Rgb> colors, double x, double y)
{
    assert(!colors.empty() && "a burst needs a colour");
    // Declared at function level because colors may point at it until the last star is made; in a
    // narrower scope the span would dangle.
    const Rgb fallback = whiteTint;
    if (colors.empty())
        colors = { &fallback, 1 };
    prepareStorage();

    if (flashes.size() < maxFlashes)
        flashes.push_back({ x, y, colors.front(), 0, 0.32, 200 + 80 * rng.unit() });
    // Bursts add up to the cap: two in quick succession from a dark sky reach 1.4, not 1.8.
    skyIntensity = std::min(skyIntensity + 0.9, 1.4);
    // The smoke limit of 140 equals twenty bursts of seven puffs.
    for (int k = 0; k < 7; ++k) {
        if (smoke.size() >= maxSmoke)
            continue;
        SmokePuff puff;
        puff.x = x + 100 * rng.unit() - 50;
        puff.y = y + 100 * rng.unit() - 50;
        puff.vx = 16 * rng.unit() - 8;
        puff.vy = 12 * rng.unit() - 6;
        puff.startRadius = 30 + 20 * rng.unit();
        puff.endRadius = 100 + 50 * rng.unit();
        puff.strength = 0.025 + 0.02 * rng.unit();
        puff.age = 0;
        puff.life = 7 + 3 * rng.unit();
        smoke.push_back(puff);
    }

    const Rgb amber[1] { amberTint };
    switch (shell) {
    case FireworkShell::peony:
        sphereBurst(colors, false, x, y);
        return;
    case FireworkShell::chrysanthemum: {
        const int count = randomInt(85, 105);
        const double speed = 300 + 60 * rng.unit();
        StarRecipe recipe;
        recipe.drawsFactor = true;
        recipe.factorBase = 0.93;
        recipe.factorRange = 0.12;
        recipe.drawsLife = true;
        recipe.lifeBase = 1.9;
        recipe.lifeRange = 0.6;
        recipe.glitter = 0.22;
        recipe.trailMax = 14;
        sphereStars(count, speed, recipe, colors, true, x, y);
        return;
    }
    // Ignores the palette and burns amber. The weakest gravity and strongest damping of the star
    // patterns, with lives of 4 to 5.5 s, let the stars hang and draw long trails.
    case FireworkShell::willow: {
        const int count = randomInt(70, 85);
        const double speed = 300 + 60 * rng.unit();
        StarRecipe recipe;
        recipe.drawsFactor = true;
        recipe.factorBase = 0.92;
        recipe.factorRange = 0.13;
        recipe.drawsLife = true;
        recipe.lifeBase = 4.0;
        recipe.lifeRange = 1.5;
        recipe.damp = willowDamp;
        recipe.gravity = 62;
        recipe.size = 0.8f;
        recipe.glitter = 0.3;
        recipe.trailMax = 36;
        sphereStars(count, speed, recipe, amber, false, x, y);
        return;
    }
    case FireworkShell::palm:
        palmBurst(x, y);
        return;
    case FireworkShell::ring:
        ringBurst(colors, x, y);
        return;
    // Stars get a split age of 0.45 to 0.65 s, well inside the fixed 3 s life, so the split comes
    // before the star would expire.
    case FireworkShell::crossette: {
        const int count = randomInt(14, 18);
        const double speed = 260 + 40 * rng.unit();
        StarRecipe recipe;
        recipe.lifeBase = 3.0;
        recipe.size = 1.15f;
        recipe.glitter = 0.4;
        recipe.trailMax = 10;
        recipe.splitBase = 0.45;
        recipe.splitRange = 0.2;
        sphereStars(count, speed, recipe, colors, false, x, y);
        return;
    }
    // Crack ages run from 0.6 to 1.15 s, again well before the 3 s life ends.
    case FireworkShell::crackle: {
        const int count = randomInt(60, 75);
        const double speed = 260 + 40 * rng.unit();
        StarRecipe recipe;
        recipe.lifeBase = 3.0;
        recipe.size = 0.9f;
        recipe.trailMax = 6;
        recipe.crackBase = 0.6;
        recipe.crackRange = 0.55;
        const Rgb crackle[1] { crackleColor };
        sphereStars(count, speed, recipe, crackle, false, x, y);
        return;
    }
    case FireworkShell::strobe: {
        const int count = randomInt(70, 85);
        const double speed = 280 + 50 * rng.unit();
        // One draw settles the colour of the whole burst: white half the time, otherwise the
        // palette's first colour.
        const Rgb chosen[1] { rng.unit() < 0.5 ? whiteTint : colors.front() };
        StarRecipe recipe;
        recipe.drawsLife = true;
        recipe.lifeBase = 2.2;
        recipe.lifeRange = 0.6;
        recipe.damp = strobeDamp;
        recipe.gravity = 80;
        recipe.strobe = true;
        sphereStars(count, speed, recipe, chosen, false, x, y);
        return;
    }
    // The 40 inner stars leave at 120 to 150 against at least 279 for the outer ball, so the core
    // stays distinct. A one-colour palette gets an amber core.
    case FireworkShell::pistil: {
        sphereBurst(colors, true, x, y);
        const double speed = 120 + 30 * rng.unit();
        const Rgb inner[1] { colors.size() > 1 ? colors[1] : amberTint };
        StarRecipe recipe;
        recipe.drawsLife = true;
        recipe.lifeBase = 1.4;
        recipe.lifeRange = 0.4;
        recipe.trailMax = 3;
        sphereStars(40, speed, recipe, inner, false, x, y);
        return;
    }
    }
}

void Fireworks::palmBurst(double x, double y)
{
    const int fronds = randomInt(7, 9);
    const double speed = 290 + 40 * rng.unit();
    const double phase = 2 * M_PI * rng.unit();
    for (int k = 0; k < fronds; ++k) {
        // Even spacing, one random turn shared by the crown, and up to 0.1 rad of jitter per
        // frond. Nine fronds stand 0.70 rad apart, so neighbours cannot change places.
        const double a = 2 * M_PI * k / fronds + phase + (0.2 * rng.unit() - 0.1);
        FireworkSpark s;
        s.kind = FireworkSpark::Kind::star;
        s.x = x;
        s.y = y;
        s.vx = speed * std::cos(a);
        // y grows downward, so −40 lifts the whole crown.
        s.vy = speed * std::sin(a) - 40;
        s.life = 2.4 + 0.5 * rng.unit();
        s.seed = static_cast<float>(rng.unit());
        s.damp = palmDamp;
        s.gravity = 120;
        s.color = amberTint;
        s.size = 1.6f;
        s.glitter = 0.9;
        s.trailMax = 28;
        addSpark(s);
    }
}

// Places 64 stars on a circle in a randomly tilted plane. Dropping the depth part of each velocity
// makes the circle appear as an ellipse, or nearly a line when the plane is seen edge-on.
void Fireworks::ringBurst(std::span<const Rgb> colors, double x, double y)
{
    const auto n = randomUnitVector();
    const double speed = 320 + 50 * rng.unit();
    // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
    // zero and the division below would fail. With the 0.9 switch its length stays above 0.43 for
    // a unit n.
    const std::array<double, 3> h
        = std::fabs(n[2]) > 0.9 ? std::array<double, 3> { 1, 0, 0 } : std::array<double, 3> { 0, 0, 1 };
    const auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return std::array<double, 3> { p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
            p[0] * q[1] - p[1] * q[0] };
    };
    auto a = cross(n, h);
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (double& c : a)
        c /= length;
    // Needs no scaling: n and a are perpendicular unit vectors, so their cross product already has
    // length 1.
    const auto b = cross(n, a);
    for (int k = 0; k < 64; ++k) {
        const double phi = 2 * M_PI * k / 64;
        FireworkSpark s;
        s.kind = FireworkSpark::Kind::star;
        s.x = x;
        s.y = y;
        s.vx = speed * (std::cos(phi) * a[0] + std::sin(phi) * b[0]);
        s.vy = speed * (std::cos(phi) * a[1] + std::sin(phi) * b[1]);
        s.life = 1.6 + 0.4 * rng.unit();
        s.seed = static_cast<float>(rng.unit());
        s.damp = starDamp;
        s.gravity = 95;
        s.color = colors.front();
        s.size = 1;
        s.trailMax = 5;
        addSpark(s);
    }
    // A small slow cluster marks the middle, in the last colour; with a one-colour list it matches
    // the ring.
    StarRecipe centre;
    centre.lifeBase = 1.2;
    centre.size = 0.8f;
    centre.trailMax = 2;
    const Rgb last[1] { colors.back() };
    sphereStars(14, 60, centre, last, false, x, y);
}

} // namespace kelvara
