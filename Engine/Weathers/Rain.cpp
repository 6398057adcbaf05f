/*
 * Simulates rain for one screen: drops fall, splash or leave the screen, while mist and lightning
 * come and go and the visible snow piles melt. A step spawns drops, moves them and turns middle
 * drops that hit a pile into droplets and an impact ring, then ages those, eases the mist, runs
 * the bolt and melts the piles. The lists have fixed caps, and their storage is reserved once,
 * when rain is switched on or a bolt strikes. Random numbers come from one seeded generator, so
 * adding or reordering a draw changes what follows for a given seed.
 */
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Core/SwapRemove.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

std::size_t slot(Depth depth)
{
    return static_cast<std::size_t>(depthIndex(depth));
}

// A subdivision depth of n adds 2^n points after the start: the trunk has 1 + 128 = 129 points, a
// branch 1 + 32 = 33. With four branches that makes 129 + 4 * 33 = 261, exactly maxBoltPoints, so
// that cap must follow a change here.
constexpr int trunkDepth = 7;
constexpr double trunkDisplacement = 150;
constexpr int branchDepth = 5;
constexpr double branchDisplacement = 60;

} // namespace

double LightningBolt::strokeFlash(std::size_t stroke, double age)
{
    if (stroke >= strokeTimes.size() || age < strokeTimes[stroke])
        return 0;
    // 0.1 s after its start a stroke is down to about 11% of its strength.
    return strokeStrengths[stroke] * std::exp(-22 * (age - strokeTimes[stroke]));
}

double LightningBolt::flash(double age)
{
    // Takes the brightest stroke, not the sum, which keeps the result within 0 … 1. At age 0.09
    // the first stroke has faded to about 0.14, so the second one's 0.85 wins.
    double result = 0;
    for (std::size_t i = 0; i < strokeTimes.size(); ++i)
        result = std::max(result, strokeFlash(i, age));
    return result;
}

Rain::Rain(std::uint64_t rngSeed)
    : rng(rngSeed)
{
}

void Rain::setRaining(bool value)
{
    // Setting true again while it rains must not restart the countdown to the next strike.
    const bool turnsOn = value && !raining_;
    raining_ = value;
    if (!turnsOn)
        return;
    prepareStorage();
    nextBolt = 3 + 3 * rng.unit();
}

void Rain::prepareStorage()
{
    if (storageReady)
        return;
    storageReady = true;
    drops.reserve(maxDrops);
    droplets.reserve(maxDroplets);
    impacts.reserve(maxImpacts);
    mist.reserve(mistBlobs);
    boltStorage.points.reserve(maxBoltPoints);
    boltStorage.ranges.reserve(maxBoltRanges);
}

bool Rain::isIdle() const
{
    if (raining_ || !drops.empty() || !droplets.empty() || !impacts.empty() || bolt)
        return false;
    // Mist blobs stay in the list once made, so idleness depends on their alpha, not on an empty
    // list.
    return std::none_of(mist.begin(), mist.end(), [](const MistBlob& blob) { return blob.alpha > 0; });
}

double Rain::depthScale(Depth depth)
{
    return depth == Depth::close ? 1.0 / 28 : 1.0 / 42;
}

double Rain::flash() const
{
    if (!bolt)
        return 0;
    return LightningBolt::flash(bolt->age) * (reduceMotion ? 0.3 : 1.0);
}

double Rain::boltGlow() const
{
    if (!bolt)
        return 0;
    return 0.22 * std::exp(-6 * bolt->age) * (reduceMotion ? 0.3 : 1.0);
}

void Rain::step(const RainInputs& in)
{
    const double dt = in.dt;
    const double wind = in.wind;
    const double w = in.screen.width;
    const double h = in.screen.height;
    // Spawning comes first, so new drops already move in this step. Once the rain is off, drops in
    // the air still finish their fall.
    if (raining_)
        spawn(dt, in.rateScale, in.screen);
    stepDrops(in);

    // After a removal i stays put, since another element now sits there and still needs its turn.
    for (std::size_t i = 0; i < droplets.size();) {
        RainDroplet& d = droplets[i];
        d.age += dt;
        d.vy += dropletGravity * dt;
        d.x += d.vx * dt;
        d.y += d.vy * dt;
        if (d.age >= d.life)
            removeBySwap(droplets, i);
        else
            ++i;
    }
    for (std::size_t i = 0; i < impacts.size();) {
        impacts[i].age += dt;
        if (impacts[i].age >= impactLife)
            removeBySwap(impacts, i);
        else
            ++i;
    }

    stepMist(dt, wind, w, h);

    // Ageing comes before a new strike below, so a new bolt leaves this step at age 0, with its
    // first stroke at full strength.
    if (bolt) {
        bolt->age += dt;
        if (bolt->age > LightningBolt::life)
            endBolt();
    }
    // The countdown stands still while lightning is off. After a strike the next one is 8 to 18 s
    // away.
    if (raining_ && lightning) {
        nextBolt -= dt;
        if (nextBolt <= 0) {
            strikeLightning(w, h, in.screen.topInset);
            nextBolt = 8 + 10 * rng.unit();
        }
    }

    if (!raining_)
        return;
    const double loss = meltRate * dt;
    for (const auto& visible : in.piles.visible) {
        // A window's snow shown on several screens is shared: only the world that settles it melts it.
        if (visible->settlesHere) {
            for (double& height : visible->heights()) {
                if (height > 0)
                    height = std::max(height - loss, 0.0);
            }
        }
        // Cleared for shared windows too, even where another world does the melting.
        visible->glints.clear();
        visible->settled.clear();
    }
}

void Rain::spawn(double dt, double rateScale, const WeatherScreen& screen)
{
    const double width = screen.width;
    const double height = screen.height;
    const double topInset = screen.topInset;
    for (const Depth depth : allDepths) {
        double& carry = spawnCarry[slot(depth)];
        // The fraction left over moves on to the next step. A rate of 240 at amount 0.7 and 60
        // steps a second adds 2.8: two drops now, 0.8 carried, then 3.6 gives three.
        carry += spawnRates[slot(depth)] * amount * rateScale * dt;
        if (!std::isfinite(carry)) {
            carry = 0; // an impossible rate makes no rain rather than a step that never ends
            continue;
        }
        if (carry < 1)
            continue;
        // Taking 1 off at a time leaves exactly the fractional part; drops over the cap use up carry too.
        const double whole = std::floor(carry);
        carry -= whole;
        for (double made = 0; made < whole && drops.size() < maxDrops; made += 1) {
            RainDrop drop;
            drop.depth = depth;
            // Start heights run from -40 down to topInset; the inner max keeps that span at least
            // 1 point.
            drop.y = rng.unit() * (std::max(topInset, -39.0) + 40) - 40;
            // Starts reach 220 points past both sides so that slanting rain still covers the
            // edges. stepDrops removes drops only beyond 260, which leaves new ones room to drift
            // in.
            drop.x = rng.unit() * (width + 440) - 220;
            const double lo = fallSpeedLow[slot(depth)];
            const double hi = fallSpeedHigh[slot(depth)];
            drop.vy = lo + (hi - lo) * rng.unit();
            // Far drops vanish somewhere in the lower 55% of the screen; the others fall on past
            // its bottom edge.
            drop.endY = depth == Depth::far ? 0.45 * height + 0.55 * height * rng.unit() : height + 60;
            drop.key = rng.unit();
            drop.prevY = drop.y;
            drops.push_back(drop);
        }
    }
}

void Rain::stepDrops(const RainInputs& in)
{
    const double dt = in.dt;
    const double wind = in.wind;
    const double rightLimit = in.screen.width + 260;
    for (std::size_t i = 0; i < drops.size();) {
        RainDrop& drop = drops[i];
        drop.vx = windScale(drop.depth) * 2.4 * wind;
        drop.prevY = drop.y;
        drop.x += drop.vx * dt;
        drop.y += drop.vy * dt;
        if (drop.y > drop.endY || drop.x < -260 || drop.x > rightLimit) {
            removeBySwap(drops, i);
            continue;
        }
        if (drop.depth != Depth::middle) {
            ++i;
            continue;
        }
        // The test gets the y before and after the move, because a drop at 1000 pt/s covers about
        // 17 points in a sixtieth of a second and could skip a thin pile.
        const auto hit = in.piles.pileAt(drop.x, drop.y, drop.prevY);
        if (!hit) {
            ++i;
            continue;
        }
        // Must come before the removal, after which the reference no longer stands for this drop.
        splash(drop.x, hit->pile->columnTopY(hit->column), drop.vx);
        removeBySwap(drops, i);
    }
}

void Rain::splash(double x, double surfaceY, double dropVX)
{
    const int n = static_cast<int>(4 * rng.unit()) + 3;
    for (int k = 0; k < n; ++k) {
        if (droplets.size() >= maxDroplets)
            continue;
        RainDroplet d;
        d.vx = 220 * rng.unit() - 110 + 0.1 * dropVX;
        // Against dropletGravity this rises about 4 to 23 points. The peak comes within 0.174 s,
        // before the shortest life of 0.18 s ends.
        d.vy = -(150 * rng.unit() + 110);
        d.life = 0.18 + 0.16 * rng.unit();
        d.x = x;
        d.y = surfaceY - 1;
        droplets.push_back(d);
    }
    if (impacts.size() < maxImpacts)
        impacts.push_back({ x, surfaceY, 0 });
}

void Rain::stepMist(double dt, double wind, double width, double height)
{
    if (mist.empty() && raining_) {
        for (std::size_t c = 0; c < mistBlobs; ++c) {
            MistBlob blob;
            // Gives each blob its own seventh of the width, at 20% to 80% of it. At width 1400 the
            // first starts between 40 and 160.
            blob.x = (0.2 + 0.6 * rng.unit() + static_cast<double>(c)) / 7 * width;
            blob.y = height - 10 - 50 * rng.unit(); // drawn, then put on the band line below
            blob.radius = 120 + 100 * rng.unit();
            blob.vx = 12 * rng.unit() - 6;
            mist.push_back(blob);
        }
    }
    const double target = raining_ ? 0.1 * std::min(amount / 0.7, 1.0) : 0;
    // Capped at 1 so that a long step lands on the target instead of overshooting it.
    const double rate = std::min(dt / 3, 1.0);
    for (MistBlob& blob : mist) {
        blob.alpha += (target - blob.alpha) * rate;
        // The easing alone only creeps towards 0, which would keep isIdle false long after the
        // mist is invisible.
        if (!raining_ && blob.alpha < 0.002)
            blob.alpha = 0;
        blob.x += (blob.vx + 0.1 * wind) * dt;
        // Moves the blob from just outside one edge to just outside the other, so the jump is not
        // seen.
        if (blob.x < -blob.radius)
            blob.x += 2 * blob.radius + width;
        else if (blob.x > width + blob.radius)
            blob.x -= 2 * blob.radius + width;
        blob.y = height - 30;
    }
}

void Rain::strikeLightning(double width, double height, double topInset)
{
    prepareStorage();
    // Returns a running bolt's arrays to boltStorage first, so that the moves below pick up their
    // capacity again.
    endBolt();
    LightningBolt next;
    next.points = std::move(boltStorage.points);
    next.ranges = std::move(boltStorage.ranges);
    boltStorage = LightningBolt {};
    next.points.clear();
    next.ranges.clear();

    // Keeps the start 180 points from the sides. Below a width of 360 both limits meet in the
    // middle: at 300 both are 150.
    const double lo = std::min(180.0, width / 2);
    const double hi = std::max(width - 180, width / 2);
    const double startX = lo + (hi - lo) * rng.unit();
    const double dx = 320 * rng.unit() - 160;
    const double endY = 0.62 * height + 0.28 * height * rng.unit();

    const Vec2 start { startX, topInset };
    next.points.push_back(start);
    subdivideBolt(next.points, trunkDepth, start, { startX + dx, endY }, trunkDisplacement);
    const std::size_t trunk = next.points.size();
    next.ranges.push_back({ 0, trunk });

    const int branches = static_cast<int>(3 * rng.unit()) + 2;
    const double p = static_cast<double>(trunk);
    for (int b = 0; b < branches; ++b) {
        // With 129 trunk points this picks index 19 to 88, so branches leave the trunk between its
        // upper part and about two thirds of the way along.
        const double pick = std::trunc(rng.unit() * std::trunc(0.55 * p)) + std::trunc(0.15 * p);
        const auto i = static_cast<std::size_t>(std::min(pick, p - 1));
        const bool leftward = rng.unit() < 0.5;
        const double reach = 60 + 110 * rng.unit();
        const double drop = 70 + 120 * rng.unit();
        // A copy, not a reference, because the push_back below may move the array. Repeating the
        // point lets the branch's range start on the trunk.
        const Vec2 from = next.points[i];
        const std::size_t first = next.points.size();
        next.points.push_back(from);
        subdivideBolt(next.points, branchDepth, from, { from.x + (leftward ? -reach : reach), from.y + drop },
            branchDisplacement);
        next.ranges.push_back({ first, next.points.size() });
    }
    next.x = startX;
    next.age = 0;
    bolt = std::move(next);
}

// Appends 2^depth points ending with to, but not from, which the caller must have added. Midpoints
// shift sideways by up to half the displacement, which halves per level: 75 points for the trunk's
// first split, then 37.5.
void Rain::subdivideBolt(std::vector<Vec2>& points, int depth, Vec2 from, Vec2 to, double displacement)
{
    // The first half recurses; the second half goes on in the loop, so the draws run depth first.
    while (depth > 0) {
        const double u1 = rng.unit();
        const double u2 = rng.unit();
        --depth;
        const Vec2 middle { (from.x + to.x) / 2 + displacement * (u1 - 0.5),
            (from.y + to.y) / 2 + 0.3 * displacement * (u2 - 0.5) };
        subdivideBolt(points, depth, from, middle, displacement / 2);
        from = middle;
        displacement /= 2;
    }
    points.push_back(to);
}

void Rain::endBolt()
{
    if (!bolt)
        return;
    boltStorage.points = std::move(bolt->points);
    boltStorage.ranges = std::move(bolt->ranges);
    bolt.reset();
}

void Rain::clear()
{
    drops.clear();
    droplets.clear();
    impacts.clear();
    // The blobs stay, and if it is still raining they fade in again.
    for (MistBlob& blob : mist)
        blob.alpha = 0;
    endBolt();
}

} // namespace kelvara
