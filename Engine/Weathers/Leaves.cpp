/*
 * Runs the falling and resting leaves of one weather. Each step spawns new leaves, lets a running
 * gust work on the resting ones, moves the falling ones and then ages the resting ones. Landing
 * turns a Leaf into a RestingLeaf, and relaunch makes a new Leaf from it when the pointer, a gust
 * or a window change throws it up. All random choices come from one shared generator, so adding or
 * reordering draws changes everything that follows.
 */
#include "Engine/Weathers/Leaves.hpp"

#include "Engine/Core/EnumTable.hpp"
#include "Engine/Core/FastTrig.hpp"
#include "Engine/Weathers/FoliageRest.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double pi = 3.141592653589793;

struct ShapeRow {
    double weight;
    double spiralBelow;
    double tumbleBelow;
    double aspect;
    double cupHigh; // cups from 0.05, curls from 0
    double curlHigh;
};

// Rows are indexed by the shape's value, so their order must follow the enum. The weights add up
// to 1. The two thresholds are cumulative: 0.08 and 0.22 mean 8 % spiral, 14 % tumble and the rest
// flutter.
constexpr auto shapeRows = std::to_array<ShapeRow>({
    { 0.22, 0.08, 0.22, 0.94, 0.28, 0.14 },
    { 0.15, 0.2, 0.5, 0.63, 0.4, 0.22 },
    { 0.10, 0.15, 0.45, 0.68, 0.28, 0.14 },
    { 0.12, 0.08, 0.22, 1.07, 0.28, 0.14 },
    { 0.13, 0.08, 0.28, 0.95, 0.28, 0.14 },
    { 0.14, 0.2, 0.5, 0.61, 0.4, 0.22 },
    { 0.14, 0.08, 0.22, 0.95, 0.28, 0.14 },
});
static_assert(shapeRows.size() == enumCount<LeafShape::sweetgum>);

struct DepthRow {
    double rate; // leaves/s per (width + 440) pt
    double sizeLow, sizeHigh;
    double cruiseLow, cruiseHigh;
    double spawnAbove;
};

constexpr auto depthRows = std::to_array<DepthRow>({
    { 5.2, 8, 12, 45, 66, 20 },
    { 6.7, 15, 26, 82, 124, 20 },
    { 0.31, 30, 40, 130, 170, 50 },
});
static_assert(depthRows.size() == depthCount);

const ShapeRow& row(LeafShape shape)
{
    return shapeRows[static_cast<std::size_t>(shape)];
}

const FoliageRest::Rules rules {};

// Takes off one turn at most, which is enough while a step turns less than 2π: 3.2 becomes about
// -3.08.
double wrapped(double angle)
{
    if (angle > pi)
        return angle - 2 * pi;
    if (angle < -pi)
        return angle + 2 * pi;
    return angle;
}

} // namespace

// The range is checked before the cast, because row() indexes its table with the value unchecked.
std::optional<LeafShape> leafShapeFromRaw(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(allLeafShapes.size()))
        return std::nullopt;
    return static_cast<LeafShape>(raw);
}

double aspect(LeafShape shape)
{
    return row(shape).aspect;
}

// Returns the leaf's own velocity in pt/s, y downward; stepFalling adds the air to it. A spiral is
// a circle seen from the side: x is radius × cos(yaw), so its speed is the derivative, -radius ×
// yawRate × sin(yaw).
Vec2 Leaf::advance(double dt)
{
    yaw = wrapped(yaw + yawRate * dt);
    if (fall == LeafFall::spiral)
        return { -radius * yawRate * FastTrig::sin(yaw), spiralFall };
    if (!(dt > 0))
        return {}; // no time, no plate motion: keep the speed finite
    // Seconds become plate time, and half-lengths become points again. With size 20 and cruise
    // 100, unit is 10 and timeScale 0.075, so a 1/60 s frame is 0.22 plate units.
    const Vec2 moved = plate.advance(dt / timeScale);
    const double fx = moved.x * unit / dt;
    const double fy = -moved.y * unit / dt;
    // The limit applies to the speed in the plate's own plane. Only afterwards does cos(yaw)
    // foreshorten the sideways part, so a leaf turned edge-on falls almost straight.
    const double s = FoliagePace::scale(std::sqrt(fx * fx + fy * fy), cruise);
    return { FastTrig::cos(yaw) * fx * s, fy * s };
}

FoliagePose Leaf::pose() const
{
    if (fall == LeafFall::spiral) {
        // A quarter turn ahead of the circling angle, on the side it turns to. landLeaf uses the
        // same rule; if the two differed, the leaf would jump when it touches down.
        const double turned = yawRate >= 0 ? yaw + pi / 2 : yaw - pi / 2;
        return FoliagePose::fromSines(FastTrig::cos(turned), FastTrig::sin(turned), FastTrig::cos(bank),
            FastTrig::sin(bank), FastTrig::cos(heading), FastTrig::sin(heading), FastTrig::cos(elevation),
            FastTrig::sin(elevation));
    }
    return FoliagePose::fromSines(FastTrig::cos(yaw), FastTrig::sin(yaw), plate.cos, plate.sin,
        FastTrig::cos(heading), FastTrig::sin(heading), FastTrig::cos(elevation), FastTrig::sin(elevation));
}

// Full until two seconds of life are left, then fading evenly: life 1 gives 0.5.
double RestingLeaf::opacity() const
{
    return std::min(0.5 * life, 1.0);
}

double RestingLeaf::halfExtent() const
{
    return 0.4 * size * place.pose.verticalReach(aspect(shape), 0.5 * (cup + curl));
}

// Reserves once, on first use. Spawning, relaunching and landing keep within these caps, so the
// vectors need not reallocate during a step.
void Leaves::prepareStorage()
{
    if (storageReady)
        return;
    storageReady = true;
    leaves.reserve(maxFalling);
    resting.reserve(maxResting);
}

void Leaves::setFalling(bool value)
{
    // Only the change from off to on sets the first gust, 15 to 25 s ahead; repeating true does
    // not postpone it. Turning off ends the gust, but leaves already in the air keep falling.
    if (value && !isFalling_) {
        prepareStorage();
        nextGust = 15 + 10 * rng.unit();
    }
    if (!value)
        gustLeft = 0;
    isFalling_ = value;
}

// Also stops the ruffling in step and the timed gusts in spawn. nextGust still counts down
// meanwhile, so a gust may come as soon as the setting is lifted.
void Leaves::setReduceMotion(bool value)
{
    reduceMotion_ = value;
    if (value)
        gustLeft = 0;
}

// The spawn carry and the time to the next gust run on.
void Leaves::clear()
{
    leaves.clear();
    resting.clear();
    gustLeft = 0;
}

LeafShape Leaves::randomShape()
{
    // Takes weights off the draw until it goes negative: 0.30 - 0.22 - 0.15 is below 0, so the row
    // with 0.15 wins. The return after the loop catches rounding that leaves a tiny rest.
    double u = rng.unit();
    for (const LeafShape shape : allLeafShapes) {
        u -= row(shape).weight;
        if (u < 0)
            return shape;
    }
    return LeafShape::maple;
}

// Draws a complete leaf at (x, y). Fall style, size and cruise come first because the later ranges
// and scales depend on them; the number of draws differs between styles.
Leaf Leaves::makeLeaf(Depth depth, double x, double y)
{
    const DepthRow& layer = depthRows[static_cast<std::size_t>(depthIndex(depth))];
    Leaf leaf;
    leaf.shape = randomShape();
    const ShapeRow& kind = row(leaf.shape);
    const double t = rng.unit();
    leaf.fall = t < kind.spiralBelow ? LeafFall::spiral
        : t < kind.tumbleBelow       ? LeafFall::tumble
                                     : LeafFall::flutter;
    const bool tumble = leaf.fall == LeafFall::tumble;
    const bool spiral = leaf.fall == LeafFall::spiral;
    leaf.size = rng.uniform(layer.sizeLow, layer.sizeHigh);
    leaf.cruise = rng.uniform(layer.cruiseLow, layer.cruiseHigh);

    const double mass = tumble ? rng.uniform(2, 2.3) : rng.uniform(1.75, 2.25);
    // Tumblers get much more inertia than the others. Of those others, about a third are light in
    // inertia and the rest lie between 2 and 3.
    double inertiaFactor = 0;
    if (tumble)
        inertiaFactor = rng.uniform(4.6, 6.5);
    else
        inertiaFactor = rng.unit() < 0.35 ? rng.uniform(1, 1.6) : rng.uniform(2, 3);
    const double angle = rng.uniform(-0.8, 0.8);
    const double spin = rng.uniform(-0.3, 0.3);
    leaf.plate = FallingPlate(mass, inertiaFactor, angle, spin, 0, -0.5);

    // Starting mid-motion: the plate runs a while unseen.
    const double preRoll = rng.uniform(15, 50);
    // Rounding up keeps h at or below 0.1: a pre-roll of 15.03 gives 151 steps of about 0.0995. It
    // is at least 15, so steps is never zero.
    const int steps = static_cast<int>(std::ceil(preRoll / 0.1));
    const double h = preRoll / steps;
    for (int i = 0; i < steps; ++i)
        leaf.plate.step(h);

    // A tumbler starts nearly edge-on, where cos(yaw) lets only about 15 to 32 % of its sideways
    // motion show; a flutterer starts with at least 45 %.
    if (tumble) {
        const bool negative = rng.unit() < 0.5;
        const double size = rng.uniform(1.25, 1.42);
        leaf.yaw = negative ? -size : size;
    } else if (spiral) {
        leaf.yaw = rng.uniform(-pi, pi);
    } else {
        leaf.yaw = rng.uniform(-1.1, 1.1);
    }
    if (spiral) {
        const bool negative = rng.unit() < 0.5;
        const double rate = rng.uniform(2.2, 3.6);
        leaf.yawRate = negative ? -rate : rate;
        leaf.radius = leaf.size * rng.uniform(0.6, 1.3);
    } else {
        leaf.yawRate = tumble ? rng.uniform(-0.02, 0.02) : rng.uniform(-0.12, 0.12);
    }
    leaf.bank = rng.uniform(0.35, 0.65);
    leaf.spiralFall = rng.uniform(0.9, 1.1) * 0.65 * leaf.cruise;
    leaf.heading = rng.uniform(-pi, pi);
    leaf.elevation = rng.uniform(0.55, 1.05);
    leaf.variant = static_cast<std::uint8_t>(4 * rng.unit());
    leaf.tone = rng.unit();
    leaf.mirrored = rng.unit() < 0.5;
    leaf.cup = spiral ? rng.uniform(0.35, 0.6) : rng.uniform(0.05, kind.cupHigh);
    leaf.curl = spiral ? rng.uniform(0.1, 0.3) : rng.uniform(0, kind.curlHigh);
    leaf.maskKey = rng.unit();

    leaf.x = x;
    leaf.y = y;
    leaf.vy = 0.6 * leaf.cruise;
    leaf.unit = leaf.size / 2;
    // Dividing by cruise makes the speed independent of size: one half-length per plate unit comes
    // to cruise / 0.75 pt/s, or cruise / 0.53 for a tumbler.
    leaf.timeScale = (tumble ? 0.53 : 0.75) * leaf.unit / leaf.cruise;
    leaf.depth = depth;
    return leaf;
}

void Leaves::spawn(const FoliageInputs& in)
{
    const double dt = in.dt;
    const double wind = in.wind;
    for (const Depth depth : allDepths) {
        const auto index = static_cast<std::size_t>(depthIndex(depth));
        const DepthRow& layer = depthRows[index];
        // The mean speed is 0.65 of the middle cruise speed, about 67 pt/s for the middle depth;
        // it sets how far upwind spawning reaches.
        const FoliageRest::SteadyFall fall { layer.rate, layer.spawnAbove,
            (layer.cruiseLow + layer.cruiseHigh) * 0.5 * 0.65, FoliageRest::airFactor[index], 1.4, 220 };
        FoliageRest::spawnSteady(
            in, fall, amount, carry[index], rng, [this] { return leaves.size() < maxFalling; },
            [&](double x, double y, double drift) {
                Leaf leaf = makeLeaf(depth, x, y);
                // Starts at the wind's drift, otherwise the leaf would enter in still air and only
                // gradually pick up the wind.
                leaf.air = drift;
                leaves.push_back(leaf);
            });
    }

    // Counts only while leaves are falling, since step calls spawn only then. A wind beyond 15
    // pt/s sets the gust's direction; in a weaker one it is left to chance.
    nextGust -= dt;
    if (nextGust <= 0 && gustLeft <= 0 && !reduceMotion_) {
        std::optional<double> direction;
        if (wind > 15)
            direction = 1;
        else if (wind < -15)
            direction = -1;
        startGust(direction);
        nextGust = rng.uniform(20, 40);
    }
}

void Leaves::startGust(std::optional<double> direction)
{
    prepareStorage();
    gustLeft = gustSeconds;
    if (direction)
        gustDirection = *direction;
    else
        gustDirection = rng.unit() < 0.5 ? -1 : 1;
    // Each leaf in the air gets its own push, which stepFalling lets decay. Resting leaves are
    // handled over the gust's duration by stepGust.
    for (Leaf& leaf : leaves)
        leaf.gust = gustDirection * rng.uniform(90, 170);
}

void Leaves::stepGust(const PileView& piles, double dt)
{
    gustLeft -= dt;
    // Chances per step in proportion to dt: over a whole gust they add up to about 0.25 for
    // lifting off and 0.45 for sliding, whatever the frame rate.
    const double lift = 0.25 * dt / gustSeconds;
    const double slide = lift + 0.45 * dt / gustSeconds;
    std::size_t j = 0;
    while (j < resting.size()) {
        RestingLeaf& rest = resting[j];
        const std::uint32_t id = rest.place.pileID;
        // Gusts reach only the dock and the ground; leaves on windows stay put.
        Pile* pile = id == dockWindowID || id == groundWindowID ? piles.pile(id) : nullptr;
        const double x = pile ? pile->originX + rest.place.offset : 0;
        if (!pile || !pile->isInSpans(x)) {
            ++j;
            continue;
        }
        const double r = rng.unit();
        if (r < lift) {
            const double y = restY(*pile, x);
            const double vx = gustDirection * rng.uniform(140, 280);
            const double vy = -rng.uniform(80, 200);
            if (Leaf* leaf = relaunch(rest, x, y - 4)) {
                leaf->vx = vx;
                leaf->vy = vy;
                leaf->kicked = true;
                leaf->gust = gustDirection * rng.uniform(90, 170);
            }
            // The leaf goes even if relaunch found no room. The last one takes its slot, so j
            // stays and that one gets its turn next.
            rest = resting.back();
            resting.pop_back();
            continue;
        }
        if (r < slide && !rest.place.isShifting()) {
            Lying& place = rest.place;
            place.slide = gustDirection * rng.uniform(70, 160);
            if (rng.unit() < 0.7)
                place.rollTarget += place.slide >= 0 ? pi : -pi;
            // Puts the leaf past the 1.2 s during which isSettling counts it as freshly landed.
            place.age = std::max(place.age, 1.2);
        }
        ++j;
    }
}

void Leaves::step(const FoliageInputs& in)
{
    const double dt = in.dt;
    const double wind = in.wind;
    time += dt;
    if (isFalling_)
        spawn(in);
    // Before the falling loop, so that leaves lifted by the gust already move in this step. Leaves
    // landing in that loop are aged by the resting loop right after.
    if (gustLeft > 0)
        stepGust(in.piles, dt);

    FoliageRest::stepFalling(
        leaves, rules, in, time, [this](const Leaf& leaf, const Pile& pile) { landLeaf(leaf, pile); });

    // Chance per second of a ruffle: zero up to a wind of 50, 0.058 at 100, and capped at 0.06
    // from about 101.
    const double chance
        = reduceMotion_ ? 0 : std::min(std::max(std::fabs(1.4 * wind) - 70, 0.0) / 60 * 0.05, 0.06);
    FoliageRest::stepResting(
        resting, rules, in, rng,
        [this](const RestingLeaf& rest, double x, double y) { return relaunch(rest, x, y); },
        [&](RestingLeaf& rest, const Pile& pile) { ruffle(rest, pile, chance, wind, dt); });
}

void Leaves::ruffle(RestingLeaf& rest, const Pile& pile, double chance, double wind, double dt)
{
    if (!(chance > 0) || (pile.windowID != dockWindowID && pile.windowID != groundWindowID))
        return;
    Lying& place = rest.place;
    // Only a settled leaf at rest is moved, so a slide is not cut short and half turns do not pile
    // up.
    if (place.settled < 1 || place.slide != 0 || place.roll != place.rollTarget)
        return;
    if (!(rng.unit() < chance * dt))
        return;
    const double speed = rng.uniform(40, 110);
    place.slide = wind > 0 ? speed : -speed;
    if (rng.unit() < 0.6)
        place.rollTarget += place.slide >= 0 ? pi : -pi;
    place.age = std::max(place.age, 1.2);
}

void Leaves::landLeaf(const Leaf& leaf, const Pile& pile)
{
    const std::uint32_t id = pile.windowID;
    const std::size_t cap = id == groundWindowID ? maxOnGround : id == dockWindowID ? maxOnDock : maxOnWindow;
    // When the pile keeps no room, the leaf simply vanishes, as the falling loop removes it after
    // this call either way.
    if (!FoliageRest::makeRoom(resting, id, cap, maxResting))
        return;
    FoliageRest::Touchdown touch;
    if (leaf.fall == LeafFall::spiral) {
        touch.yaw = leaf.yawRate >= 0 ? leaf.yaw + pi / 2 : leaf.yaw - pi / 2;
        touch.pitch = leaf.bank;
    } else {
        touch.yaw = leaf.yaw;
        touch.pitch = leaf.plate.angle();
    }
    touch.heading = leaf.heading;
    touch.elevation = leaf.elevation;
    touch.x = leaf.x;
    touch.vx = leaf.vx;
    const FoliageRest::Landing landing = FoliageRest::land(pile, touch, rng, 40, 0.15, 0.2);

    RestingLeaf rest;
    rest.place = landing.place;
    const bool lowPile = id == groundWindowID || id == dockWindowID;
    // Lasts 44 to 56 s on the ground or dock and 26 to 34 s on a window. makeRoom compares this
    // value to choose which leaf gives way.
    rest.life = lowPile ? 44 + 12 * landing.lifeDraw : 26 + 8 * landing.lifeDraw;
    rest.size = leaf.size;
    rest.shape = leaf.shape;
    rest.variant = leaf.variant;
    rest.tone = leaf.tone;
    rest.mirrored = leaf.mirrored;
    rest.cup = leaf.cup;
    rest.curl = leaf.curl;
    resting.push_back(rest);
}

// Null when the air is full. Otherwise the motion is drawn afresh and the seven fields copied
// below replace the drawn ones. The leaf goes to the middle depth, the only one that can land
// again. The pointer holds only until leaves next changes.
Leaf* Leaves::relaunch(const RestingLeaf& rest, double x, double y)
{
    if (leaves.size() >= maxFalling)
        return nullptr;
    Leaf leaf = makeLeaf(Depth::middle, x, y);
    leaf.size = rest.size;
    leaf.shape = rest.shape;
    leaf.variant = rest.variant;
    leaf.tone = rest.tone;
    leaf.mirrored = rest.mirrored;
    leaf.cup = rest.cup;
    leaf.curl = rest.curl;
    leaves.push_back(leaf);
    return &leaves.back();
}

void Leaves::followPiles(const PileView& piles)
{
    FoliageRest::followPiles(resting, rules, piles, rng,
        [this](const RestingLeaf& rest, double x, double y) { return relaunch(rest, x, y); });
}

// The chance is 1.4 × share per leaf, so from a share of about 0.72 all leaves on the pile go.
void Leaves::flingResting(const Pile& pile, double share, double vx, double vy)
{
    FoliageRest::flingResting(resting, rules, pile, share, vx, vy, rng,
        [this](const RestingLeaf& rest, double x, double y) { return relaunch(rest, x, y); });
}

// The pile must still have its columns and spans here, because they decide which leaves fall again
// and from what height.
void Leaves::dropResting(const Pile& pile)
{
    FoliageRest::dropResting(resting, rules, pile, rng,
        [this](const RestingLeaf& rest, double x, double y) { return relaunch(rest, x, y); });
}

double Leaves::restY(const Pile& pile, double x)
{
    return FoliageRest::restY(pile, x, rules.restLift);
}

} // namespace kelvara
