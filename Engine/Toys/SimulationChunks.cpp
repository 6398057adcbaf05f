/*
 * Runs two lists in sim.toys: snow chunks that fly until their short life ends, and props that
 * fall, land, rest and go. burstSnowChunks fills the first and stepSnowChunks moves it.
 * knockSnowmanProp tests a ball's latest movement against each snowman's head and adds a prop
 * through knockOff; stepSnowmanProps moves the props and runs down the timers that keep the same
 * hat or carrot from being knocked off again meanwhile. Both lists are capped, and a full one
 * gives up its front entry. In all of this y grows downward.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Core/SwapRemove.hpp"

#include <algorithm>
#include <array>
#include <cmath>

// The debris of hard hits: chunks of snow bursting off, and hats and carrots knocked off snowmen that fall
// to the nearest surface, rest there a while and fade.

namespace kelvara {

namespace {

constexpr std::size_t maxChunks = 48;
constexpr std::size_t maxProps = 6;
constexpr double propGravity = 900;
constexpr double propRest = 4; // seconds a landed prop stays
constexpr double propOffTime = 10; // seconds a snowman goes without the knocked-off prop

// Whether the ball's path from previous to now passes the point closer than reach.
bool pathPasses(Vec2 previous, Vec2 now, Vec2 point, double reach)
{
    const double ex = now.x - previous.x;
    const double ey = now.y - previous.y;
    const double lengthSquared = ex * ex + ey * ey;
    // The fraction of the path nearest the point, clamped to its ends; a ball that has barely
    // moved is tested where it is now. From (0, 0) to (10, 0), the point (4, 3) gives u = 0.4 and
    // a distance of 3. Testing the whole path catches a fast ball that jumps past the point within
    // one step.
    const double u = lengthSquared > 1e-9
        ? std::clamp(((point.x - previous.x) * ex + (point.y - previous.y) * ey) / lengthSquared, 0.0, 1.0)
        : 1.0;
    const double dx = previous.x + u * ex - point.x;
    const double dy = previous.y + u * ey - point.y;
    return reach * reach > dx * dx + dy * dy;
}

void knockOff(Simulation& world, Snowman& snowman, const Snowball& ball, SnowmanProp::Kind kind, Vec2 start,
    double headRadius)
{
    // Props are erased in order, so the front one is the oldest.
    if (world.toys.snowmanProps.size() >= maxProps)
        world.toys.snowmanProps.erase(world.toys.snowmanProps.begin());
    const double side = ball.vx >= 0 ? 1 : -1;
    const double w = world.effect->random(260, 420);
    SnowmanProp prop;
    prop.kind = kind;
    prop.x = start.x;
    prop.y = start.y;
    prop.vx = 0.35 * ball.vx;
    // The prop gets a share of the ball's speed plus an upward kick of 160.
    prop.vy = 0.2 * ball.vy - 160;
    prop.spin = side * w;
    prop.facing = snowman.facing;
    prop.headRadius = headRadius;
    world.toys.snowmanProps.push_back(prop);
    world.effect->burst(8, world.layers, ball.x, ball.y, side, -0.3);
    if (kind.carrot)
        snowman.carrotOffFor = propOffTime;
    else
        snowman.hatOffFor = propOffTime;
    // A longer surprise already under way is not cut short.
    snowman.surprisedFor = std::max(snowman.surprisedFor, 1.5);
}

// Where a prop falling from y0 to the new y at x comes to rest on a visible pile, if it does: the highest
// snow under it, when it was no more than a point below that before the step.
std::optional<double> propLanding(const Simulation& world, double x, double y0, double y)
{
    static constexpr std::array<double, 3> offsets { -2.8, -0.8, 1.2 };
    for (const auto& pile : world.visiblePiles) {
        const auto here = pile->surfaceY(x);
        if (!here)
            continue;
        double surface = *here;
        for (const double offset : offsets) {
            // The smallest y is the highest snow, so the prop rests on a bump beside it instead of
            // sinking in.
            if (const auto s = pile->surfaceY(x + offset))
                surface = std::min(surface, *s);
        }
        // The prop must cross the surface during this step, with one point of tolerance. With the
        // surface at 500, a move from 500.6 to 505 lands, but one starting at 502 is already below
        // and falls on.
        if (y0 <= surface + 1 && y >= surface)
            return surface;
    }
    return std::nullopt;
}

} // namespace

void burstSnowChunks(Simulation& sim, const Snowball& ball, double x, double y, double pushX, double pushY)
{
    const double r = ball.radius;
    // The radius is converted to an integer further down, which is undefined for NaN or infinity.
    if (!std::isfinite(r))
        return;
    const double t = std::min((r - 6) / 36, 1.0);
    // A radius of 6 gives 12 flakes and one of 42 or more gives 20, before the 6 added below.
    const double flakes = 12 + 8 * t;
    sim.effect->burst((flakes > 0 ? static_cast<int>(flakes) : 0) + 6, sim.layers, x, y, pushX, pushY);

    // A radius of 6 gives 5 chunks, and from 18 upward the cap of 7 applies. Reduced motion keeps
    // two chunks, without spin.
    const int n = sim.reduceMotion ? 2 : std::min(static_cast<int>(std::clamp(r, 0.0, 60.0) / 6) + 4, 7);
    for (int i = 0; i < n; ++i) {
        if (sim.toys.snowChunks.size() >= maxChunks)
            sim.toys.snowChunks.erase(sim.toys.snowChunks.begin());
        const double side = i % 2 == 0 ? 1 : -1;
        const double a = sim.effect->random(-0.3, 0.3);
        const double b = sim.effect->random(0, 0.3);
        const double c = sim.effect->random(80, 200);
        const double d = sim.effect->random(40, 170);
        const double e = sim.effect->random(170, 340);
        const double f = sim.effect->random(0, 360);
        const double s = sim.reduceMotion ? 0.0 : sim.effect->random(180, 540);
        const double g = sim.effect->random(0.5, 0.95);
        const double h = sim.effect->random(0.55, 0.85);
        SnowChunk chunk;
        chunk.x = x + a * r;
        chunk.y = y - b * r;
        chunk.vx = c * pushX + side * d;
        // The random part throws the chunk upward; a downward push weakens that, while an upward
        // push adds nothing.
        chunk.vy = 40 * std::max(pushY, 0.0) - e;
        chunk.angle = f;
        chunk.spin = side * s;
        chunk.size = g * r;
        chunk.big = i == 0;
        chunk.life = h;
        sim.toys.snowChunks.push_back(chunk);
    }
}

void stepSnowChunks(Simulation& sim, double dt)
{
    // Exponential damping makes the loss of speed over a given time independent of the step
    // length: about 45% is left after one second.
    const double k = std::exp(-0.8 * dt);
    std::size_t i = 0;
    while (i < sim.toys.snowChunks.size()) {
        SnowChunk& chunk = sim.toys.snowChunks[i];
        // Testing before the step keeps the age of every remaining chunk below its life.
        if (chunk.age + dt >= chunk.life) {
            removeBySwap(sim.toys.snowChunks, i);
            // The index stays, because this slot now holds a chunk not yet stepped.
            continue;
        }
        chunk.vx *= k;
        chunk.vy = (chunk.vy + 1400 * dt) * k;
        chunk.x += chunk.vx * dt;
        chunk.y += chunk.vy * dt;
        chunk.angle += chunk.spin * dt;
        chunk.age += dt;
        ++i;
    }
}

bool knockSnowmanProp(Simulation& sim, const Snowball& ball, Vec2 previous)
{
    const Vec2 now { ball.x, ball.y };
    for (Snowman& snowman : sim.toys.snowmen) {
        const Snowball* top = findBall(sim, snowman.topID);
        // Skips a snowman whose head is missing or hidden, or which has not passed 90% of its
        // growing time.
        if (!top || top->hidden || !(snowman.age / Snowman::growTime > 0.9))
            continue;
        const double r = top->radius;
        const Vec2 hat { top->x, top->y - 1.05 * r };
        // With santaHats on, even a snowman without a hat of its own has one to lose. For a head
        // radius of 20 and a ball of 10, the path must pass within 21 points of a spot 21 above
        // the head's centre.
        if ((sim.toys.santaHats || snowman.hat != Snowman::Hat::noHat) && snowman.hatOffFor <= 0
            && pathPasses(previous, now, hat, 0.55 * r + ball.radius)) {
            knockOff(sim, snowman, ball, SnowmanProp::Kind::hatOf(snowman.hat, sim.toys.santaHats), hat, r);
            // One ball knocks off at most one prop per call, with the hat tested before the
            // carrot.
            return true;
        }
        const Vec2 carrot { top->x + 0.75 * r * snowman.facing, top->y - 0.1 * r };
        if (snowman.carrotOffFor <= 0 && pathPasses(previous, now, carrot, 0.28 * r + ball.radius)) {
            // It leaves from a little nearer the face than where it was struck.
            const Vec2 start { top->x + 0.6 * r * snowman.facing, top->y - 0.1 * r };
            knockOff(sim, snowman, ball, SnowmanProp::Kind::theCarrot(), start, r);
            return true;
        }
    }
    return false;
}

void stepSnowmanProps(Simulation& sim, double dt)
{
    for (Snowman& snowman : sim.toys.snowmen) {
        if (snowman.hatOffFor > 0)
            snowman.hatOffFor = std::max(snowman.hatOffFor - dt, 0.0);
        if (snowman.carrotOffFor > 0)
            snowman.carrotOffFor = std::max(snowman.carrotOffFor - dt, 0.0);
    }
    // Sideways speed halves every second, whatever the step length; the fall is not damped.
    const double q = std::exp2(-dt);
    std::size_t i = 0;
    while (i < sim.toys.snowmanProps.size()) {
        SnowmanProp& prop = sim.toys.snowmanProps[i];
        if (prop.resting) {
            prop.restAge += dt;
            if (prop.restAge > propRest) {
                sim.toys.snowmanProps.erase(sim.toys.snowmanProps.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            prop.age += dt;
            ++i;
            continue;
        }
        // propLanding needs the height before the move to tell a crossing from a prop already
        // below the snow.
        const double y0 = prop.y;
        prop.vy += propGravity * dt;
        prop.x += prop.vx * dt;
        prop.y += prop.vy * dt;
        prop.angle += prop.spin * dt;
        std::optional<double> landing = propLanding(sim, prop.x, y0, prop.y);
        // Where no pile catches the prop, it stops two points above the bottom of the screen.
        if (!landing && prop.y >= sim.height - 2)
            landing = sim.height - 2;
        if (landing) {
            prop.y = *landing;
            // Drops full turns and keeps a fifth of the rest, so the prop settles less than 72
            // degrees from upright: 450 becomes 90, then 18.
            prop.angle = std::fmod(prop.angle, 360.0) * 0.2;
            prop.resting = true;
        }
        // Also removes a prop that landed in this very step, if it is more than 60 points past a
        // side.
        if (prop.x < -60 || prop.x > sim.width + 60) {
            sim.toys.snowmanProps.erase(sim.toys.snowmanProps.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        prop.vx *= q;
        prop.age += dt;
        ++i;
    }
}

} // namespace kelvara
