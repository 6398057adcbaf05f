/*
 * Moves the fox through its phases one time step at a time, driven by timers, distances to a goal
 * and random draws. stepVisitor changes a copy of the stored visitor, passes it by reference to
 * the helpers and stores it again at the end, or drops the visitor once it is off screen. A visit
 * goes from walking in to a sniff and a pounce, or to flicking for a snowman on some other window,
 * and ends in celebrating or giving up. visitorFlickLanded edits the stored visitor directly, so
 * it must run between steps, not during one.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// The fox's phase machine for every phase that is not the pointer's, a snowball's or a tree errand's:
// walking in to a snowman, sniffing, pouncing, flicking snow at a window snowman, celebrating, wandering,
// sitting, napping and walking out.

namespace kelvara {

namespace {

using Phase = Visitor::Phase;

// Equal positions give 1, so the result is never 0 and the fox keeps a facing side even when it
// stands on its goal.
double toward(double goal, double x)
{
    return goal >= x ? 1 : -1;
}

// The phases a fox whose stay has run out may leave from; in any other phase the departure waits.
bool isIdle(Phase phase)
{
    return phase == Phase::wandering || phase == Phase::sitting || phase == Phase::napping;
}

} // namespace

// step is a distance, not a time, and should not be negative: the sign of the movement comes from
// fox.direction, which the caller sets first.
void foxWalkStep(Simulation& sim, Visitor& fox, double step)
{
    fox.x += fox.direction * step;
    fox.y = sim.height;
    fox.walked += step;
    fox.pawDistance += step;
    // One track per 14 units walked. The count restarts from 0 and drops any excess, so a single
    // long step leaves one track, not several.
    if (fox.pawDistance >= 14) {
        fox.pawDistance = 0;
        stampTrack(sim, fox.x, 1.2);
    }
}

// Walks toward goal at the walk-in speed; true when there.
static bool walkToward(Simulation& world, Visitor& fox, double goal, double dt)
{
    fox.direction = toward(goal, fox.x);
    // The step is cut to the distance left, so the fox cannot overshoot and jitter around the
    // goal. With 3 units to go and a step of 5, it moves 3 and has arrived.
    foxWalkStep(world, fox, std::min(Visitor::walkInSpeed * dt, std::fabs(goal - fox.x)));
    return std::fabs(goal - fox.x) < 0.5;
}

// Clearing the target here keeps a departing fox from being tied to its snowman, and leaving stops
// it from watching the pointer.
static void leaveForNearerSide(const Simulation& world, Visitor& fox)
{
    fox.leaving = true;
    fox.targetID.reset();
    fox.alert = false;
    fox.phase = Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = world.height;
    fox.walkSpeed = Visitor::walkOutSpeed;
    // On a width of 1000, a fox at 400 goes left and one at 500 or beyond goes right.
    fox.direction = fox.x < world.width / 2 ? -1 : 1;
}

// Only sets the walk up; the wandering case of stepVisitor moves the fox and calls visitorArrived
// at the goal.
static void wanderTo(const Simulation& world, Visitor& fox, double goal)
{
    fox.phase = Phase::wandering;
    fox.phaseTime = 0;
    fox.goalX = goal;
    fox.walkSpeed = Visitor::wanderSpeed;
    fox.alert = false;
    fox.y = world.height;
    fox.direction = toward(goal, fox.x);
}

// Resetting phaseTime matters, because the celebration's length is measured with it.
static void celebrate(const Simulation& world, Visitor& fox)
{
    fox.phase = Phase::celebrating;
    fox.phaseTime = 0;
    fox.y = world.height;
}

void stepVisitor(Simulation& sim, double dt)
{
    // A visitor must exist when this is called, as the optional is read without a test.
    Visitor fox = *sim.foxState.visitor;
    fox.age += dt;
    fox.phaseTime += dt;

    // Copies rather than pointers, so both stay readable for the whole step even when smashing the
    // snowman changes the lists they came from.
    std::optional<Snowman> snowman;
    std::optional<Snowball> ball;
    if (fox.targetID) {
        const auto found = std::find_if(sim.toys.snowmen.begin(), sim.toys.snowmen.end(),
            [&fox](const Snowman& s) { return s.id == *fox.targetID; });
        if (found != sim.toys.snowmen.end()) {
            snowman = *found;
            if (const Snowball* b = findBall(sim, found->bottomID))
                ball = *b;
        }
    }
    // The user played with the snowman, it went, or timed visits were switched off.
    const auto visitHolds = [&] {
        // The ball tested is the snowman's bottom one. A touch at exactly chosenAt does not end
        // the visit, and a fox that was sent keeps going even with no visitor delay set.
        return snowman && ball && ball->state == Snowball::State::resting && !ball->hidden
            && !(snowman->lastTouched > fox.chosenAt) && (fox.sent || sim.foxState.visitorDelaySeconds);
    };
    const auto giveUp = [&] { sendVisitorAway(sim, fox, false); };

    bool gone = false;
    const bool errandPhase = fox.phase == Phase::walkingIn || fox.phase == Phase::jumping
        || fox.phase == Phase::sniffing || fox.phase == Phase::catching;
    // Tree errands share the walking, sniffing and jumping phases with snowman visits, so treeID
    // decides which code runs them.
    if (errandPhase && (fox.treeID || fox.phase == Phase::catching)) {
        stepTreeErrand(sim, fox, dt);
    } else {
        switch (fox.phase) {
        case Phase::walkingIn: {
            if (!visitHolds()) {
                giveUp();
                break;
            }
            const std::uint32_t surface = ball->surfaceID.value_or(0);
            if (surface == groundWindowID) {
                // Stops 18 units clear of the ball on the chosen side: for a ball at 300 with
                // radius 20 and standSide -1, the goal is 262.
                if (walkToward(sim, fox, ball->x + fox.standSide * (ball->radius + 18), dt)) {
                    fox.phase = Phase::sniffing;
                    fox.phaseTime = 0;
                    fox.direction = toward(ball->x, fox.x);
                }
            } else if (surface == dockWindowID) {
                // The goal is directly below the ball, but the fox stops as soon as it is within
                // 46 units, leaving room for a slanted jump up. That is why the returned value is
                // not used.
                walkToward(sim, fox, ball->x, dt);
                if (std::fabs(ball->x - fox.x) <= 46) {
                    fox.phase = Phase::sniffing;
                    fox.phaseTime = 0;
                    fox.direction = toward(ball->x, fox.x);
                }
            } else {
                // flickFromX holds the ball position the current spot was picked for, so small
                // shifts up to 40 units do not cause a new search.
                if (std::fabs(ball->x - fox.flickFromX) > 40) {
                    // The window and its snowman moved: a new spot below it, or none.
                    const auto spot = groundSpotBeside(sim, *ball);
                    if (!spot) {
                        giveUp();
                        break;
                    }
                    fox.goalX = *spot;
                    fox.flickFromX = ball->x;
                }
                if (walkToward(sim, fox, fox.goalX, dt)) {
                    fox.phase = Phase::flicking;
                    fox.phaseTime = 0;
                    // A short wait before the first flick; later ones are spaced by flickInterval.
                    fox.timer = 0.5;
                    fox.flicks = 0;
                    fox.hits = 0;
                    fox.flickFromX = ball->x;
                    fox.direction = toward(ball->x, fox.x);
                }
            }
            break;
        }
        case Phase::sniffing: {
            if (!visitHolds()) {
                giveUp();
                break;
            }
            if (fox.phaseTime < Visitor::sniffTime)
                break;
            fox.phase = Phase::jumping;
            fox.phaseTime = 0;
            fox.jumpFrom = { fox.x, fox.y };
            // Marks this as the attacking jump. A jump down from the dock also runs in the jumping
            // phase but has the flag off, so the landing code can tell them apart.
            fox.knockOnLanding = true;
            const Pile* dock = ball->surfaceID == dockWindowID ? sim.pile(dockWindowID) : nullptr;
            if (dock) {
                // Lands on the near part of the ball, level with the dock's edge: ball at 500,
                // radius 20, facing right gives 488.
                fox.jumpTo = { ball->x - 0.6 * fox.direction * ball->radius, dock->edgeY };
                fox.jumpHeight = 45;
            } else {
                // Lands 6 units short of the ball on the fox's own side, so facing right with the
                // ball at 500 and radius 20 gives 474. This uses the old direction, so it has to
                // come before the next line.
                fox.jumpTo = { ball->x - fox.direction * (ball->radius + 6), sim.height };
                fox.direction = toward(ball->x, fox.x);
                fox.jumpHeight = 18;
            }
            break;
        }
        case Phase::jumping: {
            // l runs from 0 to 1 over the jump. A straight line between the two points is lifted
            // by half a sine wave, which peaks at jumpHeight when l is 0.5; y grows downward,
            // hence the minus.
            const double l = std::min(fox.phaseTime / Visitor::jumpTime, 1.0);
            fox.x = fox.jumpFrom.x + l * (fox.jumpTo.x - fox.jumpFrom.x);
            fox.y = fox.jumpFrom.y + l * (fox.jumpTo.y - fox.jumpFrom.y)
                - fox.jumpHeight * std::sin(std::numbers::pi * l);
            if (l < 1)
                break;
            // Sets the exact end point, since the sine of pi is not quite 0 in floating point.
            fox.x = fox.jumpTo.x;
            fox.y = fox.jumpTo.y;
            const bool onDock = fox.y < sim.height - 1;
            // Stays in the jumping phase and starts a second arc, 40 units ahead and down to the
            // ground. The giveUp flag carries the outcome over to that landing.
            const auto jumpDown = [&](bool thenGiveUp) {
                fox.phaseTime = 0;
                fox.jumpFrom = { fox.x, fox.y };
                fox.jumpTo = { fox.x + 40 * fox.direction, sim.height };
                fox.jumpHeight = 45;
                fox.giveUp = thenGiveUp;
            };
            if (fox.knockOnLanding) {
                fox.knockOnLanding = false;
                // Checked again on landing because the user may have touched or moved the snowman
                // while the fox was in the air.
                if (visitHolds()) {
                    smashSnowman(sim, *snowman, fox.direction, 0);
                    if (onDock)
                        jumpDown(false);
                    else
                        celebrate(sim, fox);
                } else if (onDock) {
                    jumpDown(true);
                } else {
                    giveUp();
                }
            } else if (fox.giveUp) {
                fox.giveUp = false;
                giveUp();
            } else {
                celebrate(sim, fox);
            }
            break;
        }
        case Phase::flicking: {
            // After the last flick the timer is set once more, so the fox waits one more interval
            // and that ball has time to land and count before the fox gives up.
            if (!visitHolds() || std::fabs(ball->x - fox.flickFromX) > 40
                || (fox.flicks >= Visitor::mostFlicks && fox.timer <= 0)) {
                giveUp();
                break;
            }
            fox.direction = toward(ball->x, fox.x);
            fox.timer -= dt;
            if (fox.timer <= 0 && fox.flicks < Visitor::mostFlicks) {
                foxFlick(sim, fox, *snowman);
                // Counted even when foxFlick throws nothing, so the number of tries stays bounded.
                fox.flicks += 1;
                fox.timer = Visitor::flickInterval;
            }
            break;
        }
        case Phase::celebrating: {
            if (fox.snowAmount > 0) {
                // Drains at a rate of 1 per celebrationTime, so an amount of 1 lasts the whole
                // celebration. A puff of snow comes off about every 0.12 seconds meanwhile.
                fox.snowAmount = std::max(0.0, fox.snowAmount - dt / Visitor::celebrationTime);
                fox.shakeTimer -= dt;
                if (fox.shakeTimer <= 0) {
                    fox.shakeTimer = 0.12;
                    const double drift = sim.effect->random(-1, 1);
                    sim.effect->burst(2, sim.layers, fox.x - fox.direction * fox.snowSpot.x,
                        fox.y - fox.lift() + fox.snowSpot.y, drift, -1);
                }
            }
            if (fox.phaseTime >= Visitor::celebrationTime) {
                fox.snowAmount = 0;
                sendVisitorAway(sim, fox, true);
            }
            break;
        }
        case Phase::walkingOut:
            foxWalkStep(sim, fox, fox.walkSpeed * dt);
            // The margin of 60 past either edge lets the fox walk out of view before it is
            // removed.
            gone = fox.x < -60 || fox.x > sim.width + 60;
            break;
        case Phase::wandering:
            fox.direction = toward(fox.goalX, fox.x);
            foxWalkStep(sim, fox, std::min(fox.walkSpeed * dt, std::fabs(fox.goalX - fox.x)));
            if (std::fabs(fox.goalX - fox.x) < 0.5)
                visitorArrived(sim, fox);
            break;
        case Phase::sitting: {
            fox.timer -= dt;
            // An alert fox keeps its facing side; otherwise it now and then turns round, when a
            // draw falls below 0.35.
            if (!fox.alert) {
                fox.lookTimer -= dt;
                if (fox.lookTimer <= 0) {
                    fox.lookTimer = sim.effect->random(2, 5);
                    if (sim.effect->random(0, 1) < 0.35)
                        fox.direction = -fox.direction;
                }
            }
            if (fox.timer > 0)
                break;
            // A draw below 0.55 sends the fox to a new goal, or off the screen when there is none;
            // the rest start a nap.
            if (sim.effect->random(0, 1) < 0.55) {
                if (const auto goal = visitorNextGoal(sim))
                    wanderTo(sim, fox, *goal);
                else
                    leaveForNearerSide(sim, fox);
            } else {
                fox.phase = Phase::napping;
                fox.phaseTime = 0;
                fox.timer = sim.effect->random(10, 25);
                fox.alert = false;
                fox.y = sim.height;
            }
            break;
        }
        case Phase::napping:
            fox.timer -= dt;
            if (fox.timer <= 0) {
                fox.phase = Phase::sitting;
                fox.phaseTime = 0;
                // Waking leads to a short sit, whose end draws again between wandering and another
                // nap.
                fox.timer = sim.effect->random(2, 4);
                fox.lookTimer = sim.effect->random(1.5, 4);
                fox.y = sim.height;
            }
            break;
        case Phase::hitBySnow:
            stepHitBySnow(sim, fox, dt);
            break;
        case Phase::petted:
            stepPetted(sim, fox, dt);
            break;
        // Handled by stepTreeErrand above, so control does not get here; the case only completes
        // the switch.
        case Phase::catching:
            break;
        }
    }

    if (gone) {
        // A star carried off the screen goes back to its tree, so no tree loses its topper for good.
        putCarriedStarBack(sim, fox);
        sim.foxState.visitor.reset();
        return;
    }
    // Only a resident fox with no errand, target or star reacts to the pointer, so watching cannot
    // break into a visit.
    const bool watches = fox.resident && !fox.leaving && !fox.targetID && !fox.treeID && !fox.carryingStar
        && fox.phase != Phase::celebrating && fox.phase != Phase::catching && fox.phase != Phase::petted;
    if (watches)
        visitorWatchPointer(sim, fox, dt);
    // A guest whose time is up finishes what it is doing and goes once it is idle. Clearing
    // stayUntil makes this happen once.
    if (fox.stayUntil && sim.time >= *fox.stayUntil && !fox.resident && !fox.targetID && !fox.treeID
        && !fox.carryingStar && isIdle(fox.phase)) {
        fox.stayUntil.reset();
        leaveForNearerSide(sim, fox);
    }
    // Overwrites the stored visitor, so a change a helper made there instead of through fox would
    // be lost.
    sim.foxState.visitor = fox;
}

// The fox rests only where the ground's spans cover its position; elsewhere it walks on or leaves.
// On the ground, a draw of 0.3 sits, 0.7 naps and 0.95 moves on, or sits for 4 seconds when no
// goal is found.
void visitorArrived(Simulation& sim, Visitor& fox)
{
    if (sim.ground->isInSpans(fox.x)) {
        const double r = sim.effect->random(0, 1);
        if (r < 0.6) {
            fox.phase = Phase::sitting;
            fox.phaseTime = 0;
            fox.timer = sim.effect->random(4, 10);
            fox.lookTimer = sim.effect->random(1.5, 4);
        } else if (r < 0.9) {
            fox.phase = Phase::napping;
            fox.phaseTime = 0;
            fox.timer = sim.effect->random(10, 25);
            fox.alert = false;
        } else if (const auto goal = visitorNextGoal(sim)) {
            wanderTo(sim, fox, *goal);
        } else {
            fox.phase = Phase::sitting;
            fox.phaseTime = 0;
            fox.timer = 4;
            fox.lookTimer = sim.effect->random(1.5, 4);
        }
        fox.y = sim.height;
        return;
    }
    if (const auto goal = visitorNextGoal(sim))
        wanderTo(sim, fox, *goal);
    else
        leaveForNearerSide(sim, fox);
}

// Aims at where the middle ball is now, so a snowman that moves during the flight can be missed.
void foxFlick(Simulation& sim, Visitor& fox, const Snowman& snowman)
{
    if (sim.toys.fightBalls.size() >= 8)
        return;
    const Snowball* middle = findBall(sim, snowman.middleID);
    if (!middle)
        return;
    const Vec2 s { fox.x + 24 * fox.direction, fox.y - 144.0 / 7 };
    // Flight time grows with the height difference, from 0.5 up to 1 second: 400 units give 0.7,
    // and 1000 or more give 1.
    const double g = std::min(std::max(std::fabs(middle->y - s.y) * 0.0005 + 0.5, 0.5), 1.0);
    FightBall flick;
    flick.x = s.x;
    flick.y = s.y;
    flick.vx = (middle->x - s.x) / g;
    // Solves dy = vy * g + 450 * g * g for vy, so the ball's motion must use the same downward
    // pull of 900. For a target 400 above the start, g is 0.7 and vy about -886.
    flick.vy = (middle->y - s.y - 450 * g * g) / g;
    flick.targetID = snowman.id;
    flick.flight = g;
    flick.fromFox = true;
    flick.age = 0;
    sim.toys.fightBalls.push_back(flick);
    sim.effect->burst(4, sim.layers, s.x, s.y, fox.direction, -1);
}

void visitorFlickLanded(Simulation& sim, const FightBall& ball)
{
    // A ball that lands after the fox stopped flicking or changed its target is ignored.
    if (!sim.foxState.visitor || sim.foxState.visitor->phase != Phase::flicking
        || !sim.foxState.visitor->targetID || sim.foxState.visitor->targetID != ball.targetID)
        return;
    const Snowman* snowman = findSnowman(sim, *sim.foxState.visitor->targetID);
    const Snowball* middle = snowman ? findBall(sim, snowman->middleID) : nullptr;
    if (!middle)
        return;
    const double distance = std::hypot(ball.x - middle->x, ball.y - middle->y);
    // The margin of 14 is generous: with a radius of 16, anything closer than 30 to the centre is
    // a hit.
    if (!(distance < middle->radius + 14))
        return;
    Visitor& fox = *sim.foxState.visitor;
    fox.hits += 1;
    // Hits short of knockOverHits only make the snowman hop; the one that reaches it smashes the
    // snowman and ends the flicking phase.
    if (fox.hits < Visitor::knockOverHits) {
        hopSnowman(sim, snowman->id);
        return;
    }
    smashSnowman(sim, *snowman, fox.direction > 0 ? 1 : -1, 0);
    celebrate(sim, fox);
}

} // namespace kelvara
