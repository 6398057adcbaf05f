/*
 * Moves the snowballs through one step and decides what becomes of them. stepSnowballs works on a
 * copy of a ball, sends it by state to flySnowball, meltIntoPile, followBallBelow or
 * settleSnowball, and then writes the copy back or erases the ball. A flying ball that lands
 * becomes rolling or resting, and one that loses its support flies again. offset has two meanings:
 * the distance from the pile's origin for a ball on snow, and from the centre of the ball below
 * for a stacked one. y grows downward, so the higher of two surfaces has the smaller y.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// Snowballs let go of: flight under gravity and drag, what they strike, landing, rolling, following the
// ball below and melting.

namespace kelvara {

namespace {

constexpr double pi = std::numbers::pi;

bool liesOnSnow(const Snowball& ball)
{
    return ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting;
}

// Squared distance from c to the segment from a to b; a segment of (almost) no length is its end b.
double segmentDistanceSquared(Vec2 a, Vec2 b, Vec2 c)
{
    const double sx = b.x - a.x;
    const double sy = b.y - a.y;
    const double lengthSquared = sx * sx + sy * sy;
    double px = b.x;
    double py = b.y;
    if (lengthSquared > 1e-9) {
        const double t = std::clamp(((c.x - a.x) * sx + (c.y - a.y) * sy) / lengthSquared, 0.0, 1.0);
        px = a.x + t * sx;
        py = a.y + t * sy;
    }
    return (c.x - px) * (c.x - px) + (c.y - py) * (c.y - py);
}

// Whether the path from previous to the ball's centre passes target closer than reach, heading at it.
bool pathStrikes(const Snowball& ball, Vec2 previous, const Snowball& target)
{
    const double reach = ball.radius + target.radius;
    if (!(segmentDistanceSquared(previous, { ball.x, ball.y }, { target.x, target.y }) < reach * reach))
        return false;
    // Measured from the path's start, so a target passed within the step still counts: start 0,
    // target 10 and end 30 give a positive product for a ball moving right.
    return ball.vx * (target.x - previous.x) + ball.vy * (target.y - previous.y) > 0;
}

bool inRect(const WindowRect& w, Vec2 p)
{
    return w.x <= p.x && p.x < w.x + w.width && w.y <= p.y && p.y < w.y + w.height;
}

} // namespace

void stepSnowballs(Simulation& sim, double dt)
{
    const double friction = std::exp(-SnowballRules::rollingFriction * dt);
    const double stackFactor = std::exp(-6 * dt);
    const double drag = std::exp(-SnowballRules::airDrag * dt);

    // Balls are appended with ever larger ids and keep their order, so walking by id visits each ball once
    // however many the operations called from here remove.
    std::uint32_t lastID = 0;
    for (;;) {
        const auto next = std::find_if(sim.toys.balls.begin(), sim.toys.balls.end(),
            [lastID](const Snowball& ball) { return ball.id > lastID; });
        if (next == sim.toys.balls.end())
            break;
        // The functions called below may erase or append balls and so move the storage; hence a
        // copy here and a fresh index lookup before it is stored. The copy replaces the whole
        // stored ball, so a change made to the stored entry of this id during the step is lost.
        Snowball b = *next;
        lastID = b.id;

        bool keep = true;
        if (sim.snowPlayMelts && b.state != Snowball::State::melting) {
            b.radius -= SnowballRules::meltRate * dt;
            if (b.radius < SnowballRules::meltedRadius) {
                releaseStacked(sim, b.id);
                keep = false;
            }
        }
        if (keep) {
            switch (b.state) {
            case Snowball::State::held:
                break;
            case Snowball::State::flying:
                keep = flySnowball(sim, b, dt, drag);
                break;
            case Snowball::State::melting:
                keep = meltIntoPile(sim, b, dt);
                break;
            case Snowball::State::rolling:
            case Snowball::State::resting:
                if (b.onBallID)
                    followBallBelow(sim, b, dt, stackFactor);
                else
                    settleSnowball(sim, b, dt, friction);
                break;
            }
        }
        const auto index = ballIndex(sim, b.id);
        if (!index)
            continue;
        if (keep)
            sim.toys.balls[*index] = b;
        else
            sim.toys.balls.erase(sim.toys.balls.begin() + static_cast<std::ptrdiff_t>(*index));
    }
}

// Returns false when the ball is used up and must be erased. Strikes are tested first, then
// landing on snow, then splashing on a window, so snow along a window's edge catches the ball
// before the window's face does.
bool flySnowball(Simulation& sim, Snowball& b, double dt, double drag)
{
    const Vec2 previous { b.x, b.y };
    const double r = b.radius;
    b.vy += SnowballRules::gravity * dt;
    b.vx *= drag;
    b.vy *= drag;
    b.x += dt * b.vx;
    b.y += dt * b.vy;
    b.spin += dt * b.vx / r;

    if (sim.bellState.bells) {
        if (ballHitsBells(sim, b, previous))
            return false;
        if (b.fromSlingshot)
            ballBrushesBells(sim, b);
    }

    if (b.thrown) {
        if (knockSnowmanProp(sim, b, previous))
            return false;
        if (const auto hit = snowmanHit(sim, b, previous)) {
            const double pace = std::sqrt(b.vx * b.vx + b.vy * b.vy);
            smashSnowman(sim, *hit, pace > 0 ? b.vx / pace : 0.0, pi * r * r);
            return false;
        }
        if (!sim.toys.snowmen.empty())
            startleSnowmen(sim, b.x, b.y);
        for (std::size_t j = 0; j < sim.toys.balls.size(); ++j) {
            const Snowball& o = sim.toys.balls[j];
            if (o.id == b.id || o.hidden || o.state == Snowball::State::held
                || o.state == Snowball::State::melting || isInSnowman(sim, o.id)
                || !pathStrikes(b, previous, o))
                continue;
            // A ball falling steeply onto another is left to landing.
            if (o.y > previous.y && b.vy > 0 && b.vy > std::fabs(b.vx))
                continue;
            knockSnowball(sim, j, b, previous);
            return false;
        }
    }

    if (sim.foxState.visitor && (b.thrown || b.vy > 450) && ballHitsFox(sim, b, previous)) {
        foxHitByBall(sim, b);
        return false;
    }
    if (b.thrown && !sim.snowPlayMelts && !sim.treeState.trees.empty() && sweepTrees(sim, b, previous))
        return false;

    BallLanding landing = BallLanding::none;
    if (b.vy > 0) {
        landing = landSnowball(sim, b, previous.y + r);
        if (landing == BallLanding::burst)
            return false;
    }
    if (landing == BallLanding::none && b.thrown) {
        if (const auto window = splatWindow(sim, b.x, b.y)) {
            splatSnowball(sim, b, *window);
            return false;
        }
    }

    if (b.state == Snowball::State::flying) {
        for (const Snowball& o : sim.toys.balls) {
            if (o.id == b.id || o.hidden || !liesOnSnow(o))
                continue;
            const double dx = b.x - o.x;
            const double dy = b.y - o.y;
            const double d2 = dx * dx + dy * dy;
            const double reach = b.radius + o.radius;
            // Nearly equal centres give no direction to push in, and a ball riding on this one
            // must not push its own carrier.
            if (!(d2 > 1e-6 && d2 < reach * reach) || isStackedOn(sim, o, b.id))
                continue;
            const double d = std::sqrt(d2);
            const double ex = dx / d;
            const double ey = dy / d;
            b.x = o.x + reach * ex;
            b.y = o.y + reach * ey;
            const double along = b.vx * ex + b.vy * ey;
            // Taking off 1.3 times the approach speed turns it round at 30 percent: approaching at
            // 100 becomes leaving at 30.
            if (along < 0) {
                b.vx -= 1.3 * along * ex;
                b.vy -= 1.3 * along * ey;
            }
        }
        if (const auto push = dockPushOut(sim, b, false)) {
            b.x += push->x;
            b.y += push->y;
            // A push against the motion turns the ball back at 15 percent of its speed and clears
            // thrown, so it no longer strikes snowmen, trees or windows.
            if (push->x * b.vx < 0) {
                b.vx = -0.15 * b.vx;
                b.thrown = false;
            }
            if (push->y < 0 && b.vy > 0)
                b.vy = -0.15 * b.vy;
        }
    }

    if (b.x < b.radius || b.x + b.radius > sim.width) {
        const bool left = b.x < sim.width / 2;
        sim.effect->burst(SnowballRules::flakeCount(b.radius), sim.layers, left ? 0.0 : sim.width, b.y,
            left ? 1.0 : -1.0, 0);
        return false;
    }
    return !(b.y - b.radius > sim.height + 40);
}

// Tests the step's midpoint and end against the trees, which halves the gap a fast ball could leap
// across.
bool sweepTrees(Simulation& sim, Snowball& b, Vec2 previous)
{
    // The tree found where the flight is first tested is remembered, so a ball let go in front of
    // a tree flies past it. passTreeChecked is cleared when a ball is picked up or thrown, which
    // renews the test.
    if (!b.passTreeChecked) {
        b.passTreeChecked = true;
        const auto pass = treeAt(sim, previous.x, previous.y);
        b.passTreeID = pass ? std::optional<std::uint32_t>(sim.treeState.trees[*pass].id) : std::nullopt;
    }
    const Vec2 samples[2]
        = { { previous.x + 0.5 * (b.x - previous.x), previous.y + 0.5 * (b.y - previous.y) }, { b.x, b.y } };
    for (const Vec2 s : samples) {
        if (s.y < sim.topInset)
            continue;
        for (std::size_t n = sim.treeState.trees.size(); n-- > 0;) {
            const ChristmasTree& tree = sim.treeState.trees[n];
            if (tree.state != ChristmasTree::State::standing || tree.hidden || !(tree.height > 0))
                continue;
            // The tree's own outline, as the press finds it and the drawing shows it.
            if (!tree.contains(s.x, s.y) || treeCovered(sim, tree, s, 0.6 * tree.shape().width))
                continue;
            // Finding the passed tree ends the search at this sample, so trees earlier in the list
            // do not catch the ball behind it.
            if (b.passTreeID == tree.id)
                break;
            splashTree(sim, n, b, s.x, s.y);
            return true;
        }
    }
    return false;
}

// Finds the highest snow the ball has reached, then looks for a lying ball that it meets above
// that snow. The result landed may still leave the ball flying, after a bounce or a slip off
// another ball. previousBottom is the ball's lower edge before the move.
BallLanding landSnowball(Simulation& sim, Snowball& b, double previousBottom)
{
    const double r = b.radius;
    Pile* best = nullptr;
    double bestTop = std::numeric_limits<double>::infinity();
    for (const auto& visible : sim.visiblePiles) {
        Pile& p = *visible;
        const auto s = p.surfaceY(b.x);
        if (!s)
            continue;
        double top = *s;
        // The snow is sampled every 2 pt over the middle 1.4 radii, so a narrow heap beside the
        // centre also carries the ball.
        for (double o = -0.7 * r; o <= 0.7 * r; o += 2) {
            const double l = b.x + o;
            if (!(p.originX <= l && l < p.originX + p.innerWidth) || !p.isInSpans(l))
                continue;
            if (const auto j = p.column(l))
                top = std::min(top, p.baseY(l) - p.heights()[static_cast<std::size_t>(*j)]);
        }
        if (!(top <= b.y + r))
            continue;
        // A surface counts if the ball's lower edge was above it before the move, give or take 1
        // pt, or if the centre is not yet below the base. A ball flying far down in front of a
        // window is thus not lifted to its edge.
        if (!(top + 1 >= previousBottom || b.y <= p.baseY(b.x)))
            continue;
        if (top < bestTop) {
            best = &p;
            bestTop = top;
        }
    }

    for (const Snowball& o : sim.toys.balls) {
        if (o.id == b.id || !liesOnSnow(o) || o.hidden)
            continue;
        const double dx = b.x - o.x;
        const double reach = r + o.radius;
        if (!(std::fabs(dx) < reach) || isStackedOn(sim, o, b.id))
            continue;
        // Height of the centre when the two balls touch: radii summing to 20 and centres 12 apart
        // sideways give a seat 16 above the lower centre.
        const double seat = o.y - std::sqrt(reach * reach - dx * dx);
        // The ball must have reached the seat, having been above it a sixtieth of a second ago or
        // still being above the lower ball's centre, and the snow must lie deeper than the ball's
        // lower edge at that seat.
        if (!(b.y >= seat && (b.y - b.vy / 60 <= seat + 1 || b.y < o.y) && bestTop > seat + r))
            continue;
        const Snowball* below = o.onBallID ? findBall(sim, *o.onBallID) : nullptr;
        // True if o already lies on two others, so a stack ends at three.
        const bool topOfTwo = below && below->onBallID && findBall(sim, *below->onBallID);
        if (std::fabs(dx) < 0.75 * o.radius && r <= o.radius + 1 && !isInSnowman(sim, o.id) && !topOfTwo) {
            b.y = seat;
            b.vx = 0;
            b.vy = 0;
            b.state = Snowball::State::resting;
            b.thrown = false;
            b.onBallID = o.id;
            b.offset = dx;
            b.surfaceID.reset();
            // With a ball under o, this one is the third, and the stack becomes a snowman whose
            // ids are passed from bottom to top.
            if (below)
                addSnowman(sim, below->id, o.id, b.id, false, true, b.x);
            return BallLanding::landed;
        }
        b.vx += dx > 0 ? 80 : -80;
        b.vy = -0.15 * b.vy;
        b.y = seat;
        return BallLanding::landed;
    }

    if (!best)
        return BallLanding::none;
    const double pace = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    // A burst ball leaves its whole disc as snow, about 314 square points for a radius of 10.
    // Balls of a snowman do not burst here.
    if (b.vy > SnowballRules::burstSpeed && !isInSnowman(sim, b.id)) {
        burstSnowChunks(sim, b, b.x, bestTop - 2, pace > 0 ? 0.8 * b.vx / pace : 0.0, -0.7);
        spreadSnow(sim, *best, pi * r * r, b.x, 1.8 * r);
        return BallLanding::burst;
    }
    b.y = bestTop - r + SnowballRules::sinkDepth(r);
    b.thrown = false;
    b.vx *= 0.4;
    if (b.vy > SnowballRules::bounceSpeed) {
        b.vy = -0.15 * b.vy;
        return BallLanding::landed;
    }
    b.vy = 0;
    b.state = Snowball::State::rolling;
    b.surfaceID = best->windowID;
    b.offset = b.x - best->originX;
    return BallLanding::landed;
}

// The snow handed to the pile equals the disc area lost in the step: shrinking from 10 to 9 gives
// 19π, about 60. Returns false once the radius is under 1.
bool meltIntoPile(Simulation& sim, Snowball& b, double dt)
{
    const double r = b.radius;
    const double shrunk = r - SnowballRules::meltIntoPileRate * dt;
    if (b.meltsIntoPile) {
        if (const auto surface = stackSurfaceID(sim, b)) {
            if (Pile* p = sim.pile(*surface)) {
                const double left = std::max(shrunk, 0.0);
                spreadSnow(sim, *p, pi * (r * r - left * left), b.x, std::max(r, 6.0));
            }
        }
    }
    if (shrunk < 1)
        return false;
    b.radius = shrunk;
    return true;
}

void followBallBelow(Simulation& sim, Snowball& b, double dt, double stackFactor)
{
    (void)dt;
    const Snowball* below = findBall(sim, *b.onBallID);
    if (!below) {
        b.onBallID.reset();
        b.state = Snowball::State::flying;
        return;
    }
    // Balls of a snowman stay stacked while the one below is held or flying, so the figure moves
    // in one piece; other balls come loose.
    if (!liesOnSnow(*below)) {
        const bool carried = below->state == Snowball::State::held || below->state == Snowball::State::flying;
        if (!(isInSnowman(sim, b.id) && carried)) {
            b.onBallID.reset();
            b.state = Snowball::State::flying;
            return;
        }
    }
    const double reach = b.radius + below->radius;
    // The ball slides toward the middle while staying in contact: radii summing to 25 and an
    // offset of 7 put it 24 above.
    b.offset *= stackFactor;
    b.x = below->x + b.offset;
    b.y = below->y - std::sqrt(std::max(reach * reach - b.offset * b.offset, 0.0));
    if (below->hidden) {
        b.hidden = true;
        return;
    }
    const auto surface = stackSurfaceID(sim, *below);
    b.hidden = surface && isBehindWindow(sim, b, *surface);
}

// Highest snow within halfWidth of x, so a ball rests on bumps rather than sinking into them; the
// fallback applies if there is no surface at x itself.
double supportHeight(const Pile& p, double x, double halfWidth, double fallback)
{
    const auto centre = p.surfaceY(x);
    if (!centre)
        return fallback;
    double top = *centre;
    for (double o = -halfWidth; o <= halfWidth; o += 2) {
        if (const auto s = p.surfaceY(x + o))
            top = std::min(top, *s);
    }
    return top;
}

// Keeps a ball on its pile. The position comes from originX plus offset, so the ball travels along
// when the window moves. While its place is covered or outside the spans it is hidden and left
// frozen, keeping its state and offset.
void settleSnowball(Simulation& sim, Snowball& b, double dt, double friction)
{
    if (!b.surfaceID) {
        b.state = Snowball::State::flying;
        return;
    }
    Pile* found = sim.pile(*b.surfaceID);
    if (!found) {
        b.state = Snowball::State::flying;
        b.surfaceID.reset();
        return;
    }
    Pile& p = *found;
    if (!p.hasSpans()) {
        b.hidden = true;
        return;
    }
    const bool onGround = &p == sim.ground.get();
    const double r = b.radius;
    const auto pushOffDock = [&] {
        Snowball probe = b;
        probe.x = p.originX + b.offset;
        if (const auto push = dockPushOut(sim, probe, true)) {
            b.offset += push->x;
            b.x = p.originX + b.offset;
            if (push->x * b.vx < 0)
                b.vx = -0.15 * b.vx;
        }
    };
    if (onGround)
        pushOffDock();

    const double X = p.originX + b.offset;
    Snowball at = b;
    at.x = X;
    if ((p.originX <= X && X < p.originX + p.innerWidth && !p.isInSpans(X))
        || isBehindWindow(sim, at, *b.surfaceID)) {
        b.hidden = true;
        return;
    }
    b.hidden = false;

    if (!p.surfaceY(X)) {
        b.x = X;
        b.state = Snowball::State::flying;
        b.surfaceID.reset();
        return;
    }
    const double centre = supportHeight(p, X, 0.7 * r, 0);
    const double leftSide = supportHeight(p, X - 0.7 * r, 0.35 * r, centre);
    const double rightSide = supportHeight(p, X + 0.7 * r, 0.35 * r, centre);
    const double sink = SnowballRules::sinkDepth(r);

    // A snowman's ball does not roll. The hop lifts the bottom ball, and those stacked above rise
    // with it through followBallBelow.
    for (const Snowman& snowman : sim.toys.snowmen) {
        if (!snowman.contains(b.id))
            continue;
        b.state = Snowball::State::resting;
        b.vx = 0;
        b.x = X;
        const Snowman* standing = nullptr;
        for (const Snowman& s : sim.toys.snowmen) {
            if (s.bottomID == b.id) {
                standing = &s;
                break;
            }
        }
        const double lift = standing ? standing->hopOffset() : 0.0;
        b.y = centre - r + sink - lift;
        return;
    }

    // Slope over 1.4 radii, positive when the snow falls to the right: sides at 500 and 507 with a
    // radius of 10 give 0.5.
    const double g = (rightSide - leftSide) / (1.4 * r);
    if (b.state == Snowball::State::resting) {
        // Starting takes a slope above 0.2, while a slow ball stops on one under 0.035 or when the
        // slope works against its motion; the gap prevents flickering between the two states.
        if (!(std::fabs(g) > 0.2)) {
            b.x = X;
            b.y = centre - r + sink;
            return;
        }
        b.state = Snowball::State::rolling;
    }
    const double a = 0.7 * SnowballRules::gravity * g / std::sqrt(g * g + 1);
    b.vx = friction * (b.vx + a * dt);
    b.offset += dt * b.vx;
    b.spin += dt * b.vx / r;
    collideRollingBalls(sim, b, p);
    if (onGround)
        pushOffDock();
    if (std::fabs(b.vx) < 4 && (std::fabs(g) < 0.035 || a * b.vx < 0)) {
        b.state = Snowball::State::resting;
        b.vx = 0;
    }
    b.x = p.originX + b.offset;
    // If it rolled past the edge it keeps the old height for now; the next step finds no snow
    // there and lets it fall.
    b.y = supportHeight(p, b.x, 0.7 * r, centre) - r + sink;
}

void collideRollingBalls(Simulation& sim, Snowball& b, Pile& p)
{
    for (Snowball& o : sim.toys.balls) {
        if (o.id == b.id || o.surfaceID != p.windowID || o.onBallID || o.hidden || !liesOnSnow(o))
            continue;
        const double reach = o.radius + b.radius;
        const double dy = o.y - b.y;
        if (reach <= std::fabs(dy))
            continue;
        const double contact = std::sqrt(reach * reach - dy * dy);
        const double s = o.offset - b.offset;
        if (contact <= std::fabs(s))
            continue;
        // The side on which o lies, +1 for right; at equal offsets the ball's own direction
        // decides, so there is a side to part to.
        const double m = s > 0 ? 1.0 : s < 0 ? -1.0 : (b.vx >= 0 ? 1.0 : -1.0);
        const double diff = b.vx - o.vx;
        if (m * diff <= 0) {
            b.offset = o.offset - contact * m;
            continue;
        }
        if (isInSnowman(sim, o.id)) {
            b.vx = -0.3 * b.vx;
            b.offset = o.offset - contact * m;
            continue;
        }
        // The cubed radius stands for mass. Momentum is kept and 30 percent of the closing speed
        // remains: equal balls at 100 and 0 leave at 35 and 65.
        const double mo = o.radius * o.radius * o.radius;
        const double mb = b.radius * b.radius * b.radius;
        const double momentum = mo * o.vx + mb * b.vx;
        b.vx = (momentum - mo * 0.3 * diff) / (mo + mb);
        o.vx = (momentum + mb * 0.3 * diff) / (mo + mb);
        o.offset = b.offset + contact * m;
        o.x = p.originX + o.offset;
        o.state = Snowball::State::rolling;
    }
}

std::optional<Snowman> snowmanHit(const Simulation& sim, const Snowball& b, Vec2 previous)
{
    for (const Snowman& snowman : sim.toys.snowmen) {
        for (const Snowball& o : sim.toys.balls) {
            if (o.id != b.id && snowman.contains(o.id) && !o.hidden && pathStrikes(b, previous, o))
                return snowman;
        }
    }
    return std::nullopt;
}

// The hitter is erased by flySnowball afterwards; here it sheds its snow onto the pile below and
// passes on part of its speed.
void knockSnowball(Simulation& sim, std::size_t index, const Snowball& hitter, Vec2 previous)
{
    if (index >= sim.toys.balls.size())
        return;
    Snowball& o = sim.toys.balls[index];
    const double ex0 = previous.x - o.x;
    const double ey0 = previous.y - o.y;
    const double len = std::max(std::sqrt(ex0 * ex0 + ey0 * ey0), 0.001);
    const double ex = ex0 / len;
    const double ey = ey0 / len;
    sim.effect->burst(SnowballRules::flakeCount(hitter.radius), sim.layers, o.x + o.radius * ex,
        o.y + o.radius * ey, ex, ey);
    // The surface has to be looked up before surfaceID and onBallID are cleared further down.
    if (const auto surface = stackSurfaceID(sim, o)) {
        if (Pile* p = sim.pile(*surface))
            spreadSnow(sim, *p, pi * hitter.radius * hitter.radius, o.x, std::max(o.radius, 8.0));
    }
    const double h3 = hitter.radius * hitter.radius * hitter.radius;
    // Equal radii give 0.5, so the struck ball takes 60 percent of the sideways speed; a hitter
    // half as wide gives 1/9, about 13 percent. Below 60 pt/s in total the struck ball stays where
    // it is.
    const double w = h3 / (o.radius * o.radius * o.radius + h3);
    const double kx = 1.2 * hitter.vx * w;
    const double ky = std::min(1.2 * hitter.vy * w, 0.0);
    if (kx * kx + ky * ky < 3600)
        return;
    const bool wasFlying = o.state == Snowball::State::flying;
    o.state = Snowball::State::flying;
    o.surfaceID.reset();
    o.onBallID.reset();
    o.thrown = false;
    o.vx = kx + (wasFlying ? o.vx : 0.0);
    o.vy = ky + (wasFlying ? std::min(o.vy, 0.0) : 0.0) - 120 * std::min(2 * w, 1.0);
    releaseStacked(sim, o.id);
}

// A stacked ball has no surface of its own, so the walk goes down to the lowest one. The cap of
// four links ends it even if balls pointed at one another in a ring.
std::optional<std::uint32_t> stackSurfaceID(const Simulation& sim, const Snowball& ball)
{
    const Snowball* current = &ball;
    for (int link = 0; link < 4 && current->onBallID; ++link) {
        const Snowball* below = findBall(sim, *current->onBallID);
        if (!below)
            break;
        current = below;
    }
    return current->surfaceID;
}

bool isStackedOn(const Simulation& sim, const Snowball& ball, std::uint32_t id)
{
    const Snowball* current = &ball;
    for (int link = 0; link < 4; ++link) {
        if (!current->onBallID)
            return false;
        if (*current->onBallID == id)
            return true;
        current = findBall(sim, *current->onBallID);
        if (!current)
            return false;
    }
    return false;
}

// Tests the centre alone, against the windows listed before the ball's own. On the Dock the answer
// is false.
bool isBehindWindow(const Simulation& sim, const Snowball& ball, std::uint32_t surfaceID)
{
    if (surfaceID == dockWindowID)
        return false;
    for (const WindowRect& w : sim.lastWindows) {
        if (w.id == surfaceID)
            break;
        if (inRect(w, { ball.x, ball.y }))
            return true;
    }
    return false;
}

} // namespace kelvara
