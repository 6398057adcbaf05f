/*
 * Plans where up to three new snowmen will stand, builds them whole just beyond a screen edge and
 * walks them in. summonSnowmen tries both edges with planArrivalSpots, which changes nothing in
 * the world, and then adds the balls, a snowman and a SnowmanArrival for each spot. stepArrivals
 * moves the bottom ball until it reaches its spot. That ball stays held during the walk; any other
 * state drops the arrival.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

// Summoned snowmen: up to three finished snowmen walk in from one edge along the ground snow, hopping,
// to free spots. Each is a real snowman from the start; its held bottom ball is moved by the walk.

namespace kelvara {

namespace {

constexpr double walkSpeed = 150; // pt/s
constexpr double hopRate = 2.6; // hops per second
constexpr double hopLift = 14;
constexpr double setOutGap = 0.45; // seconds between two snowmen setting out
constexpr int mostStanding = 5;

} // namespace

// Returns how many snowmen set out; 0 when there is no room or an earlier group is still walking.
int summonSnowmen(Simulation& sim)
{
    const int standing = static_cast<int>(sim.toys.snowmen.size());
    if (!sim.bottomDrift || !sim.ground->hasSpans() || !sim.toys.arrivals.empty() || standing >= mostStanding)
        return 0;
    const int k = std::min(3, mostStanding - standing);
    std::array<double, 3> radii {};
    for (int i = 0; i < k; ++i)
        radii[static_cast<std::size_t>(i)] = sim.effect->random(16, 22);
    const std::span<const double> drawn(radii.data(), static_cast<std::size_t>(k));

    const std::vector<double> fromLeft = planArrivalSpots(sim, true, k, drawn);
    const std::vector<double> fromRight = planArrivalSpots(sim, false, k, drawn);
    if (fromLeft.empty() && fromRight.empty())
        return 0;
    bool left = !fromLeft.empty();
    if (!fromLeft.empty() && !fromRight.empty()) {
        if (fromRight.size() != fromLeft.size()) {
            // More spots win; with equal counts the shorter total walk wins, and a tie goes to the
            // left. At a width of 1000, spots at 100 and 200 cost 300 from the left, while 900 and
            // 700 cost 400 from the right.
            left = fromLeft.size() > fromRight.size();
        } else {
            const double walkLeft = std::accumulate(fromLeft.begin(), fromLeft.end(), 0.0);
            const double walkRight = std::accumulate(fromRight.begin(), fromRight.end(), 0.0,
                [&sim](double sum, double x) { return sum + (sim.width - x); });
            left = !(walkRight < walkLeft);
        }
    }
    std::vector<double> spots = left ? fromLeft : fromRight;
    const double direction = left ? 1 : -1;
    // The farthest spot first, so that nobody has to pass anybody.
    if (left)
        std::sort(spots.begin(), spots.end(), std::greater<>());
    else
        std::sort(spots.begin(), spots.end());

    for (std::size_t i = 0; i < spots.size(); ++i) {
        const double r = radii[i];
        const double startX = left ? -12 - r : sim.width + r + 12;
        Snowball bottom;
        bottom.x = startX;
        bottom.y = sim.height - r + SnowballRules::sinkDepth(r);
        bottom.radius = r;
        bottom.state = Snowball::State::held;
        const std::uint32_t n = addSnowmanBalls(sim, bottom, 0.72 * r, 0.5 * r);

        const std::uint32_t id = addSnowman(sim, n, n + 1, n + 2, false, false, spots[i]);
        if (Snowman* snowman = findSnowman(sim, id))
            snowman->facing = direction;
        SnowmanArrival arrival;
        arrival.snowmanID = id;
        arrival.bottomID = n;
        arrival.x = startX;
        arrival.toX = spots[i];
        arrival.direction = direction;
        // The delays are 0, 0.45 and 0.9 seconds, with the farthest walker first.
        arrival.delay = setOutGap * static_cast<double>(i);
        sim.toys.arrivals.push_back(arrival);
    }
    // Counts as play, so maybeStartSelfBuild waits its full idle time again.
    sim.foxState.lastPlayTime = sim.time;
    return static_cast<int>(spots.size());
}

// Searches inwards from 30 inside the edge and takes the first free places, nearest first; may
// return fewer than asked for, or none.
std::vector<double> planArrivalSpots(
    const Simulation& sim, bool fromLeft, int count, std::span<const double> radii)
{
    std::vector<double> spots;
    const double d = fromLeft ? 1 : -1;
    double x = fromLeft ? 30 : sim.width - 30;
    const auto k = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(radii.size())));
    if (k == 0 || !(x > 0))
        return spots;
    spots.reserve(k);
    // Stops at the screen's end or at a gap in the bottom snow, which a walk cannot cross.
    while (x < sim.width && sim.ground->isInSpans(x)) {
        const double r = radii[spots.size()];
        // The spots chosen so far have no balls or arrivals yet, so groundSpotFree cannot see them
        // and they are compared here.
        const bool apart = std::all_of(
            spots.begin(), spots.end(), [x, r](double p) { return std::fabs(p - x) > 2 * r + 40; });
        if (apart && groundSpotFree(sim, x, r)) {
            spots.push_back(x);
            if (spots.size() == k)
                return spots;
            // Jumps just past the distance required above: for r = 20 the next try is 86 away,
            // where a second ball of 20 needs more than 80.
            x += (2 * r + 46) * d;
        } else {
            x += 6 * d;
        }
        if (x <= 0)
            break;
    }
    return spots;
}

// The three ids are consecutive, so the caller derives the middle and top ones from the returned
// bottom id.
std::uint32_t addSnowmanBalls(Simulation& sim, Snowball bottom, double middleRadius, double topRadius)
{
    const std::uint32_t n = sim.toys.nextBallID;
    sim.toys.nextBallID += 3;
    bottom.id = n;
    bottom.born = sim.time;
    sim.toys.balls.push_back(bottom);
    Snowball ball;
    ball.born = sim.time;
    ball.state = Snowball::State::resting;
    ball.x = bottom.x;
    ball.id = n + 1;
    ball.y = bottom.y - bottom.radius - middleRadius;
    ball.radius = middleRadius;
    ball.onBallID = n;
    sim.toys.balls.push_back(ball);
    ball.id = n + 2;
    // ball.y still holds the middle ball's centre here. With a bottom of 20 at y = 700 and radii
    // of 14.4 and 10, the centres above it are at 665.6 and 641.2.
    ball.y = ball.y - middleRadius - topRadius;
    ball.radius = topRadius;
    ball.onBallID = n + 1;
    sim.toys.balls.push_back(ball);
    return n;
}

bool groundSpotFree(const Simulation& sim, double x, double r)
{
    if (!(x - r > 8) || !(x + r < sim.width - 8))
        return false;
    for (const double p : { x - r, x - r / 2, x, x + r / 2, x + r }) {
        if (!sim.ground->isInSpans(p))
            return false;
    }
    for (const Snowball& ball : sim.toys.balls) {
        // Balls 140 or more above the screen's bottom do not block a place on the ground.
        if (ball.state != Snowball::State::melting && std::fabs(ball.x - x) < ball.radius + r + 24
            && ball.y > sim.height - 140)
            return false;
    }
    for (const SnowmanArrival& arrival : sim.toys.arrivals) {
        if (std::fabs(arrival.toX - x) < 2 * r + 30)
            return false;
    }
    return !(sim.foxState.visitor && std::fabs(sim.foxState.visitor->x - x) < r + 40);
}

void stepArrivals(Simulation& sim, double dt)
{
    std::size_t i = 0;
    while (i < sim.toys.arrivals.size()) {
        SnowmanArrival& arrival = sim.toys.arrivals[i];
        Snowball* ball = findBall(sim, arrival.bottomID);
        Snowman* snowman = findSnowman(sim, arrival.snowmanID);
        // The walk ends and leaves the balls as they are when the snowman is grabbed or gone, or
        // its bottom ball is no longer held. Erasing moves the next arrival to i, so i is not
        // advanced.
        if (sim.toys.heldSnowmanID == arrival.snowmanID || !snowman || !ball
            || ball->state != Snowball::State::held) {
            sim.toys.arrivals.erase(sim.toys.arrivals.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (arrival.delay > 0) {
            arrival.delay -= dt;
            ++i;
            continue;
        }
        const double newX = arrival.x + arrival.direction * walkSpeed * dt;
        // Measured along the walk: positive while the spot lies ahead, so one test serves both
        // directions and an overshoot snaps to the spot.
        const double remaining = (arrival.toX - newX) * arrival.direction;
        const double x = remaining <= 0 ? arrival.toX : newX;

        // The ball sits on the highest snow under its middle.
        const double r = ball->radius;
        const double sx = std::min(std::max(x, 0.0), sim.width - 1);
        double g = sim.height;
        if (const auto surface = sim.ground->surfaceY(sx)) {
            g = *surface;
            const double h = 0.7 * r;
            for (double w = -h; w <= h; w += 2) {
                if (const auto s = sim.ground->surfaceY(sx + w))
                    g = std::min(g, *s);
            }
        }
        arrival.t += dt;
        // Each half wave of the sine is one hop of up to 14, lasting 1 / 2.6 or about 0.38
        // seconds; the arriving step has no lift.
        const double bob
            = remaining > 0 ? std::fabs(std::sin(arrival.t * std::numbers::pi * hopRate)) * hopLift : 0.0;
        ball->x = x;
        ball->y = g - r + SnowballRules::sinkDepth(r) - bob;
        ball->hidden = false;
        if (remaining > 0) {
            arrival.x = newX;
            ++i;
            continue;
        }
        ball->state = Snowball::State::resting;
        ball->surfaceID = groundWindowID;
        ball->offset = arrival.toX - sim.ground->originX;
        snowman->facing = ball->x < sim.width / 2 ? 1 : -1;
        snowman->lastTouched = sim.time;
        // Comes last, because arrival and its toX refer to the element being erased.
        sim.toys.arrivals.erase(sim.toys.arrivals.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace kelvara
