/*
 * Simulates falling cherry petals and whole blossoms, and those lying on piles. While falling is
 * on, a step spawns a steady fall in three depths plus occasional sideways showers; then the
 * shared FoliageRest code moves the falling list and the resting list. The two lists feed each
 * other through callbacks: landPetal turns a falling petal into a resting one, and relaunch does
 * the reverse. Both respect their caps. All random draws share one generator, so their order
 * matters for a given seed.
 */
#include "Engine/Weathers/Sakura.hpp"

#include "Engine/Core/FastTrig.hpp"
#include "Engine/Weathers/FoliageRest.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double pi = 3.141592653589793;

// One depth layer's tuning, in points and points per second. Sizes and speeds are the ranges
// makePetal draws from, before a blossom's own scaling.
struct DepthRow {
    double rate; // petals/s per (width + 520) pt
    double sizeLow, sizeHigh;
    double fallLow, fallHigh;
    double spawnAbove;
};

// Rows are looked up by depthIndex, so their order must match it; the assertion below checks just
// the count.
constexpr auto depthRows = std::to_array<DepthRow>({
    { 11.4, 4, 6.5, 24, 41, 10 },
    { 20.5, 10, 15, 43, 69, 10 },
    { 0.78, 20, 28, 78, 106, 30 },
});
static_assert(depthRows.size() == depthCount);

FoliageRest::Rules makeRules()
{
    FoliageRest::Rules r;
    r.pushSpeed = 120;
    r.pushRadius = 50;
    r.flickRadius = 26;
    r.flickLift = 3;
    r.dropLift = 2;
    r.restLift = 1.5;
    r.gustDecay = 0.45;
    r.breezeGain = 1.4;
    r.windGain = 1.7;
    r.removeBelow = 40;
    r.removeBeyond = 320;
    return r;
}

const FoliageRest::Rules rules = makeRules();

} // namespace

// A blossom rocks up to 0.3 rad either way on a sine, while a petal tilts as its simulated plate
// does.
double Petal::pitch() const
{
    return isBlossom ? 0.3 * FastTrig::sin(rockPhase) : plate.angle();
}

// Updates the rotation and plate and returns a velocity; x and y are left to the caller.
Vec2 Petal::advance(double dt)
{
    yaw += yawRate * dt;
    if (yaw > pi)
        yaw -= 2 * pi;
    else if (yaw < -pi)
        yaw += 2 * pi;
    if (isBlossom) {
        rockPhase += rockRate * dt;
        if (rockPhase > 2 * pi)
            rockPhase -= 2 * pi;
        // Sideways sway peaks at half the size per second, and the fall speed varies by 8% twice
        // per rock: at 40 pt/s it runs from 36.8 to 43.2.
        return { FastTrig::cos(yaw) * 0.5 * size * FastTrig::cos(rockPhase),
            fallSpeed * (1 + 0.08 * FastTrig::cos(2 * rockPhase)) };
    }
    if (!(dt > 0))
        return {}; // no time, no plate motion: keep the speed finite
    // The plate works in its own units with y up, hence the division by timeScale, the factor unit
    // and the minus sign. With size 12 and fallSpeed 48, unit is 6 and timeScale 0.0775 s, so a
    // sixtieth of a second is about 0.215 plate units.
    const Vec2 moved = plate.advance(dt / timeScale);
    const double fx = moved.x * unit / dt;
    const double fy = -moved.y * unit / dt;
    // The pace factor comes from the full speed in the fall plane and scales both parts, so the
    // direction holds. Yaw then shortens the sideways part: a plane seen edge-on shows a straight
    // fall.
    const double s = FoliagePace::scale(std::sqrt(fx * fx + fy * fy), fallSpeed);
    return { FastTrig::cos(yaw) * fx * s, fy * s };
}

FoliagePose Petal::pose() const
{
    const double cosPitch = isBlossom ? FastTrig::cos(pitch()) : plate.cos;
    const double sinPitch = isBlossom ? FastTrig::sin(pitch()) : plate.sin;
    return FoliagePose::fromSines(FastTrig::cos(yaw), FastTrig::sin(yaw), cosPitch, sinPitch,
        FastTrig::cos(heading), FastTrig::sin(heading), FastTrig::cos(elevation), FastTrig::sin(elevation));
}

double RestingPetal::opacity() const
{
    // Fades over the last 1.5 s of life: 0.75 s left gives 0.5.
    return std::min(life / 1.5, 1.0);
}

double RestingPetal::halfExtent() const
{
    return 0.425 * size * place.pose.verticalReach(isBlossom ? 1 : 0.86, 0.5 * (cup + curl));
}

void Sakura::prepareStorage()
{
    if (storageReady)
        return;
    storageReady = true;
    petals.reserve(maxFalling);
    resting.reserve(maxResting);
}

void Sakura::setFalling(bool value)
{
    // The first shower is timed only when falling goes from off to on, 12 to 20 s ahead. Switching
    // off stops new petals but leaves those in the air and at rest to step.
    if (value && !isFalling_) {
        prepareStorage();
        nextShower = rng.uniform(12, 20);
    }
    if (!value)
        showerLeft = 0;
    isFalling_ = value;
}

void Sakura::setReduceMotion(bool value)
{
    reduceMotion_ = value;
    if (value)
        showerLeft = 0;
}

void Sakura::clear()
{
    petals.clear();
    resting.clear();
    showerLeft = 0;
}

void Sakura::startShower()
{
    // A shower can be started before falling was ever switched on, so the storage is prepared here
    // too.
    prepareStorage();
    showerLeft = showerSeconds;
    showerSide = rng.unit() < 0.5 ? -1 : 1;
}

// Builds a petal ready to fall. An empty blossom draws the kind, one in 30 being a blossom; a
// given value skips that draw, which lets relaunch keep the kind of a resting petal.
Petal Sakura::makePetal(Depth depth, std::optional<bool> blossom, double x, double y)
{
    const DepthRow& layer = depthRows[static_cast<std::size_t>(depthIndex(depth))];
    Petal petal;
    petal.isBlossom = blossom ? *blossom : rng.unit() < 1.0 / 30;
    petal.size = rng.uniform(layer.sizeLow, layer.sizeHigh);
    petal.fallSpeed = rng.uniform(layer.fallLow, layer.fallHigh);
    if (petal.isBlossom) {
        if (!reduceMotion_) {
            const bool negative = rng.unit() < 0.5;
            const double rate = rng.uniform(0.6, 1.4);
            petal.yawRate = negative ? -rate : rate;
        }
        // A blossom rides no plate: it keeps the calm one.
        petal.plate = FallingPlate(2, 2, 0, 0, 0, -0.5);
    } else {
        const double mass = rng.uniform(1.6, 2.2);
        const double inertiaFactor = rng.uniform(1, 2.6);
        const double angle = rng.uniform(-0.8, 0.8);
        const double spin = rng.uniform(-0.3, 0.3);
        petal.plate = FallingPlate(mass, inertiaFactor, angle, spin, 0, -0.5);
        // About three petals in ten turn steadily at 1 to 2.6 rad/s; the rest barely turn. Reduced
        // motion leaves out the whirling ones.
        const bool whirling = !reduceMotion_ && rng.unit() < 0.3;
        if (whirling) {
            const bool negative = rng.unit() < 0.5;
            const double rate = rng.uniform(1, 2.6);
            petal.yawRate = negative ? -rate : rate;
        } else {
            petal.yawRate = rng.uniform(-0.15, 0.15);
        }
        // Runs the plate ahead for 15 to 50 of its time units so that petals appear in mid-motion
        // and out of step with one another. Rounding the count up keeps a step at 0.1 or less:
        // 20.04 becomes 201 steps of about 0.0997. This makes up to some 500 plate steps per
        // petal.
        const double preRoll = rng.uniform(15, 50);
        const int steps = static_cast<int>(std::ceil(preRoll / 0.1));
        const double h = preRoll / steps;
        for (int i = 0; i < steps; ++i)
            petal.plate.step(h);
    }
    petal.rockPhase = rng.uniform(0, 2 * pi);
    petal.rockRate = rng.uniform(2.2, 3.4);
    petal.yaw = rng.uniform(-1.2, 1.2);
    petal.heading = rng.uniform(-pi, pi);
    petal.elevation = rng.uniform(0.55, 1.05);
    // Variants run from 0 to 2 for blossoms and 0 to 5 for petals.
    petal.variant = static_cast<std::uint8_t>((petal.isBlossom ? 3 : 6) * rng.unit());
    petal.mirrored = rng.unit() < 0.5;
    if (petal.isBlossom) {
        petal.cup = rng.uniform(0.25, 0.4);
        // Must stay ahead of the lines below that derive vy, unit and timeScale from size and
        // fallSpeed. A drawn size of 10 becomes 22.
        petal.size *= 2.2;
        petal.fallSpeed *= 0.8;
    } else {
        petal.cup = rng.uniform(0.2, 0.45);
        petal.curl = rng.uniform(0.04, 0.16);
    }
    petal.tone = rng.unit();
    petal.maskKey = rng.unit();

    petal.x = x;
    petal.y = y;
    petal.vy = 0.6 * petal.fallSpeed;
    petal.unit = petal.size / 2;
    petal.timeScale = 0.62 * petal.unit / petal.fallSpeed;
    petal.depth = depth;
    return petal;
}

void Sakura::spawn(const FoliageInputs& in)
{
    const double dt = in.dt;
    const double wind = in.wind;
    for (const Depth depth : allDepths) {
        const auto index = static_cast<std::size_t>(depthIndex(depth));
        const DepthRow& layer = depthRows[index];
        // The third value is the layer's mean fall speed times 0.67: for 43 to 69 pt/s that is 56
        // * 0.67, about 37.5.
        const FoliageRest::SteadyFall fall { layer.rate, layer.spawnAbove,
            (layer.fallLow + layer.fallHigh) * 0.5 * 0.67, FoliageRest::airFactor[index], 1.7, 260 };
        FoliageRest::spawnSteady(
            in, fall, amount, carry[index], rng, [this] { return petals.size() < maxFalling; },
            [&](double x, double y, double drift) {
                Petal petal = makePetal(depth, std::nullopt, x, y);
                petal.air = drift;
                petals.push_back(petal);
            });
    }

    nextShower -= dt;
    // With reduced motion on, an overdue shower waits and starts in the first spawn after it is
    // turned off. One started by hand also holds the next back until it ends.
    if (nextShower <= 0 && showerLeft <= 0 && !reduceMotion_) {
        startShower();
        nextShower = rng.uniform(25, 45);
    }
    if (!(showerLeft > 0))
        return;
    showerLeft -= dt;
    // A shower comes from upwind once the wind is clear about its direction.
    if (std::fabs(wind) > 20)
        showerSide = wind > 0 ? -1 : 1;
    // Gives 40 petals a second at amount 1 and rateScale 1. At amount 0.5 and 60 steps a second
    // the carry grows by a third per step, so a petal comes about every third step.
    showerCarry += dt * amount * 40 * in.rateScale;
    while (showerCarry >= 1) {
        showerCarry -= 1;
        // The carry is used up even at the cap, so no backlog bursts out once there is room.
        if (petals.size() >= maxFalling)
            continue;
        Depth depth = Depth::middle;
        // The second draw happens only if the first fails, so the shares are 25% far, 4.5% close
        // (0.75 * 0.06) and 70.5% middle.
        if (rng.unit() < 0.25)
            depth = Depth::far;
        else if (rng.unit() < 0.06)
            depth = Depth::close;
        // Starts 10 to 80 points outside the shower's side, in the upper 45% of the screen; the
        // velocity below points inwards from there.
        const double x = showerSide < 0 ? rng.uniform(-80, -10)
                                        : rng.uniform(in.screen.width + 10, in.screen.width + 80);
        const double y = in.screen.topInset + rng.uniform(0, 0.45) * in.screen.height;
        Petal petal = makePetal(depth, std::nullopt, x, y);
        petal.vx = -showerSide * rng.uniform(140, 240);
        petal.air = FoliageRest::airFactor[static_cast<std::size_t>(depthIndex(depth))] * petal.vx;
        petal.gust = petal.vx;
        petals.push_back(petal);
    }
}

void Sakura::step(const FoliageInputs& in)
{
    time += in.dt;
    if (isFalling_)
        spawn(in);
    // Falling goes before resting, so a petal that lands now is already in the resting list for
    // the second call. Each callback adds to the list that is not being stepped, so neither loop
    // grows its own.
    FoliageRest::stepFalling(
        petals, rules, in, time, [this](const Petal& petal, const Pile& pile) { landPetal(petal, pile); });
    FoliageRest::stepResting(
        resting, rules, in, rng,
        [this](const RestingPetal& rest, double x, double y) { return relaunch(rest, x, y); },
        [](RestingPetal&, const Pile&) {});
}

void Sakura::landPetal(const Petal& petal, const Pile& pile)
{
    const std::size_t cap = pile.windowID == groundWindowID ? maxOnGround : maxOnOtherPile;
    // Room is made before anything is drawn or added; if there is none, the petal leaves no
    // resting one behind.
    if (!FoliageRest::makeRoom(resting, pile.windowID, cap, maxResting))
        return;
    FoliageRest::Touchdown touch;
    touch.yaw = petal.yaw;
    touch.pitch = petal.pitch();
    touch.heading = petal.heading;
    touch.elevation = petal.elevation;
    touch.x = petal.x;
    touch.vx = petal.vx;
    const FoliageRest::Landing landing = FoliageRest::land(pile, touch, rng, 30, 0.1, 0.15);

    RestingPetal rest;
    rest.place = landing.place;
    // A lifeDraw of 0.5 gives 11.5 s.
    rest.life = 8 + 7 * landing.lifeDraw;
    rest.size = petal.size;
    rest.variant = petal.variant;
    rest.isBlossom = petal.isBlossom;
    rest.mirrored = petal.mirrored;
    rest.cup = petal.cup;
    rest.curl = petal.curl;
    rest.tone = petal.tone;
    resting.push_back(rest);
}

// Looks come from the resting petal, while the plate, turning and fall speed are drawn afresh.
// Returns null at the cap, so callers must check. The pointer leads into petals and holds only
// until that list next changes.
Petal* Sakura::relaunch(const RestingPetal& rest, double x, double y)
{
    if (petals.size() >= maxFalling)
        return nullptr;
    Petal petal = makePetal(Depth::middle, rest.isBlossom, x, y);
    petal.size = rest.size;
    petal.variant = rest.variant;
    petal.mirrored = rest.mirrored;
    petal.cup = rest.cup;
    petal.curl = rest.curl;
    petal.tone = rest.tone;
    petals.push_back(petal);
    return &petals.back();
}

void Sakura::followPiles(const PileView& piles)
{
    // The shared code edits resting, and relaunch adds to petals; the two hooks below split the
    // work the same way.
    FoliageRest::followPiles(resting, rules, piles, rng,
        [this](const RestingPetal& rest, double x, double y) { return relaunch(rest, x, y); });
}

void Sakura::flingResting(const Pile& pile, double share, double vx, double vy)
{
    FoliageRest::flingResting(resting, rules, pile, share, vx, vy, rng,
        [this](const RestingPetal& rest, double x, double y) { return relaunch(rest, x, y); });
}

void Sakura::dropResting(const Pile& pile)
{
    FoliageRest::dropResting(resting, rules, pile, rng,
        [this](const RestingPetal& rest, double x, double y) { return relaunch(rest, x, y); });
}

double Sakura::restY(const Pile& pile, double x)
{
    // Uses the same restLift as the rules given to the shared code, so changing it there moves
    // both.
    return FoliageRest::restY(pile, x, rules.restLift);
}

} // namespace kelvara
