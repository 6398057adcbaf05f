/*
 * Keeps each snowman as a record naming three balls by id, while the balls stay in the shared ball
 * list, so the code looks them up again and copes when one is gone. stepSnowmen drops records
 * whose stack no longer holds, and stepSnowmanLife runs down the timers from which snowmanMood and
 * snowmanArms work out the look on demand. A pile's motion enters through shakeSnowmen and
 * flingSnowballs as hops or flight. Smashing turns ball areas back into column heights through
 * spreadSnow.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Core/NumericGuards.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Snowmen: making one from three stacked balls, its life step by step (falling apart, hops, moods, waves),
// smashing it, the hooks of shaken and fast windows, and spreading snow back over a pile.

namespace kelvara {

namespace {

constexpr double pi = std::numbers::pi;

// How much snow a pile may hold in a column when snow is put back on it.
double roomOn(const Pile& pile, double topInset, double maxPileHeight)
{
    // A limit of 40 gives a cap of 60. The distance from the edge up to the inset may be smaller,
    // even zero or negative, so callers must cope with no room.
    const double cap = 1.5 * pile.heightLimit.value_or(maxPileHeight);
    return std::min(pile.edgeY - topInset, cap);
}

// Phases in which a fox close by does not scare a snowman; being the fox's target still does, see
// snowmanMood.
bool foxIsCalm(Visitor::Phase phase)
{
    return phase == Visitor::Phase::sitting || phase == Visitor::Phase::napping
        || phase == Visitor::Phase::hitBySnow || phase == Visitor::Phase::petted;
}

} // namespace

// The balls are not checked here: stepSnowmen drops the record again unless the top rests on the
// middle and the middle on the bottom.
std::uint32_t addSnowman(Simulation& sim, std::uint32_t bottomID, std::uint32_t middleID, std::uint32_t topID,
    bool selfBuilt, bool counted, double x)
{
    // With five standing, the one with the smallest born time makes way. Its record goes at once,
    // but its balls stay in the list and melt into the pile.
    if (sim.toys.snowmen.size() >= 5) {
        const auto oldest = std::min_element(sim.toys.snowmen.begin(), sim.toys.snowmen.end(),
            [](const Snowman& a, const Snowman& b) { return a.born < b.born; });
        // Copied because the erase invalidates the iterator, while the ids are still needed below.
        const Snowman gone = *oldest;
        sim.toys.snowmen.erase(oldest);
        if (sim.toys.heldSnowmanID == gone.id) {
            sim.toys.heldSnowmanID.reset();
            sim.toys.heldBallID.reset();
        }
        for (Snowball& ball : sim.toys.balls) {
            if (gone.contains(ball.id)) {
                ball.state = Snowball::State::melting;
                ball.meltsIntoPile = true;
            }
        }
    }
    Snowman snowman;
    snowman.id = sim.toys.nextSnowmanID;
    snowman.bottomID = bottomID;
    snowman.middleID = middleID;
    snowman.topID = topID;
    // The left half gives 1, the exact middle and the right half -1. snowmanArms picks the waving
    // arm by this sign.
    snowman.facing = x < sim.width / 2 ? 1 : -1;
    const double u = sim.effect->random(0, 1);
    // An even draw gives 40 percent beanies, 30 percent top hats and 30 percent bare heads; 0.55
    // is a top hat.
    snowman.hat = u < 0.4 ? Snowman::Hat::beanie : u < 0.7 ? Snowman::Hat::topHat : Snowman::Hat::noHat;
    snowman.born = sim.time;
    snowman.lastTouched = sim.time;
    snowman.selfBuilt = selfBuilt;
    sim.toys.snowmen.push_back(snowman);
    sim.toys.nextSnowmanID += 1;
    if (counted)
        sim.toys.snowmenCompleted += 1;
    return snowman.id;
}

// Takes the snowman by value because the first step erases its record, which a reference might
// point into. The snow passed in is added to that of the balls.
void smashSnowman(Simulation& sim, Snowman snowman, double dx, double snow)
{
    std::erase_if(sim.toys.snowmen, [&snowman](const Snowman& s) { return s.id == snowman.id; });
    if (sim.toys.heldSnowmanID == snowman.id) {
        sim.toys.heldSnowmanID.reset();
        sim.toys.heldBallID.reset();
    }
    double x0 = 0;
    double r0 = 1;
    Pile* target = nullptr;
    // Place, size and pile must be read before the loop below erases the balls, as the pile is
    // found through the bottom one.
    if (const Snowball* bottom = findBall(sim, snowman.bottomID)) {
        x0 = bottom->x;
        r0 = bottom->radius;
        if (const auto surface = stackSurfaceID(sim, *bottom))
            target = sim.pile(*surface);
    }
    // Runs backwards so that erasing a ball does not shift those still to be visited.
    for (std::size_t i = sim.toys.balls.size(); i-- > 0;) {
        const Snowball& ball = sim.toys.balls[i];
        if (!snowman.contains(ball.id))
            continue;
        snow += pi * ball.radius * ball.radius;
        sim.effect->burst(SnowballRules::flakeCount(ball.radius), sim.layers, ball.x, ball.y, dx, -0.5);
        sim.toys.balls.erase(sim.toys.balls.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!target)
        return;
    const double room = roomOn(*target, sim.topInset, sim.maxPileHeight());
    // Wide enough to hold the snow at full height, but between 1.6 and 6 bottom radii. Radii 30,
    // 20 and 10 give about 4398 of snow; with room 60 that is 73, within 48 to 180.
    const double spread = std::max(1.6 * r0, std::min(snow / std::max(room, 1.0), 6 * r0));
    spreadSnow(sim, *target, snow, x0, spread);
}

// Shares an area of snow over the columns within the radius, most at the centre, then pushes what
// does not fit outwards. Gaps outside the pile's spans get none.
void spreadSnow(Simulation& sim, Pile& p, double snow, double x, double radius)
{
    // The negated tests also turn away NaN, which a plain <= 0 would let through.
    if (!(snow > 0) || !(radius > 0))
        return;
    const int count = p.columnCount();
    const auto j0 = floorIndex((std::max(p.originX, x - radius) - p.originX) / Pile::columnWidth, count);
    // The 0.001 keeps a spread that reaches past the right edge inside the last column instead of
    // one beyond it.
    const auto j1 = floorIndex(
        (std::min(x + radius, p.originX + p.innerWidth - 0.001) - p.originX) / Pile::columnWidth, count);
    if (!j0 || !j1 || *j0 > *j1)
        return;
    const double room = roomOn(p, sim.topInset, sim.maxPileHeight());
    if (!(room > 0))
        return;
    // A squared cosine: 1 at the centre, 0.5 at half the radius. The floor of 0.05 gives the rim
    // columns a little too.
    const auto weight = [&](int j) {
        const double c = std::cos(std::min(std::fabs(p.columnX(j) - x) / radius, 1.0) * pi / 2);
        return std::max(c * c, 0.05);
    };
    // Summed over the same columns that are filled below, so that the shares add up to the whole
    // amount.
    double total = 0;
    for (int j = *j0; j <= *j1; ++j) {
        if (p.isInSpans(p.columnX(j)))
            total += weight(j);
    }
    if (!(total > 0))
        return;

    auto& heights = p.heights();
    // Area becomes a sum of column heights. With weights 0.5, 1 and 0.5 and a sum of 8, the shares
    // are 2, 4 and 2.
    const double a = snow / Pile::columnWidth;
    double leftover = 0;
    for (int j = *j0; j <= *j1; ++j) {
        if (!p.isInSpans(p.columnX(j)))
            continue;
        double& h = heights[static_cast<std::size_t>(j)];
        const double share = weight(j) * a / total;
        // A column already above the room keeps its height; the bare minimum would be negative and
        // cut it down.
        const double add = h >= room ? 0.0 : std::min(share, room - h);
        h += add;
        leftover += share - add;
    }
    // What found no room goes to the columns just outside the spread, half of what is left at a time.
    for (int k = 1; leftover > 0.01; ++k) {
        bool used = false;
        for (const int j : { *j0 - k, *j1 + k }) {
            if (j < 0 || j >= count || !p.isInSpans(p.columnX(j)))
                continue;
            double& h = heights[static_cast<std::size_t>(j)];
            if (!(room - h > 0))
                continue;
            // From 8 left over, the left column takes 4.001 and the right 2.0005, if they have
            // room. The extra 0.001 speeds up the end without taking more than is left.
            const double put = std::min(leftover / 2 + 0.001, room - h);
            h += put;
            leftover -= put;
            used = true;
        }
        // When neither side takes any snow, the search ends and the rest is dropped.
        if (!used)
            break;
    }
}

// Ages the snowmen that still stand and forgets the others. The balls of a broken one are left in
// the list.
void stepSnowmen(Simulation& sim, double dt)
{
    std::size_t i = 0;
    while (i < sim.toys.snowmen.size()) {
        Snowman& snowman = sim.toys.snowmen[i];
        const Snowball* top = findBall(sim, snowman.topID);
        const Snowball* middle = findBall(sim, snowman.middleID);
        const Snowball* bottom = findBall(sim, snowman.bottomID);
        const bool whole = top && middle && bottom && top->onBallID == snowman.middleID
            && middle->onBallID == snowman.bottomID && top->state != Snowball::State::melting
            && middle->state != Snowball::State::melting && bottom->state != Snowball::State::melting;
        if (whole) {
            snowman.age += dt;
            ++i;
            continue;
        }
        if (sim.toys.heldSnowmanID == snowman.id)
            sim.toys.heldSnowmanID.reset();
        // The index stays put, since the next snowman has moved into this slot.
        sim.toys.snowmen.erase(sim.toys.snowmen.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void stepSnowmanLife(Simulation& sim, double dt)
{
    if (!sim.toys.arrivals.empty())
        stepArrivals(sim, dt);
    tickSnowmanTimers(sim, dt);
    for (Snowman& snowman : sim.toys.snowmen) {
        if (snowman.hopTime < 0)
            continue;
        snowman.hopTime += dt;
        if (snowman.hopTime >= Snowman::hopDuration)
            snowman.hopTime = -1;
    }
    stepFight(sim, dt);
    stepFightBalls(sim, dt);
}

void tickSnowmanTimers(Simulation& sim, double dt)
{
    for (Snowman& snowman : sim.toys.snowmen) {
        if (snowman.surprisedFor > 0)
            snowman.surprisedFor = std::max(snowman.surprisedFor - dt, 0.0);
        if (snowman.dizzyFor > 0)
            snowman.dizzyFor = std::max(snowman.dizzyFor - dt, 0.0);
        // A running wave ends the turn here, so a new one cannot start before the next step.
        if (snowman.waveFor > 0) {
            snowman.waveFor = std::max(snowman.waveFor - dt, 0.0);
            continue;
        }
        if (sim.reduceMotion || !(snowman.age > 3))
            continue;
        const double u = sim.effect->random(0, 1);
        // The chance grows with the step length: at 1/60 it is 1 in 2400, which averages one
        // success in 40 units of time.
        if (!(dt / 40 > u))
            continue;
        if (snowman.dizzyFor <= 0 && snowmanMood(sim, snowman) != Snowman::Mood::scared
            && snowman.surprisedFor <= 0 && sim.toys.heldSnowmanID != snowman.id)
            snowman.waveFor = Snowman::waveDuration;
    }
}

// A hop already under way is not restarted. The surprise is raised to at least 1.5, and a longer
// one is kept.
void hopSnowman(Simulation& sim, std::uint32_t snowmanID)
{
    Snowman* snowman = findSnowman(sim, snowmanID);
    if (!snowman || snowman->hopTime >= 0)
        return;
    snowman->hopTime = 0;
    snowman->surprisedFor = std::max(1.5, snowman->surprisedFor);
}

void startleSnowmen(Simulation& sim, double x, double y)
{
    for (Snowman& snowman : sim.toys.snowmen) {
        const Snowball* top = findBall(sim, snowman.topID);
        if (!top)
            continue;
        // Squares are compared to spare the root. With a top radius of 12 the reach is 72, so a
        // point 50 across and 50 down counts: 5000 is below 5184.
        const double reach = top->radius + 60;
        if ((x - top->x) * (x - top->x) + (y - top->y) * (y - top->y) < reach * reach)
            snowman.surprisedFor = std::max(1.2, snowman.surprisedFor);
    }
}

// The order of the tests is the ranking: dizzy beats scared, scared beats surprised, and happy is
// what remains.
Snowman::Mood snowmanMood(const Simulation& sim, const Snowman& snowman)
{
    if (snowman.dizzyFor > 0)
        return Snowman::Mood::dizzy;
    if (sim.foxState.visitor) {
        if (const Snowball* bottom = findBall(sim, snowman.bottomID)) {
            const bool targeted = sim.foxState.visitor->targetID == snowman.id;
            const bool near = !foxIsCalm(sim.foxState.visitor->phase)
                && std::fabs(sim.foxState.visitor->x - bottom->x) < 140
                && std::fabs(sim.foxState.visitor->y - bottom->y) < 120;
            if (targeted || near)
                return Snowman::Mood::scared;
        }
    }
    if (snowman.surprisedFor > 0 || sim.toys.heldSnowmanID == snowman.id)
        return Snowman::Mood::surprised;
    return Snowman::Mood::happy;
}

Vec2 snowmanArms(const Simulation& sim, const Snowman& snowman)
{
    if (snowman.dizzyFor <= 0 && snowmanMood(sim, snowman) == Snowman::Mood::scared)
        return { 38, 38 };
    if (snowman.waveFor > 0) {
        // Time since the wave began. The arm rises to 32 over the first 0.25 and sinks over the
        // last 0.25; with 0.1 to go, 12.8 is left of it.
        const double e = Snowman::waveDuration - snowman.waveFor;
        const double raise
            = std::sin(std::min(4 * e, 1.0) * pi / 2) * 32 * std::min(4 * snowman.waveFor, 1.0);
        // A swing of 10 either way, 2.4 times per unit of time, rides on the raised arm.
        const double value = raise + 10 * std::sin(e * 2 * pi * 2.4);
        return snowman.facing < 0 ? Vec2 { value, 0 } : Vec2 { 0, value };
    }
    return {};
}

void shakeSnowmen(Simulation& sim, Pile& p)
{
    // A negative dot product means the window turned back, which restarts the travel sum. This
    // must run even without snowmen, so that the sum is right when one appears.
    const double turn = p.lastMove.x * p.fastTravel.x + p.lastMove.y * p.fastTravel.y;
    if (turn >= 0)
        p.fastTravel = { p.fastTravel.x + p.lastMove.x, p.fastTravel.y + p.lastMove.y };
    else
        p.fastTravel = p.lastMove;
    if (sim.toys.snowmen.empty())
        return;
    const double travel = std::sqrt(p.fastTravel.x * p.fastTravel.x + p.fastTravel.y * p.fastTravel.y);
    // Throwing removes snowmen; the ones standing now are each looked at once.
    std::array<std::uint32_t, 16> ids {};
    const std::size_t count = std::min(sim.toys.snowmen.size(), ids.size());
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = sim.toys.snowmen[i].id;
    for (std::size_t i = 0; i < count; ++i) {
        // Looked up afresh by id, because an earlier throw may have changed the list.
        const Snowman* snowman = findSnowman(sim, ids[i]);
        if (!snowman)
            continue;
        const Snowball* bottom = findBall(sim, snowman->bottomID);
        if (!bottom || bottom->surfaceID != p.windowID)
            continue;
        // Travel of 60 and then 40 the same way makes 100 and throws; a move of 20 back only
        // causes a hop. The -150 adds an upward kick, as y grows downwards.
        if (travel > 90)
            throwSnowman(sim, *snowman, 0.9 * p.vx, 0.9 * p.vy - 150);
        else if (turn < 0)
            hopSnowman(sim, snowman->id);
    }
}

// Sends the loose balls of a pile flying with the window's speed. Balls in snowmen are left to
// shakeSnowmen.
void flingSnowballs(Simulation& sim, Pile& p)
{
    for (Snowball& ball : sim.toys.balls) {
        if (ball.surfaceID != p.windowID || isInSnowman(sim, ball.id)
            || !(ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting))
            continue;
        ball.state = Snowball::State::flying;
        ball.surfaceID.reset();
        ball.vx = 0.9 * p.vx;
        ball.vy = 0.9 * p.vy - 150;
        releaseStacked(sim, ball.id);
    }
}

} // namespace kelvara
