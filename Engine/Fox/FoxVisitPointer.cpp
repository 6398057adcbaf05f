/*
 * Handles what the pointer, snowballs and a vanishing Dock do to the fox and its surroundings.
 * Petting starts in petFox, is released by endFoxPet and is played out by stepPetted; a ball found
 * by ballHitsFox leads through foxHitByBall to stepHitBySnow, which shakes the snow off and sends
 * the fox running. Both interruptions clear the fox's target and tree, so an errand does not
 * resume afterwards. Hit tests use a frame fixed to the fox, where negative is ahead of it and
 * above its feet.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// The fox meets the user: the pointer pets it (hearts), startles it and is watched by it; a snowball covers
// it with snow that it shakes off before it runs. Beside it, the Dock leaving the screen and the spots the
// first-run tips point at.

namespace kelvara {

namespace {

using Phase = Visitor::Phase;

constexpr std::size_t mostHearts = 14;

bool inBox(const Visitor::BodyBox& box, double along, double up)
{
    return box.front <= along && along <= box.back && box.top <= up && up <= 0;
}

} // namespace

// True only for a fox on the screen bottom that can be petted now, which excludes dashing,
// jumping, being hit, catching and leaving with or without the star.
bool foxHit(const Simulation& sim, double px, double py)
{
    if (!sim.foxState.visitor)
        return false;
    const Visitor& fox = *sim.foxState.visitor;
    if (fox.y < sim.height - 1)
        return false;
    switch (fox.phase) {
    case Phase::jumping:
    case Phase::hitBySnow:
    case Phase::catching:
        return false;
    case Phase::walkingOut:
        if (fox.carryingStar || fox.leaving)
            return false;
        break;
    case Phase::wandering:
        if (fox.walkSpeed > 90)
            return false;
        break;
    default:
        break;
    }
    // The Dock covers the fox where they overlap.
    if (sim.dockBox && px >= sim.dockBox->x && px <= sim.dockBox->x + sim.dockBox->width
        && py >= sim.dockBox->y)
        return false;
    // Mirrors x by the facing so one box serves both directions: for a fox at 300 facing right, a
    // pointer at 320 gives -20, ahead of it.
    const double along = -fox.direction * (px - fox.x);
    const double up = py - (fox.y - fox.lift());
    return inBox(Visitor::pointerBox(fox.phase), along, up);
}

// Called repeatedly while the pointer pets. The hit test and setup run only on the call that
// starts the petting, so the pointer may then slip off the fox without ending it.
void petFox(Simulation& sim, double px, double py)
{
    if (!sim.foxState.visitor)
        return;
    if (sim.foxState.visitor->phase != Phase::petted) {
        if (!foxHit(sim, px, py))
            return;
        Visitor& fox = *sim.foxState.visitor;
        putCarriedStarBack(sim, fox);
        fox.targetID.reset();
        fox.treeID.reset();
        fox.knockOnLanding = false;
        fox.giveUp = false;
        fox.sent = false;
        fox.alert = false;
        fox.phase = Phase::petted;
        fox.phaseTime = 0;
        fox.y = sim.height;
        fox.rubbed = 0;
        // Shorter than the usual 0.45 seconds, so the first heart follows quickly.
        fox.heartTimer = 0.12;
        fox.timer = 4;
    }
    Visitor& fox = *sim.foxState.visitor;
    // The first call after a release has no earlier x, so the jump to the new spot does not count
    // as rubbing.
    if (fox.lastPetX)
        fox.rubbed += std::fabs(px - *fox.lastPetX);
    fox.lastPetX = px;
    fox.petHeld = true;
    fox.petSide = px >= fox.x ? 1 : -1;
    sim.foxState.lastPlayTime = sim.time;
}

void endFoxPet(Simulation& sim)
{
    if (!sim.foxState.visitor || !sim.foxState.visitor->petHeld)
        return;
    Visitor& fox = *sim.foxState.visitor;
    // After a short pet, what is left of the minimum is added to the linger; after a long one only
    // the linger remains.
    if (fox.phase == Phase::petted)
        fox.timer = std::max(Visitor::pettingMinimum - fox.phaseTime, 0.0) + Visitor::pettingLinger;
    fox.petHeld = false;
    fox.lastPetX.reset();
}

void stepPetted(Simulation& sim, Visitor& fox, double dt)
{
    fox.y = sim.height;
    if (fox.snowAmount > 0)
        fox.snowAmount = std::max(0.0, fox.snowAmount - dt / 1.5);
    // The countdown stands still while the pointer holds on, so petting can last as long as the
    // user likes.
    if (!fox.petHeld)
        fox.timer -= dt;
    // Hearts stop once only the linger is left.
    if (fox.petHeld || fox.timer > Visitor::pettingLinger) {
        fox.heartTimer -= dt;
        // Rubbing 45 pt brings the next heart at once. The surplus is kept and spent one heart per
        // step: 100 pt leaves 55, then 10.
        if (fox.rubbed >= 45) {
            fox.rubbed -= 45;
            fox.heartTimer = std::min(fox.heartTimer, 0.0);
        }
        if (fox.heartTimer <= 0) {
            fox.heartTimer = 0.45;
            spawnFoxHeart(sim, fox);
        }
    }
    if (fox.timer > 0)
        return;
    fox.petHeld = false;
    fox.lastPetX.reset();
    // A resident that still belongs here sits down, with at least 20 seconds before its next tree
    // visit; any other fox is sent away.
    if (fox.resident && !fox.leaving && sim.residentFox()) {
        fox.phase = Phase::sitting;
        fox.phaseTime = 0;
        fox.timer = sim.effect->random(4, 8);
        fox.lookTimer = sim.effect->random(1.5, 4);
        sim.foxState.nextFoxTreeVisit = std::max(sim.foxState.nextFoxTreeVisit, sim.time + 20);
    } else {
        sendVisitorAway(sim, fox, false);
    }
}

void spawnFoxHeart(Simulation& sim, const Visitor& fox)
{
    // At the limit the oldest heart, at the front of the list, makes room.
    if (sim.foxState.foxHearts.size() >= mostHearts)
        sim.foxState.foxHearts.erase(sim.foxState.foxHearts.begin());
    // The box's top is negative, so adding this puts the heart up near the head.
    const double rise = 0.9 * Visitor::bodyBox(fox.phase).top;
    const double jitter = sim.effect->random(-8, 8);
    const double size = sim.effect->random(9, 14);
    const double sway = sim.effect->random(0, 6.28);
    FoxHeart heart;
    heart.x = fox.x + 27 * fox.direction + jitter;
    heart.y = fox.y + rise;
    heart.age = 0;
    // A factor of 1.25, which makes the final size 11.25 to 17.5.
    heart.size = size * 3 / 2.4;
    heart.sway = sway;
    sim.foxState.foxHearts.push_back(heart);
}

void stepFoxHearts(Simulation& sim, double dt)
{
    for (FoxHeart& heart : sim.foxState.foxHearts)
        heart.age += dt;
    std::erase_if(
        sim.foxState.foxHearts, [](const FoxHeart& heart) { return heart.age >= FoxHeart::lifetime; });
    for (FoxHeart& heart : sim.foxState.foxHearts) {
        heart.y -= 42 * dt;
        // Reduced motion drops the sideways sway but keeps the rise.
        if (!sim.reduceMotion)
            heart.x += std::sin(4 * heart.age + heart.sway) * 14 * dt;
    }
}

// Startles the fox into a dash, wakes it or has it watch the pointer, depending on the pointer's
// distance and speed. It acts only on a wandering, sitting or napping fox.
void visitorWatchPointer(Simulation& sim, Visitor& fox, double dt)
{
    const bool watching
        = fox.phase == Phase::wandering || fox.phase == Phase::sitting || fox.phase == Phase::napping;
    if (!watching || !sim.hasPointer) {
        fox.alert = false;
        return;
    }
    const double dx = sim.pointerX - fox.x;
    const double dy = sim.pointerY - (fox.y - 42);
    const double dist = std::hypot(dx, dy);
    const double pointerSpeed = std::hypot(sim.pointerVX, sim.pointerVY);

    const bool running = fox.phase == Phase::wandering && fox.walkSpeed > 90;
    // The cosine between the pointer's motion and the way to the fox must exceed 0.6, so a pointer
    // heading within about 53 degrees of it counts.
    const bool atHead = -(sim.pointerVX * dx + sim.pointerVY * dy) > 0.6 * dist * pointerSpeed;
    if (!running && pointerSpeed > 600 && dist < 90 && atHead) {
        const double side = dx > 0 ? -1 : 1;
        const double lo = 31.25;
        // Keeps hi from falling below lo on a very narrow screen, which std::clamp requires.
        const double hi = std::max(lo, sim.width - 31.25);
        double target = fox.x + side * sim.effect->random(150, 260);
        // No room on the side away from the pointer, so it dashes past it. At x 100 with the
        // pointer on the right, a draw of 200 gives -100; a second draw of 180 sends it to 280.
        if (target < lo || target > hi)
            target = fox.x - side * sim.effect->random(150, 260);
        target = std::clamp(target, lo, hi);
        fox.phase = Phase::wandering;
        fox.phaseTime = 0;
        fox.goalX = target;
        fox.walkSpeed = Visitor::dashSpeed;
        fox.alert = false;
        fox.y = sim.height;
        fox.direction = target >= fox.x ? 1 : -1;
        return;
    }
    if (fox.phase == Phase::wandering) {
        fox.alert = false;
        return;
    }
    const bool napping = fox.phase == Phase::napping;
    bool wake = false;
    // A fast or distant pointer restarts the watch time. A napping fox wakes only within 80 pt,
    // and not for a pointer that has already rested there for 20 seconds.
    if (pointerSpeed > 40 || dist >= 170) {
        fox.watchTime = 0;
        if (napping) {
            if (!(dist < 80))
                return;
            wake = true;
        }
    } else {
        fox.watchTime += dt;
        if (napping) {
            if (!(dist < 80 && fox.watchTime < 20))
                return;
            wake = true;
        } else if (!(fox.watchTime < 20)) {
            fox.alert = false; // watched long enough
            return;
        }
    }
    if (wake) {
        fox.phase = Phase::sitting;
        fox.phaseTime = 0;
        fox.timer = sim.effect->random(5, 9);
        fox.lookTimer = sim.effect->random(1.5, 4);
        fox.y = sim.height;
    }
    fox.alert = dist < 170;
    if (fox.alert) {
        // The 6 pt margin stops the fox from flipping around when the pointer is almost straight
        // above it.
        if (std::fabs(dx) > 6)
            fox.direction = dx > 0 ? 1 : -1;
        // Keeps the sitting time from running out while the fox is watching.
        fox.timer = std::max(fox.timer, 1.5);
    }
}

// The box grows by the ball's radius on all sides, so touching is enough. A jumping fox cannot be
// hit.
bool ballHitsFox(const Simulation& sim, const Snowball& ball, Vec2 previous)
{
    if (!sim.foxState.visitor || sim.foxState.visitor->phase == Phase::jumping)
        return false;
    const Visitor& fox = *sim.foxState.visitor;
    const Visitor::BodyBox box = fox.bodyBox();
    const double r = ball.radius;
    const double feetY = fox.y - fox.lift();
    // Sampled along the path, so a fast ball cannot pass through between two steps.
    for (const double f : { 0.0, 0.25, 0.5, 0.75, 1.0 }) {
        const double px = previous.x + f * (ball.x - previous.x);
        const double py = previous.y + f * (ball.y - previous.y);
        const double along = -fox.direction * (px - fox.x);
        const double up = py - feetY;
        if (box.front - r <= along && along <= box.back + r && box.top - r <= up && up <= r)
            return true;
    }
    return false;
}

void foxHitByBall(Simulation& sim, const Snowball& ball)
{
    if (!sim.foxState.visitor)
        return;
    Visitor& fox = *sim.foxState.visitor;
    const double r = ball.radius;
    const double ballSpeed = std::hypot(ball.vx, ball.vy);
    // The direction is the ball's own, with 0 for a ball at rest to avoid dividing by zero.
    sim.effect->burst(
        static_cast<int>(r) + 18, sim.layers, ball.x, ball.y, ballSpeed > 0 ? ball.vx / ballSpeed : 0, -0.6);
    // Spreads the ball's disc area over the ground snow, across a width of at least 10.
    if (sim.ground->isInSpans(fox.x))
        spreadSnow(sim, *sim.ground, std::numbers::pi * r * r, fox.x, std::max(1.5 * r, 10.0));

    // Must come before the phase changes below, because lift() depends on the phase and would
    // measure from the wrong height.
    const Visitor::BodyBox box = fox.bodyBox();
    const double along = -fox.direction * (ball.x - fox.x);
    const double up = ball.y - (fox.y - fox.lift());
    // Pulled in from the box's edges so that the snow sits on the body even after a grazing hit.
    fox.snowSpot
        = { std::clamp(along, 0.8 * box.front, 0.8 * box.back), std::clamp(up, 0.85 * box.top, -6.0) };
    // A radius of 6 gives 0.75; from 11 up the cover is full.
    fox.snowAmount = std::min(r / 20 + 0.45, 1.0);
    // The fox flees the way the ball flew. A ball moving sideways at 30 or less gives no clear
    // way, so the nearer screen side decides. Until it runs, the fox faces the opposite way.
    if (std::fabs(ball.vx) > 30)
        fox.fleeDirection = ball.vx > 0 ? 1 : -1;
    else
        fox.fleeDirection = fox.x < sim.width / 2 ? -1 : 1;
    fox.direction = -fox.fleeDirection;

    fox.targetID.reset();
    fox.treeID.reset();
    putCarriedStarBack(sim, fox);
    fox.knockOnLanding = false;
    fox.petHeld = false;
    fox.lastPetX.reset();
    fox.alert = true;
    fox.phase = Phase::hitBySnow;
    fox.phaseTime = 0;
    fox.shakeTimer = Visitor::shakeOffStart;
    fox.y = sim.height;
    sim.foxState.lastPlayTime = sim.time;
}

void stepHitBySnow(Simulation& sim, Visitor& fox, double dt)
{
    if (fox.phaseTime >= Visitor::shakeOffStart && fox.phaseTime < 1.1) {
        // Fades over the shake while a burst of flakes leaves the snow spot every 0.07 seconds or
        // so.
        fox.snowAmount = std::max(0.0, fox.snowAmount - dt / Visitor::shakeOffTime);
        fox.shakeTimer -= dt;
        if (fox.shakeTimer <= 0) {
            fox.shakeTimer = 0.07;
            const double drift = sim.effect->random(-1, 1);
            sim.effect->burst(Visitor::shakeOffFlakes, sim.layers, fox.x - fox.direction * fox.snowSpot.x,
                fox.y + fox.snowSpot.y, drift, -1);
        }
    }
    if (fox.phaseTime < 1.1)
        return;
    fox.snowAmount = 0;
    fox.alert = false;
    const double distance = sim.effect->random(260, 420);
    const double c = fox.x + distance * fox.fleeDirection;
    fox.phaseTime = 0;
    fox.y = sim.height;
    // Only a resident whose goal lies on snow and 40 pt inside the screen stays. On a 1440-pt
    // screen, fleeing right from 1000, a draw of 300 gives 1300 and it stays; 420 gives 1420 and
    // it leaves for good.
    if (fox.resident && !fox.leaving && 40 < c && c < sim.width - 40 && sim.ground->isInSpans(c)) {
        fox.phase = Phase::wandering;
        fox.goalX = c;
        fox.walkSpeed = Visitor::dashSpeed;
        fox.direction = c >= fox.x ? 1 : -1;
        return;
    }
    fox.leaving = true;
    fox.targetID.reset();
    fox.phase = Phase::walkingOut;
    fox.walkSpeed = Visitor::dashSpeed;
    fox.direction = fox.fleeDirection;
}

bool hasDockPile(const Simulation& sim)
{
    return sim.piles.contains(dockWindowID);
}

// Null when the id is not in the table. The pointer does not own the pile, so drop it before the
// pile is removed.
Pile* pileEntry(std::uint32_t id, const std::map<std::uint32_t, std::shared_ptr<Pile>>& table)
{
    const auto found = table.find(id);
    return found == table.end() ? nullptr : found->second.get();
}

void releaseDockPile(Simulation& sim)
{
    Pile* dock = pileEntry(dockWindowID, sim.piles);
    if (!dock)
        return;
    // One span over the whole width while the snow is released, so no column is left out for lying
    // outside the old spans.
    dock->spans.assign(1, Span { dock->originX, dock->originX + dock->innerWidth });
    sim.effect->releaseFromPile(*dock, true, sim.layers, 1, 0, 0);
    sim.dropFoliage(*dock);
    dock->spans.clear();
    // May destroy the pile, so dock is not touched after this.
    sim.removePile(dockWindowID, false);
    sim.dockBox.reset();
    for (ChristmasTree& tree : sim.treeState.trees) {
        if (!tree.behindDock)
            continue;
        tree.behindDock = false;
        tree.surfaceID = groundWindowID;
        // Measured from the ground's origin now, which leaves the tree at the same x.
        tree.offset = tree.x - sim.ground->originX;
    }
    if (!sim.toys.balls.empty())
        snowballsFollowPiles(sim);
}

// Returns a point on the snow's surface, or none if no column reaches minDepth at least 24 pt
// inside the screen.
std::optional<Vec2> deepSnowSpot(const Simulation& sim, double minDepth)
{
    std::optional<Vec2> best;
    double bestHeight = minDepth;
    const auto search = [&](const Pile& p) {
        const auto& heights = p.heights();
        for (int i = 0; i < p.columnCount(); ++i) {
            const double h = heights[static_cast<std::size_t>(i)];
            const double x = p.columnX(i);
            // Ties go to the later column, and as the ground is searched last, it wins over an
            // equally deep pile.
            if (h >= bestHeight && p.isInSpans(x) && 24 < x && x < sim.width - 24) {
                bestHeight = h;
                best = Vec2 { x, p.baseY(x) - h };
            }
        }
    };
    for (const auto& [id, p] : sim.piles)
        search(*p);
    search(*sim.ground);
    return best;
}

std::optional<Vec2> handBallSpot(const Simulation& sim)
{
    for (const Snowball& ball : sim.toys.balls) {
        // The first match in list order wins, and the point is the top of the ball.
        if (ball.byHand && ball.state == Snowball::State::resting)
            return Vec2 { ball.x, ball.y - ball.radius };
    }
    return std::nullopt;
}

std::optional<Vec2> foxSpot(const Simulation& sim)
{
    if (!sim.foxState.visitor)
        return std::nullopt;
    const Visitor& fox = *sim.foxState.visitor;
    const bool still = fox.phase == Phase::sitting || fox.phase == Phase::napping
        || fox.phase == Phase::petted || (fox.phase == Phase::wandering && fox.walkSpeed <= 54);
    // The hit test just above the feet rules out a fox that is off the ground or covered by the
    // Dock.
    if (!(40 < fox.x && fox.x < sim.width - 40) || !still || !foxHit(sim, fox.x, fox.y - 2))
        return std::nullopt;
    return Vec2 { fox.x, fox.y - fox.lift() + fox.bodyBox().top };
}

} // namespace kelvara
