/*
 * Finds a stretch of deep snow on the ground or the dock and stacks three shrinking balls there in
 * timed stages. The run is a value in sim.foxState.selfBuild: maybeStartSelfBuild creates it, and
 * stepSelfBuild advances a copy that must be stored back whenever the run goes on. Stage 0 rolls
 * the bottom ball to the spot; stages 1 and 2 each roll a ball up beside the stack and then hop it
 * on top. Balls are looked up by id on each step, and one that is gone or grabbed ends the run
 * through cancelSelfBuild.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// Snowmen that build themselves on an idle screen: a ball rolls to the deepest snow growing, a second rolls
// in from the other side and hops on, a third rolls in and hops on that. The run holds its balls itself while
// they are `held`; anything that takes them away stops it.

namespace kelvara {

namespace {

constexpr double stretch = 200; // pt of snow a snowman needs
constexpr int windowColumns = 50;
constexpr double leastAverage = 8; // pt of snow over the stretch
constexpr double newRadius = 6;

} // namespace

// Slides a 50-column window over each long enough span and keeps the one with the highest average
// height; none when no window averages at least 8.
std::optional<SelfBuildSpot> bestSelfBuildSpot(Pile& p)
{
    std::optional<SelfBuildSpot> best;
    double bestAverage = leastAverage;
    const auto& heights = p.heights();
    const int count = p.columnCount();
    for (const Span& span : p.spans) {
        if (span.maxX - span.minX < stretch)
            continue;
        const int c0 = static_cast<int>(std::floor((span.minX - p.originX) / Pile::columnWidth));
        // The 0.001 keeps a span that ends exactly on a column border from counting the column
        // beyond it.
        const int c1 = static_cast<int>(std::floor((span.maxX - 0.001 - p.originX) / Pile::columnWidth));
        if (c1 - c0 <= windowColumns - 2)
            continue;
        for (int first = std::max(c0, 0); first + windowColumns - 1 <= std::min(c1, count - 1); ++first) {
            double sum = 0;
            for (int i = first; i < first + windowColumns; ++i)
                sum += heights[static_cast<std::size_t>(i)];
            const double average = sum / windowColumns;
            if (average >= bestAverage) {
                bestAverage = average;
                best = SelfBuildSpot { p.originX + (first + 25.5) * Pile::columnWidth, span.minX, span.maxX,
                    &p };
            }
        }
    }
    return best;
}

// The ground wins whenever it has a spot at all, even if the dock's snow is deeper.
std::optional<SelfBuildSpot> selfBuildSpot(Simulation& sim)
{
    if (auto spot = bestSelfBuildSpot(*sim.ground))
        return spot;
    if (Pile* dock = pileEntry(dockWindowID, sim.piles); dock && dock->hasSpans())
        return bestSelfBuildSpot(*dock);
    return std::nullopt;
}

// The snow top a new ball of the run sits on: the highest around x, or the pile's edge without snow at x.
static double runSnowTop(const Pile& p, double x)
{
    const auto atX = p.surfaceY(x);
    if (!atX)
        return p.edgeY;
    double top = *atX;
    // y grows downwards, so the smallest value is the highest snow; the samples stay within the
    // new ball's radius of 6.
    for (const double o : { -4.2, -2.2, -0.2, 1.8, 3.8 }) {
        if (const auto y = p.surfaceY(x + o))
            top = std::min(top, *y);
    }
    return top;
}

// Appends a new ball of the run at x, held by the run; melts a surplus loose ball first.
static std::uint32_t newRunBall(Simulation& world, SelfBuildRun& run, const Pile& p, double x)
{
    meltSurplusSnowball(world, run.balls());
    Snowball ball;
    ball.id = world.toys.nextBallID++;
    ball.x = x;
    ball.y = runSnowTop(p, x) - newRadius;
    ball.radius = newRadius;
    ball.state = Snowball::State::held;
    ball.born = world.time;
    world.toys.balls.push_back(ball);
    // ballCount is still the index of the new ball here. run may be the caller's copy, so the
    // caller has to store it in the world afterwards.
    run.ballIDs[static_cast<std::size_t>(run.ballCount)] = ball.id;
    run.ballCount += 1;
    return ball.id;
}

// The newest ball rolls from start to target, growing from 6 to its planned radius.
static void rollNext(SelfBuildRun& run, double start, double target, double duration)
{
    // Must follow newRunBall, because ballCount - 1 has to be the ball about to roll.
    run.phase = SelfBuildRun::Phase::rolling;
    run.fromX = start;
    run.toX = target;
    run.t = 0;
    run.duration = duration;
    run.startRadius = newRadius;
    run.targetRadius = run.radii[static_cast<std::size_t>(run.ballCount - 1)];
}

// Would overwrite a run in progress without asking; snowPlay calls it only when there is none.
void maybeStartSelfBuild(Simulation& sim)
{
    if (!sim.foxState.selfBuildSnowmen || sim.toys.heldBallID || sim.toys.plough
        || sim.time - sim.foxState.lastPlayTime < sim.foxState.selfBuildIdleSeconds)
        return;
    if (sim.toys.snowmen.size() > 4
        || std::any_of(
            sim.toys.snowmen.begin(), sim.toys.snowmen.end(), [](const Snowman& s) { return s.selfBuilt; }))
        return;
    // Never beyond the balls the world keeps room for.
    if (sim.toys.balls.size() + 3 > Simulation::maxBalls)
        return;
    const auto spot = selfBuildSpot(sim);
    if (!spot || !(sim.effect->random(0, 1) < sim.foxState.selfBuildChance))
        return;

    const double r0 = sim.effect->random(20, 25);
    const double distance = sim.effect->random(120, 200);
    SelfBuildRun run;
    // The first ball comes from the side of the spot with more room. With the spot at 300 in a
    // span from 200 to 600 that is the right; r0 = 22 and distance = 150 then start it at 450.
    run.side = spot->x - spot->minX > spot->maxX - spot->x ? -1 : 1;
    const double farEnd = run.side < 0 ? spot->minX : spot->maxX;
    double startX = spot->x + run.side * std::max(std::min(std::fabs(farEnd - spot->x) - r0, distance), 30.0);
    startX = std::clamp(startX, spot->minX + r0 + 2, std::max(spot->minX + r0 + 2, spot->maxX - r0 - 2));

    run.surfaceID = spot->pile->windowID;
    run.stage = 0;
    run.phase = SelfBuildRun::Phase::rolling;
    run.spotX = spot->x;
    run.minX = spot->minX;
    run.maxX = spot->maxX;
    run.fromX = startX;
    run.toX = spot->x;
    run.t = 0;
    run.duration = 2.2;
    run.startRadius = newRadius;
    run.targetRadius = r0;
    run.radii = { r0, 0.74 * r0, 0.74 * 0.74 * r0 };
    newRunBall(sim, run, *spot->pile, startX);
    sim.foxState.selfBuild = run;
}

void cancelSelfBuild(Simulation& sim)
{
    if (!sim.foxState.selfBuild)
        return;
    // Balls still held by the run are let go as flying; those already set down stay as they are,
    // and one that is now heldBallID stays held.
    for (const std::uint32_t id : sim.foxState.selfBuild->balls()) {
        Snowball* ball = findBall(sim, id);
        if (ball && ball->state == Snowball::State::held && sim.toys.heldBallID != id)
            ball->state = Snowball::State::flying;
    }
    sim.foxState.selfBuild.reset();
}

void stepSelfBuild(Simulation& sim, double dt)
{
    SelfBuildRun run = *sim.foxState.selfBuild;
    Pile* p = sim.pile(run.surfaceID);
    bool broken = !p || !p->hasSpans() || !findBall(sim, run.movingID());
    for (int i = 0; i < run.ballCount && !broken; ++i) {
        const std::uint32_t id = run.ballIDs[static_cast<std::size_t>(i)];
        const Snowball* ball = findBall(sim, id);
        const bool earlier = i + 1 < run.ballCount;
        // Balls before the newest have been set down, so any state but rolling or resting means
        // that something took them out of the stack.
        broken = !ball || ball->state == Snowball::State::melting || sim.toys.heldBallID == id
            || (earlier && ball->state != Snowball::State::rolling
                && ball->state != Snowball::State::resting);
    }
    if (broken) {
        cancelSelfBuild(sim);
        return;
    }

    run.t += dt;
    // Capped at 1, so the last step lands exactly on the target however long dt is.
    const double l = std::min(run.t / run.duration, 1.0);
    Snowball* ball = findBall(sim, run.movingID());

    if (run.phase == SelfBuildRun::Phase::hopping) {
        ball->x = run.hopFrom.x + l * (run.hopTo.x - run.hopFrom.x);
        // The sine lifts the ball above the straight line, by 30 at halfway and by nothing at
        // either end.
        ball->y = run.hopFrom.y + l * (run.hopTo.y - run.hopFrom.y) - 30 * std::sin(std::numbers::pi * l);
        if (l < 1) {
            sim.foxState.selfBuild = run;
            return;
        }
        const std::uint32_t belowID = run.ballIDs[static_cast<std::size_t>(run.ballCount - 2)];
        ball->state = Snowball::State::resting;
        ball->onBallID = belowID;
        ball->offset = 0;
        ball->surfaceID.reset();
        if (run.stage == 2) {
            // The run ends before addSnowman is given the balls; the ids come from the local copy,
            // which outlives the reset.
            sim.foxState.selfBuild.reset();
            addSnowman(sim, run.ballIDs[0], run.ballIDs[1], run.ballIDs[2], true, true, run.spotX);
            return;
        }
        run.stage = 2;
        // The third ball stops on the first ball's side with a gap of 6 to the bottom ball. For r0
        // = 20 its centre is then about 37 from the spot.
        const double target = run.spotX + run.side * (run.radii[0] + run.radii[2] + 6);
        const double start = std::clamp(target + run.side * sim.effect->random(80, 120),
            run.minX + run.radii[2] + 2, std::max(run.minX + run.radii[2] + 2, run.maxX - run.radii[2] - 2));
        newRunBall(sim, run, *p, start);
        rollNext(run, start, target, 1.3);
        sim.foxState.selfBuild = run;
        return;
    }

    const double x = run.fromX + l * (run.toX - run.fromX);
    const double r = run.startRadius + l * (run.targetRadius - run.startRadius);
    // The ball gathers the snow it rolls over.
    auto& heights = p->heights();
    const int count = p->columnCount();
    const auto gatherFrom = p->column(std::max(x - 0.6 * r, p->originX));
    const auto gatherTo = p->column(std::min(x + 0.6 * r, p->maxX() - 0.001));
    if (gatherFrom && gatherTo) {
        for (int c = std::max(*gatherFrom, 0); c <= std::min(*gatherTo, count - 1); ++c) {
            double& h = heights[static_cast<std::size_t>(c)];
            h = std::max(h - 0.3, 0.0);
        }
    }
    // Read after the gathering, so that the ball rides on the lowered snow. Without a surface at x
    // the run is given up.
    auto top = p->surfaceY(x);
    if (!top) {
        cancelSelfBuild(sim);
        return;
    }
    for (double o = -0.7 * r; o <= 0.7 * r; o += 2) {
        if (const auto y = p->surfaceY(x + o))
            top = std::min(*top, *y);
    }
    const double previousX = ball->x;
    ball->x = x;
    ball->radius = r;
    ball->y = *top - r + SnowballRules::sinkDepth(r);
    // Rolling without slipping: distance over radius is the turn in radians.
    ball->spin += (x - previousX) / r;
    if (l < 1) {
        sim.foxState.selfBuild = run;
        return;
    }

    // The bottom ball does not hop. It is set down on the pile, its place kept as an offset from
    // the pile's origin, and the second ball starts on the opposite side.
    if (run.stage == 0) {
        ball->state = Snowball::State::resting;
        ball->surfaceID = run.surfaceID;
        ball->offset = ball->x - p->originX;
        const double bottomRadius = ball->radius;
        run.stage = 1;
        const double target = run.spotX - run.side * (bottomRadius + run.radii[1] + 6);
        const double start = std::clamp(target - run.side * sim.effect->random(90, 140),
            run.minX + run.radii[1] + 2, std::max(run.minX + run.radii[1] + 2, run.maxX - run.radii[1] - 2));
        newRunBall(sim, run, *p, start);
        rollNext(run, start, target, 1.6);
        sim.foxState.selfBuild = run;
        return;
    }

    const Snowball* below = findBall(sim, run.ballIDs[static_cast<std::size_t>(run.ballCount - 2)]);
    if (!below) {
        cancelSelfBuild(sim);
        return;
    }
    run.phase = SelfBuildRun::Phase::hopping;
    run.t = 0;
    run.duration = 0.5;
    run.hopFrom = { ball->x, ball->y };
    // The centres end up the sum of the radii apart, so the balls just touch: a ball of 14.8 on
    // one of 20 at y = 500 lands at 465.2.
    run.hopTo = { below->x, below->y - (below->radius + ball->radius) };
    sim.foxState.selfBuild = run;
}

} // namespace kelvara
