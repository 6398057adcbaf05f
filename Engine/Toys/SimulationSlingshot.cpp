/*
 * Keeps one slingshot and takes it through being placed, loaded, pulled, fired, carried and put
 * away. placeSlingshot stands it on snow; grabSlingshotPouch or loadSlingshot puts a held ball in
 * the pouch; pullSlingshot stores the pull and redraws the arc; releaseSlingshot turns that pull
 * into the ball's speed. The slingshot stores only the ball's id, and the ball itself stays in
 * sim.toys.balls, so it is looked up again when needed. An empty surfaceID marks a slingshot
 * without a footing, which cannot be pulled.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Core/NumericGuards.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// The slingshot in the user's hands: bringing it out and putting it away, what lies under the pointer,
// loading the pouch, carrying and dropping it, pulling with the predicted arc, and firing.

namespace kelvara {

namespace {

constexpr double pouchReach = 24; // the pouch can be grabbed and loaded this far from its centre
constexpr double stemReach = 16;
constexpr double armReach = 12;
constexpr double carryTopMargin = 40; // below the menu-bar band while carried
constexpr double dropReach = 40; // a dropped foot finds snow at most this far above it
constexpr double pouchBallRadius = 15;
constexpr double pouchScoop = 112.5 * std::numbers::pi; // half the snow of a radius-15 ball
constexpr std::size_t arcPoints = 72;
constexpr double arcSpacing = 28; // points of path between arc marks
constexpr double dockSideGap = 70; // the slingshot's default place, left of the Dock

double length(Vec2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The distance from p to the segment from a to b.
double segmentDistance(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 ab { b.x - a.x, b.y - a.y };
    // t is clamped so that points beyond an end measure to that end, and the small floor avoids
    // dividing by zero when a and b coincide.
    const double t = std::clamp(
        ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / std::max(ab.x * ab.x + ab.y * ab.y, 1e-9), 0.0, 1.0);
    return length({ p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y) });
}

Vec2 fromFoot(const Slingshot& sling, Vec2 offset)
{
    return { sling.x + offset.x, sling.y + offset.y };
}

// The loaded ball falls out of the pouch.
void dropFromPouch(Simulation& world, Slingshot& sling)
{
    if (!sling.loadedBallID)
        return;
    if (Snowball* ball = findBall(world, *sling.loadedBallID)) {
        ball->state = Snowball::State::flying;
        ball->vx = 0;
        ball->vy = 0;
        ball->hidden = false;
    }
    sling.loadedBallID.reset();
}

} // namespace

std::optional<double> slingshotSnowTop(const Pile& pile, double x)
{
    // The centre itself must be on snow; a missing sample to either side is merely ignored.
    // Smaller y is higher, hence the min.
    auto top = pile.surfaceY(x);
    if (!top)
        return std::nullopt;
    // Samples across the stem's footing: it stands on the highest snow there.
    static constexpr std::array<double, 9> samples { -8.4, -6.4, -4.4, -2.4, -0.4, 1.6, 3.6, 5.6, 7.6 };
    for (const double m : samples) {
        if (const auto y = pile.surfaceY(x + m))
            top = std::min(*top, *y);
    }
    return top;
}

double slingshotFootY(const Simulation& sim, const Pile& pile, double top)
{
    const double edge = &pile == sim.ground.get() ? sim.height : pile.edgeY;
    // The foot sinks into the snow but never below the pile's edge, which for the ground is the
    // screen's bottom.
    return std::min(edge, top + Slingshot::sinkIntoSnow);
}

// Needs sling.x already set, because the offset is measured from it. Setting surfaceID here is
// what lets the slingshot be pulled again after it was carried.
void standSlingshot(Simulation& sim, Slingshot& sling, const Pile& pile, double top)
{
    sling.surfaceID = pile.windowID;
    sling.offset = sling.x - pile.originX;
    sling.y = slingshotFootY(sim, pile, top);
}

bool placeSlingshot(Simulation& sim, std::optional<double> atX)
{
    if (!sim.toys.slingshotAllowed)
        return false;
    double x = 0.2 * sim.width;
    // A given position that is not finite falls back to a fifth of the width, not to the place
    // beside the Dock.
    if (atX && std::isfinite(*atX))
        x = *atX;
    else if (!atX && sim.dockBox)
        x = sim.dockBox->x - dockSideGap;
    const double lo = Slingshot::sideMargin;
    const double hi = sim.width - Slingshot::sideMargin;
    // std::clamp needs lo <= hi, so a screen narrower than both margins uses its middle.
    x = hi < lo ? sim.width / 2 : std::clamp(x, lo, hi);

    const Pile* kept = nullptr;
    double keptTop = 0;
    for (const auto& visible : sim.visiblePiles) {
        if (visible->windowID != dockWindowID && visible != sim.ground)
            continue;
        const auto top = slingshotSnowTop(*visible, x);
        // Of the Dock and the ground, the one with the higher snow at x wins: tops at 760 and 790
        // give 760.
        if (top && (!kept || *top < keptTop)) {
            kept = visible.get();
            keptTop = *top;
        }
    }

    // A ball left in the pouch of the slingshot being replaced drops rather than hanging in the air.
    if (sim.toys.slingshot)
        dropFromPouch(sim, *sim.toys.slingshot);

    Slingshot sling;
    sling.x = x;
    if (kept) {
        standSlingshot(sim, sling, *kept, keptTop);
    } else {
        // With no snow at x it stands at the screen's bottom, still tied to the ground so that it
        // has a footing.
        sling.surfaceID = groundWindowID;
        sling.offset = x - sim.ground->originX;
        sling.y = sim.height;
    }
    sim.toys.slingshot = sling;
    sim.toys.slingshotArc.clear();
    sim.effect->burst(14, sim.layers, sling.x, sling.y - 4, 0, -1);
    return true;
}

void removeSlingshot(Simulation& sim)
{
    if (!sim.toys.slingshot || sim.toys.slingshot->phase == Slingshot::Phase::sinking)
        return;
    Slingshot& sling = *sim.toys.slingshot;
    dropFromPouch(sim, sling);
    sling.pull.reset();
    // It stays in sim.toys.slingshot; the phase alone makes pulling, loading and grabbing refuse
    // it from here on.
    sling.phase = Slingshot::Phase::sinking;
    sling.phaseTime = 0;
    sling.carried = false;
    sim.toys.slingshotArc.clear();
    if (!sling.hidden)
        sim.effect->burst(8, sim.layers, sling.x, sling.y - 4, 0, -1);
}

std::optional<SlingshotPart> slingshotPart(const Simulation& sim, double px, double py)
{
    if (!sim.toys.slingshotAllowed || !sim.toys.slingshot)
        return std::nullopt;
    const Slingshot& sling = *sim.toys.slingshot;
    if (sling.phase != Slingshot::Phase::standing || sling.hidden || (!sling.surfaceID && !sling.carried)
        || py < sim.topInset)
        return std::nullopt;
    const Vec2 p { px, py };

    double reach = pouchReach;
    // A loaded ball widens the grab area: radius 15 makes the reach 24 + 9 = 33.
    if (sling.loadedBallID) {
        if (const Snowball* ball = findBall(sim, *sling.loadedBallID))
            reach += 0.6 * ball->radius;
    }
    const Vec2 pouch = sling.pouchPosition(sim.reduceMotion);
    // Tested before the frame, so the pouch wins where the two areas overlap.
    if (length({ px - pouch.x, py - pouch.y }) <= reach)
        return SlingshotPart::pouch;
    if (py > sling.y)
        return std::nullopt;

    const Vec2 foot { sling.x, sling.y };
    const Vec2 fork = fromFoot(sling, Slingshot::fork);
    if (segmentDistance(p, foot, fork) <= stemReach
        || segmentDistance(p, fork, fromFoot(sling, Slingshot::leftArm)) <= armReach
        || segmentDistance(p, fork, fromFoot(sling, Slingshot::rightArm)) <= armReach)
        return SlingshotPart::frame;
    return std::nullopt;
}

bool grabSlingshotPouch(Simulation& sim)
{
    if (!sim.toys.slingshot)
        return false;
    Slingshot& sling = *sim.toys.slingshot;
    if (sling.phase != Slingshot::Phase::standing || !sling.surfaceID || sling.carried || sling.loadedBallID)
        return false;
    Pile* under = sim.pile(*sling.surfaceID);
    if (!under)
        return false;
    meltSurplusSnowball(sim, {});
    // The list never grows past its storage: a full list loads nothing and takes no snow.
    if (sim.toys.balls.size() >= Simulation::maxBalls)
        return false;

    auto& heights = under->heights();
    double taken = 0;
    const auto scoop = [&](double x) {
        if (!under->isInSpans(x))
            return;
        const auto c = under->column(x);
        if (!c)
            return;
        double& h = heights[static_cast<std::size_t>(*c)];
        // The remaining amount is an area; divided by the column step of 4 it becomes a depth, so
        // the total cannot pass pouchScoop, about 353.
        const double take = std::min({ h, SnowballRules::scoopDepth, (pouchScoop - taken) / 4 });
        if (take > 0) {
            h -= take;
            taken += 4 * take;
        }
    };
    // Works outwards from the stem in pairs, 15 positions at most, and stops early once enough is
    // taken. The ball below has its full radius whatever amount was found.
    for (int d = 0; d <= 28 && taken < pouchScoop; d += 4) {
        if (d == 0) {
            scoop(sling.x);
            continue;
        }
        scoop(sling.x - d);
        scoop(sling.x + d);
    }

    const Vec2 pouch = sling.pouchPosition(sim.reduceMotion);
    Snowball ball;
    ball.id = sim.toys.nextBallID++;
    ball.x = pouch.x;
    ball.y = pouch.y;
    ball.radius = pouchBallRadius;
    ball.state = Snowball::State::held;
    ball.born = sim.time;
    sim.toys.balls.push_back(ball);
    sling.loadedBallID = ball.id;
    sim.foxState.lastPlayTime = sim.time;
    return true;
}

bool loadSlingshot(Simulation& sim, std::size_t ballIndex)
{
    if (!sim.toys.slingshot || ballIndex >= sim.toys.balls.size() || sim.toys.heldSnowmanID)
        return false;
    Slingshot& sling = *sim.toys.slingshot;
    Snowball& ball = sim.toys.balls[ballIndex];
    if (sling.phase != Slingshot::Phase::standing || sling.hidden || sling.loadedBallID
        || isInSnowman(sim, ball.id))
        return false;
    const Vec2 pouch = sling.pouchPosition(sim.reduceMotion);
    // For a ball of radius 15 the centres may be up to 39 apart. The negated form also refuses a
    // distance that is not a number.
    if (!(length({ ball.x - pouch.x, ball.y - pouch.y }) <= ball.radius + pouchReach))
        return false;
    ball.state = Snowball::State::held;
    ball.x = pouch.x;
    ball.y = pouch.y;
    ball.surfaceID.reset();
    ball.onBallID.reset();
    sling.loadedBallID = ball.id;
    return true;
}

void grabSlingshot(Simulation& sim, double px, double py)
{
    if (!sim.toys.slingshot || sim.toys.slingshot->phase != Slingshot::Phase::standing)
        return;
    Slingshot& sling = *sim.toys.slingshot;
    sling.carried = true;
    // Without a surface, pullSlingshot and grabSlingshotPouch refuse until the slingshot stands
    // again; a ball already loaded stays in the pouch.
    sling.surfaceID.reset();
    // Keeps the gap between pointer and foot, so the slingshot does not jump to the pointer.
    sling.grab = { sling.x - px, sling.y - py };
    sling.vy = 0;
    sling.pull.reset();
    sim.toys.slingshotArc.clear();
}

void carrySlingshot(Simulation& sim, double px, double py)
{
    if (!sim.toys.slingshot || !sim.toys.slingshot->carried)
        return;
    Slingshot& sling = *sim.toys.slingshot;
    const double lo = Slingshot::sideMargin;
    const double hi = sim.width - Slingshot::sideMargin;
    const double x = px + sling.grab.x;
    sling.x = hi < lo ? sim.width / 2 : clampFinite(x, lo, hi);
    sling.y = clampFinite(py + sling.grab.y, std::min(sim.topInset + carryTopMargin, sim.height), sim.height);
}

void dropSlingshot(Simulation& sim)
{
    if (!sim.toys.slingshot || !sim.toys.slingshot->carried)
        return;
    Slingshot& sling = *sim.toys.slingshot;
    const Pile* kept = nullptr;
    double keptTop = 0;
    for (const auto& visible : sim.visiblePiles) {
        const auto top = slingshotSnowTop(*visible, sling.x);
        if (!top)
            continue;
        const double below = sling.y - *top;
        // The foot must be inside the snow, at most 40 deep, and the top closest above it wins:
        // for a foot at 800, tops at 770 and 790 give 790. placeSlingshot chooses the highest
        // instead.
        if (below > 0 && below <= dropReach && (!kept || *top > keptTop)) {
            kept = visible.get();
            keptTop = *top;
        }
    }
    if (kept) {
        standSlingshot(sim, sling, *kept, keptTop);
        sim.effect->burst(10, sim.layers, sling.x, sling.y - 4, 0, -1);
    }
    // With no snow in reach surfaceID stays empty, so the slingshot is let go in the air without a
    // footing and with zero speed.
    sling.carried = false;
    sling.vy = 0;
}

bool pullSlingshot(Simulation& sim, double px, double py)
{
    if (!sim.toys.slingshot)
        return false;
    Slingshot& sling = *sim.toys.slingshot;
    if (sling.phase != Slingshot::Phase::standing || !sling.surfaceID || !sling.loadedBallID || sling.hidden)
        return false;
    const Vec2 rest = sling.restPoint(sim.reduceMotion);
    Vec2 pull { px - rest.x, py - rest.y };
    const double pulled = length(pull);
    // A bad pointer position leaves the previous pull and arc as they were.
    if (!std::isfinite(pulled))
        return false;
    // Both parts shrink by the same factor, so the direction holds: a pull of twice the limit is
    // halved.
    if (pulled > Slingshot::maxPull) {
        pull.x *= Slingshot::maxPull / pulled;
        pull.y *= Slingshot::maxPull / pulled;
    }
    sling.pull = pull;
    predictSlingshotArc(sim);
    return true;
}

void predictSlingshotArc(Simulation& sim)
{
    sim.toys.slingshotArc.clear();
    if (!sim.toys.slingshot || !sim.toys.slingshot->pull)
        return;
    const Slingshot& sling = *sim.toys.slingshot;
    const Vec2 pull = *sling.pull;
    const double pulled = length(pull);
    const double shot = Slingshot::shotSpeed(pulled);
    if (pulled < Slingshot::leastPull || !(shot > 0))
        return;

    Vec2 position = sling.pouchPosition(sim.reduceMotion);
    Vec2 velocity { -pull.x / pulled * shot, -pull.y / pulled * shot };
    // Sixty of these factors multiply to one second of drag, exp(-airDrag).
    const double drag = std::exp(-SnowballRules::airDrag / 60);
    double travelled = 0;
    // At most 72 steps of 1/60 s, so the arc shows up to 1.2 s of flight. It ends at the sides or
    // the bottom, but not at the top, since a shot may come down again.
    for (std::size_t i = 0; i < arcPoints; ++i) {
        velocity.y += SnowballRules::gravity / 60;
        velocity.x *= drag;
        velocity.y *= drag;
        position.x += velocity.x / 60;
        position.y += velocity.y / 60;
        if (position.x < 0 || position.x > sim.width || position.y > sim.height)
            break;
        travelled += length(velocity) / 60;
        // Marks fall on whole steps: at 20 points a step every second step gets one, 40 apart.
        if (travelled >= arcSpacing) {
            if (sim.toys.slingshotArc.size() < arcPoints)
                sim.toys.slingshotArc.push_back(position);
            travelled = 0;
        }
    }
}

bool releaseSlingshot(Simulation& sim)
{
    if (!sim.toys.slingshot || !sim.toys.slingshot->pull)
        return false;
    Slingshot& sling = *sim.toys.slingshot;
    const Vec2 pull = *sling.pull;
    const double pulled = length(pull);
    Snowball* ball = sling.loadedBallID ? findBall(sim, *sling.loadedBallID) : nullptr;
    // Too weak a pull leaves the ball in the pouch, because only the pull and the arc are cleared.
    if (pulled < Slingshot::leastPull || !ball) {
        cancelSlingshotPull(sim);
        return false;
    }

    const double shot = Slingshot::shotSpeed(pulled);
    const Vec2 u { -pull.x / pulled, -pull.y / pulled };
    // Read before the pull is cleared, so the ball starts where the predicted arc began.
    const Vec2 from = sling.pouchPosition(sim.reduceMotion);
    ball->x = from.x;
    ball->y = from.y;
    ball->vx = shot * u.x;
    ball->vy = shot * u.y;
    ball->state = Snowball::State::flying;
    ball->thrown = true;
    ball->fromSlingshot = true;
    ball->passTreeChecked = false;

    ++sim.toys.slingshotShots;
    if (sim.bellState.bells)
        ++sim.bellState.shotsSinceBellsCame;

    sling.loadedBallID.reset();
    sling.pull.reset();
    sling.wobbleDirection = { pull.x / pulled, pull.y / pulled };
    // A pull of 100 wobbles by 12; from about 117 the cap of 14 holds.
    sling.wobbleAmount = std::min(0.12 * pulled, 14.0);
    sling.wobbleTime = 0;
    sim.toys.slingshotArc.clear();
    sim.effect->burst(8, sim.layers, from.x, from.y, u.x, u.y);
    sim.foxState.lastPlayTime = sim.time;
    return true;
}

void cancelSlingshotPull(Simulation& sim)
{
    if (!sim.toys.slingshot || !sim.toys.slingshot->pull)
        return;
    sim.toys.slingshot->pull.reset();
    sim.toys.slingshotArc.clear();
}

} // namespace kelvara
