/*
 * Advances the slingshot by one time step. stepSlingshot first runs the phase clock, which may
 * remove the slingshot, then has settleSlingshot drop it onto snow or tie it to the pile it stands
 * on, and last puts the loaded ball into the pouch, so the ball sees this step's position. The
 * link to the pile is surfaceID plus offset, from which x and y are worked out anew.
 * slingshotCovered tells whether a window in front hides it. y grows downward.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

// The slingshot's own life in each step: rising and sinking, riding along with its pile, falling when the
// pile goes, stepping aside of the Dock, hiding behind windows, and keeping its ball in the pouch.

namespace kelvara {

namespace {

constexpr double fallSpeedLimit = 1400; // pt/s
constexpr double landingSlack = 8; // a falling foot lands on snow it was at most this far below
constexpr double dockGap = 45; // the foot keeps this far beside the Dock
constexpr double frameHeight = 140; // the box the frame fills above the foot
constexpr double wobbleClock = 10; // s after a shot the wobble clock stops
constexpr double ballInPouch = 0.35; // the ball sits this share of its radius above the pouch

// Whether the open boxes (minX, maxX) × (minY, maxY) overlap.
bool overlaps(const WindowRect& r, double minX, double maxX, double minY, double maxY)
{
    return r.x < maxX && r.maxX() > minX && r.y < maxY && r.maxY() > minY;
}

} // namespace

void stepSlingshot(Simulation& sim, double dt)
{
    if (!sim.toys.slingshot)
        return;
    Slingshot& sling = *sim.toys.slingshot;
    if (!sim.toys.slingshotAllowed) {
        cancelSlingshotPull(sim);
        sling.carried = false;
        return;
    }
    sling.phaseTime += dt;
    // Removing the slingshot destroys what sling refers to, so the step has to end here.
    if (sling.phase == Slingshot::Phase::sinking && sling.phaseTime >= Slingshot::sinkTime) {
        sim.toys.slingshot.reset();
        sim.toys.slingshotArc.clear();
        return;
    }
    if (sling.phase == Slingshot::Phase::rising && sling.phaseTime >= Slingshot::riseTime) {
        sling.phase = Slingshot::Phase::standing;
        sling.phaseTime = 0;
    }
    if (!sling.carried && !settleSlingshot(sim, sling, dt))
        return;
    if (sling.hidden)
        cancelSlingshotPull(sim);
    if (sling.wobbleTime < wobbleClock)
        sling.wobbleTime += dt;

    if (!sling.loadedBallID)
        return;
    // The ball stays loaded while it exists, is held and is not the one in the user's hand;
    // otherwise the link and the pull are dropped.
    Snowball* ball = findBall(sim, *sling.loadedBallID);
    if (ball && ball->state == Snowball::State::held && sim.toys.heldBallID != ball->id) {
        const Vec2 pouch = sling.pouchPosition(sim.reduceMotion);
        ball->x = pouch.x;
        ball->y = pouch.y - ballInPouch * ball->radius;
        ball->hidden = sling.hidden;
        return;
    }
    sling.loadedBallID.reset();
    cancelSlingshotPull(sim);
}

// Returns false just when the foot was moved onto the Dock's pile; the caller then skips the rest
// of the step.
bool settleSlingshot(Simulation& sim, Slingshot& sling, double dt)
{
    if (!sling.surfaceID) {
        sling.hidden = false;
        // The limit also serves as the acceleration: a fall from rest reaches 1400 pt/s after one
        // second.
        sling.vy = std::min(sling.vy + fallSpeedLimit * dt, fallSpeedLimit);
        const double before = sling.y;
        sling.y += sling.vy * dt;
        const Pile* kept = nullptr;
        double keptTop = 0;
        for (const auto& visible : sim.visiblePiles) {
            const auto top = slingshotSnowTop(*visible, sling.x);
            // With snow at 500, a foot that began the step at 508 can still land, while one at 509
            // falls past.
            if (!top || before > *top + landingSlack || sling.y < *top + Slingshot::sinkIntoSnow)
                continue;
            if (!kept || *top < keptTop) {
                kept = visible.get();
                keptTop = *top;
            }
        }
        if (!kept && sling.y >= sim.height) {
            kept = sim.ground.get();
            keptTop = sim.height - Slingshot::sinkIntoSnow;
        }
        if (kept) {
            standSlingshot(sim, sling, *kept, keptTop);
            sling.vy = 0;
            sim.effect->burst(10, sim.layers, sling.x, sling.y - 4, 0, -1);
        }
        return true;
    }

    Pile* on = sim.pile(*sling.surfaceID);
    if (!on || (on->windowID == dockWindowID && !on->hasSpans())) {
        sling.surfaceID.reset();
        sling.vy = 0;
        cancelSlingshotPull(sim);
        return true;
    }
    // std::clamp needs an upper bound not below the lower one, so a pile narrower than 1 pt gets
    // offset 0.
    sling.offset = on->innerWidth - 1 < 0 ? 0 : std::clamp(sling.offset, 0.0, on->innerWidth - 1);
    sling.x = on->originX + sling.offset;

    const bool onGround = on == sim.ground.get();
    // Once the foot stands dockGap from the Dock's edge, the box merely touches the Dock, and the
    // strict comparisons in overlaps keep it from moving again next step.
    if (onGround && sim.dockBox
        && overlaps(*sim.dockBox, sling.x - dockGap, sling.x + dockGap, sling.y - frameHeight, sling.y)) {
        const double aside = sling.x < sim.dockBox->x + sim.dockBox->width / 2
            ? sim.dockBox->x - dockGap
            : sim.dockBox->maxX() + dockGap;
        // Without 45 pt of room to the screen's side, it climbs onto the Dock's pile instead.
        if (aside >= dockGap && aside <= sim.width - dockGap) {
            sling.x = aside;
            sling.offset = aside - on->originX;
        } else if (Pile* dock = presentDockPile(sim)) {
            const double lo = dock->originX + Slingshot::sideMargin;
            const double hi = dock->originX + dock->innerWidth - Slingshot::sideMargin;
            sling.x = hi < lo ? dock->originX + dock->innerWidth / 2 : std::clamp(sling.x, lo, hi);
            const double top = slingshotSnowTop(*dock, sling.x).value_or(dock->edgeY);
            standSlingshot(sim, sling, *dock, top);
            sling.hidden = false;
            return false;
        }
    }

    if (!on->surfaceY(sling.x)) {
        sling.y = onGround ? sim.height : on->edgeY;
        sling.hidden = true;
        return true;
    }
    sling.y = slingshotFootY(sim, *on, *slingshotSnowTop(*on, sling.x));
    sling.hidden = slingshotCovered(sim, sling);
    return true;
}

bool slingshotCovered(const Simulation& sim, const Slingshot& sling)
{
    const bool onGround = sling.surfaceID == groundWindowID;
    const double minX = sling.x - Slingshot::sideMargin;
    const double maxX = sling.x + Slingshot::sideMargin;
    // Windows listed before its own count as in front; the walk stops at its own.
    for (const WindowRect& window : sim.lastWindows) {
        if (window.id == sling.surfaceID)
            break;
        if (window.id == dockWindowID && !onGround)
            continue;
        if (overlaps(window, minX, maxX, sling.y - frameHeight, sling.y - 2))
            return true;
    }
    return false;
}

} // namespace kelvara
