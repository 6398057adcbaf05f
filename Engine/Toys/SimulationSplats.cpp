/*
 * Marks windows with splats that are stored relative to a window's corner, so they can travel with
 * it, and keeps the snow toys consistent with the windows and piles under them. splatWindow picks
 * the window that splatSnowball then marks; stepSplats ages the marks and splatsFollowWindows
 * updates their place and visibility. The code relies on lastWindows being ordered front to back.
 * Balls that lose their support start to fly, while those to be removed are set melting rather
 * than erased here.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// Splats of thrown balls on windows, and what the snow toys do when windows move, resize or vanish or
// when the piles are emptied.

namespace kelvara {

namespace {

// The right and bottom edges are excluded, so a point on the border of two adjoining windows
// belongs to one: x 100 and width 50 cover 100 but not 150.
bool holdsPoint(const WindowRect& w, double x, double y)
{
    return w.x <= x && x < w.x + w.width && w.y <= y && y < w.y + w.height;
}

} // namespace

// Returns a copy of the first match in list order, or nothing when no snow-holding window other
// than the dock is hit.
std::optional<WindowRect> splatWindow(const Simulation& sim, double x, double y)
{
    for (const WindowRect& w : sim.lastWindows) {
        if (w.holdsSnow && w.id != dockWindowID && holdsPoint(w, x, y))
            return w;
    }
    return std::nullopt;
}

// Builds a core, two lobes and two or three droplets, scaled by half the ball's radius. A radius
// of 20 gives a core of 4 to 7, with droplets 10 to 16 away.
void splatSnowball(Simulation& sim, const Snowball& ball, const WindowRect& window)
{
    constexpr double turn = 2 * std::numbers::pi;
    const double h = ball.radius / 2;
    Splat splat;
    const auto addPart = [&splat](double dx, double dy, double size) {
        // Parts beyond the fixed capacity are dropped instead of written past the array.
        if (splat.partCount < splat.parts.size())
            splat.parts[splat.partCount++] = { dx, dy, size };
    };
    sim.effect->random(0, turn); // the core's angle is drawn and not used
    addPart(0, 0, sim.effect->random(0.4, 0.7) * h);
    for (int i = 0; i < 2; ++i) {
        // The draws go into named values because C++ leaves the order of evaluating call arguments
        // open.
        const double a = sim.effect->random(0, turn);
        const double d = sim.effect->random(0.25, 0.55) * h;
        const double size = sim.effect->random(0.4, 0.7);
        addPart(1.15 * d * std::cos(a), 0.85 * d * std::sin(a), size * h);
    }
    // The cast cuts 2 to 3.99 down to 2 or 3.
    const int droplets = static_cast<int>(sim.effect->random(2, 3.99));
    for (int i = 0; i < droplets; ++i) {
        const double a = sim.effect->random(0, turn);
        const double d = sim.effect->random(1, 1.6) * h;
        const double size = sim.effect->random(0.08, 0.16);
        addPart(d * std::cos(a), d * std::sin(a), size * h);
    }
    // New splats are added at the back, so the front one is the oldest.
    if (sim.toys.splats.size() > Splat::maxCount - 1)
        sim.toys.splats.erase(sim.toys.splats.begin());

    // The farthest droplet reaches 1.6 + 0.16 = 1.76 times h, so a margin of 1.8 keeps it inside
    // the window. Without room for both margins the splat is centred, as std::clamp needs its
    // bounds in order.
    const double q = 1.8 * h;
    const double x = window.width > 2 * q ? std::clamp(ball.x, window.x + q, window.x + window.width - q)
                                          : window.x + window.width / 2;
    const double y = window.height > 2 * q ? std::clamp(ball.y, window.y + q, window.y + window.height - q)
                                           : window.y + window.height / 2;
    splat.slide = sim.effect->random(3, 8);
    splat.windowID = window.id;
    splat.offsetX = x - window.x;
    splat.offsetY = y - window.y;
    splat.windowX = window.x;
    splat.windowY = window.y;
    splat.radius = h;
    sim.toys.splats.push_back(splat);

    // Chunks fly back against the sideways motion: speed 300 across and 400 down gives -0.35 * 300
    // / 500 = -0.21. A ball at rest must skip the division by zero.
    const double pace = std::sqrt(ball.vx * ball.vx + ball.vy * ball.vy);
    burstSnowChunks(sim, ball, ball.x, ball.y, pace > 0 ? -0.35 * ball.vx / pace : 0.0, -0.5);
}

void stepSplats(Simulation& sim, double dt)
{
    for (Splat& splat : sim.toys.splats)
        splat.age += dt;
    std::erase_if(sim.toys.splats, [](const Splat& splat) { return splat.age >= Splat::life; });
}

// A splat whose window is not listed is only hidden, so it can show again while its life lasts.
void splatsFollowWindows(Simulation& sim)
{
    for (Splat& splat : sim.toys.splats) {
        const auto found = std::find_if(sim.lastWindows.begin(), sim.lastWindows.end(),
            [&splat](const WindowRect& w) { return w.id == splat.windowID; });
        if (found == sim.lastWindows.end()) {
            splat.hidden = true;
            continue;
        }
        splat.windowX = found->x;
        splat.windowY = found->y;
        const double x = splat.x();
        const double y = splat.y();
        // Only windows listed before its own can cover a splat, and one that holds its centre is
        // enough.
        splat.hidden = std::any_of(
            sim.lastWindows.begin(), found, [x, y](const WindowRect& w) { return holdsPoint(w, x, y); });
    }
}

// Shifts offsets after a resize and drops balls that no longer have a pile under them.
void snowballsFollowPiles(Simulation& sim)
{
    for (Snowball& ball : sim.toys.balls) {
        if (!ball.surfaceID)
            continue;
        const Pile* p = sim.pile(*ball.surfaceID);
        if (!p) {
            if (ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting) {
                ball.surfaceID.reset();
                ball.state = Snowball::State::flying;
            }
            continue;
        }
        if (p->resizeShift != 0)
            ball.offset -= p->resizeShift;
        // Tested after the shift: an offset of 50 with a shift of 60 becomes -10, so the ball
        // falls off.
        if (ball.offset < 0 || ball.offset > p->innerWidth) {
            ball.state = Snowball::State::flying;
            ball.surfaceID.reset();
        }
    }
}

void meltSnowballsOnWindow(Simulation& sim, std::uint32_t windowID)
{
    for (Snowball& ball : sim.toys.balls) {
        const bool loose = ball.state == Snowball::State::rolling || ball.state == Snowball::State::flying
            || ball.state == Snowball::State::resting;
        // stackSurfaceID is asked instead of the ball's own surface, so that balls stacked on
        // others count too. A ball with no surface never matches.
        if (!loose || stackSurfaceID(sim, ball) != windowID)
            continue;
        ball.state = Snowball::State::melting;
        ball.meltsIntoPile = false;
    }
}

// Trees and plough stay and only lose their snow. Balls lose their links and melt without adding
// to a pile, which would put snow back on what was just emptied.
void clearSnowToys(Simulation& sim)
{
    sim.toys.snowChunks.clear();
    sim.foxState.selfBuild.reset();
    sim.toys.arrivals.clear();
    sim.toys.fight.reset();
    sim.toys.fightBalls.clear();
    for (ChristmasTree& tree : sim.treeState.trees)
        tree.snow = 0;
    sim.treeState.treeSplashes.clear();
    if (sim.toys.plough)
        sim.toys.plough->collected = 0;
    sim.toys.heldBallID.reset();
    sim.toys.heldSnowmanID.reset();
    sim.toys.snowmen.clear();
    for (Snowball& ball : sim.toys.balls) {
        ball.state = Snowball::State::melting;
        ball.meltsIntoPile = false;
        ball.onBallID.reset();
        ball.surfaceID.reset();
    }
    sim.toys.splats.clear();
}

} // namespace kelvara
