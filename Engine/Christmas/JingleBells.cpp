/*
 * Runs the three hanging bells from their arrival to a win. Each step first decides whether the
 * set is wanted, then moves it through dropping, hanging and rising, swings every bell as a
 * pendulum and lets neighbours clink. The hit tests for pointer and ball rebuild bell positions
 * from the same anchor, angle and extension, so they agree with the latest step. A ball hit adds
 * spin and may start a victory; a running victory makes the set unwanted, which sends it back up.
 * Everything is shared through the world's bell state.
 */
#include "Engine/Christmas/JingleBells.hpp"

#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double dropSeconds = 0.9;
constexpr double riseSpeed = 2; // of the extension per second
constexpr double gravityTerm = 1400;
constexpr double damping = 0.6;
constexpr double maxSpin = 14;
constexpr double maxAngle = 1.2;
// The signs alternate, so one push sends neighbours in opposite directions.
constexpr double swingShares[3] = { 1, -0.6, 0.8 };

double squared(double v)
{
    return v * v;
}

double distance(Vec2 a, Vec2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

Vec2 tiePoint(const JingleBell& bell, Vec2 anchor)
{
    return { anchor.x + bell.tieX, anchor.y + JingleBells::tieDrop };
}

// Angle 0 points down because y grows downwards. The middle bell, 72 long and fully let out, hangs
// 28 + 72 = 100 pt below the anchor.
Vec2 centerOf(const JingleBell& bell, Vec2 anchor, double extend)
{
    const Vec2 tie = tiePoint(bell, anchor);
    const double reach = bell.length * extend;
    return { tie.x + std::sin(bell.angle) * reach, tie.y + std::cos(bell.angle) * reach };
}

// The ease-out with overshoot of a drop, or a plain ease-out when motion is reduced.
double dropExtend(double p, bool reduceMotion)
{
    if (reduceMotion)
        return 1 - squared(1 - p);
    const double q = p - 1;
    // Starts at 0 for p = 0, peaks near 1.1 around p = 0.58 and settles at 1 for p = 1.
    return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
}

} // namespace

JingleBells JingleBells::init(double seed)
{
    JingleBells set;
    set.bells[0] = { -24, 50, 11, 0, 0.9 };
    set.bells[1] = { 0, 72, 17, 0, -0.6 };
    set.bells[2] = { 24, 54, 11, 0, 0.7 };
    // The direction changes with each whole second of the seed: 10.4 leaves 0.4 and keeps the
    // spins, 11.4 leaves 1.4 and turns them round.
    if (!(std::fmod(seed, 2.0) < 1)) {
        for (JingleBell& bell : set.bells)
            bell.spin = -bell.spin;
    }
    return set;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The floor avoids dividing by zero when a and b coincide; the result is then the distance to
    // a.
    const double lengthSquared = std::max(dx * dx + dy * dy, 1e-9);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return distance(p, { a.x + t * dx, a.y + t * dy });
}

bool bellsWanted(const Simulation& sim)
{
    if (!sim.bellState.bellsEnabled || !sim.bellState.bellsAnchor || !sim.toys.slingshotAllowed
        || sim.bellState.bellsBlocked || sim.bellState.victory)
        return false;
    // A slingshot that is already sinking no longer counts, so the bells leave along with it
    // unless they are kept as decoration.
    const bool slingshotUp = sim.toys.slingshot && sim.toys.slingshot->phase != Slingshot::Phase::sinking;
    return slingshotUp || sim.bellState.bellsDecoration;
}

Vec2 bellTiePoint(const Simulation& sim, int index)
{
    if (!sim.bellState.bells || !sim.bellState.bellsAnchor || index < 0 || index >= 3)
        return {};
    return tiePoint(sim.bellState.bells->bells[static_cast<std::size_t>(index)], *sim.bellState.bellsAnchor);
}

Vec2 bellCenter(const Simulation& sim, int index)
{
    if (!sim.bellState.bells || !sim.bellState.bellsAnchor || index < 0 || index >= 3)
        return {};
    return centerOf(sim.bellState.bells->bells[static_cast<std::size_t>(index)], *sim.bellState.bellsAnchor,
        sim.bellState.bells->extend);
}

// Creates the set when it is first wanted, advances it by dt and drops it once fully risen. The
// work is done on a copy that is stored at the end, so changes to the set belong on the copy; a
// direct write to the world's bells before that would be overwritten.
void stepBells(Simulation& sim, double dt)
{
    const bool wanted = bellsWanted(sim);
    if (!sim.bellState.bells) {
        if (!wanted)
            return;
        sim.bellState.bells = JingleBells::init(sim.time);
        if (sim.reduceMotion) {
            for (JingleBell& bell : sim.bellState.bells->bells)
                bell.spin = 0;
        }
        // Starts the count again for this set; startBellVictory compares it with 1 to recognise a
        // first-try win.
        sim.bellState.shotsSinceBellsCame = 0;
    }
    // The bells stand still for the first 0.08 s of a victory, before they begin to rise.
    if (sim.bellState.victory && sim.bellState.victory->t < 0.08)
        return;

    JingleBells set = *sim.bellState.bells;
    bool rise = false;
    if (wanted && set.phase == JingleBells::Phase::rising) {
        // A set called back while rising enters the drop part of the way through, according to how
        // far it is still out: an extension of 0.6 starts it at 0.27 s plus dt of the 0.9 s.
        set.phaseTime = set.extend >= 1 ? dt + 0.45 : dt + 0.45 * std::max(set.extend, 0.0);
        set.phase = JingleBells::Phase::dropping;
    } else if (wanted) {
        set.phaseTime += dt;
    } else {
        // The clock restarts when the rise begins. Carrying over the time spent dropping and
        // hanging could make w reach 1 at once, and the set would vanish without rising.
        set.phaseTime = set.phase == JingleBells::Phase::rising ? set.phaseTime + dt : dt;
        rise = true;
    }
    if (rise) {
        // The rise takes half a second and speeds up as it goes: after 0.25 s w is 0.5 and the
        // extension 0.75.
        const double w = std::min(riseSpeed * set.phaseTime, 1.0);
        if (w >= 1) {
            sim.bellState.bells.reset();
            return;
        }
        set.phase = JingleBells::Phase::rising;
        set.extend = std::max(1 - w * w, 0.0);
    } else if (set.phase == JingleBells::Phase::dropping) {
        const double p = std::min(set.phaseTime / dropSeconds, 1.0);
        if (p >= 1) {
            set.phase = JingleBells::Phase::hanging;
            set.extend = 1;
        } else {
            set.extend = dropExtend(p, sim.reduceMotion);
        }
    } else {
        set.extend = 1;
        // The hint waits until the slingshot stands in view, and clearing the flag keeps it from
        // being timed again on the next step.
        if (sim.bellState.bellsHintPending && sim.toys.slingshot
            && sim.toys.slingshot->phase == Slingshot::Phase::standing && !sim.toys.slingshot->hidden) {
            sim.bellState.bellsHintPending = false;
            sim.bellState.bellsHintAt = sim.time;
        }
    }

    double force = std::clamp(0.6 * sim.wind, -90.0, 90.0);
    if (!sim.reduceMotion)
        force += 12 * std::sin(0.9 * sim.time);

    // Push is an angular acceleration, not a speed. A fast pointer near the bells gives up to 9
    // either way, reached at 1500 pt/s sideways, and a passing sleigh adds 3 in its flight
    // direction.
    double push = 0;
    if (sim.hasPointer && sim.bellState.bellsAnchor && std::hypot(sim.pointerVX, sim.pointerVY) > 300
        && std::fabs(sim.pointerX - sim.bellState.bellsAnchor->x) < 90
        && sim.pointerY > sim.bellState.bellsAnchor->y - 10
        && sim.pointerY < sim.bellState.bellsAnchor->y + 120)
        push = std::clamp(sim.pointerVX / 1500, -1.0, 1.0) * 9;
    if (sim.santaState.santa && sim.bellState.bellsAnchor
        && std::fabs(sim.santaState.santa->x - sim.bellState.bellsAnchor->x) < 160
        && std::fabs(sim.santaState.santa->y - sim.bellState.bellsAnchor->y) < 160)
        push += 3 * sim.santaState.santa->direction;

    for (std::size_t i = 0; i < set.bells.size(); ++i) {
        JingleBell& bell = set.bells[i];
        // The reach is a divisor below, so its floor of 4 pt keeps the acceleration finite while
        // the ribbons are nearly retracted.
        const double reach = std::max(bell.length * set.extend, 4.0);
        const double share = i == 1 ? 0.7 : 1;
        const double acceleration
            = (force * std::cos(bell.angle) - gravityTerm * std::sin(bell.angle)) / reach
            - damping * bell.spin + share * push;
        // The spin is updated before the angle, which then uses the new spin. This order keeps the
        // swing from building up energy by itself, as it would if the angle used the old spin.
        bell.spin = std::clamp(bell.spin + dt * acceleration, -maxSpin, maxSpin);
        bell.angle = std::clamp(bell.angle + dt * bell.spin, -maxAngle, maxAngle);
    }
    if (push != 0)
        set.lastRing = sim.time;

    // Neighbours clink: the faster one hands its swing to the other, both lose a little.
    const Vec2 anchor = sim.bellState.bellsAnchor ? *sim.bellState.bellsAnchor : Vec2 {};
    for (std::size_t i = 0; i + 1 < set.bells.size(); ++i) {
        JingleBell& a = set.bells[i];
        JingleBell& b = set.bells[i + 1];
        const Vec2 ca = sim.bellState.bellsAnchor ? centerOf(a, anchor, set.extend) : Vec2 {};
        const Vec2 cb = sim.bellState.bellsAnchor ? centerOf(b, anchor, set.extend) : Vec2 {};
        if (!(squared(a.radius + b.radius) > squared(ca.x - cb.x) + squared(ca.y - cb.y)))
            continue;
        // Compares speeds along the arc, since the ribbons differ in length; a positive value
        // means the left bell is moving into the right one. With a at spin 2 on 50 pt and b at
        // rest on 72 pt, closing is 100: a stops, b leaves at 80 / 72 = 1.11 rad/s, and the clink
        // counts as a ring.
        const double closing = a.spin * a.length - b.spin * b.length;
        if (closing > 0) {
            const double spinA = a.spin;
            a.spin = b.spin * b.length * 0.8 / a.length;
            b.spin = spinA * a.length * 0.8 / b.length;
            if (closing > 40)
                set.lastRing = sim.time;
        }
        // Overlapping bells are nudged apart even when they are already separating, so that they
        // do not stay stuck together.
        a.angle -= 0.01;
        b.angle += 0.01;
    }
    set.opacity = 1;
    sim.bellState.bells = set;
}

// Tells whether a point touches a bell with 3 pt to spare, a ribbon within 4 pt, or a box around
// the bow reaching 35.7 pt to either side and 49.5 pt down from the anchor.
bool bellsHit(const Simulation& sim, Vec2 point)
{
    if (!sim.bellState.bells || sim.bellState.bells->phase == JingleBells::Phase::rising
        || !(sim.bellState.bells->extend > 0.3) || !sim.bellState.bellsAnchor || !sim.toys.slingshotAllowed)
        return false;
    for (int i = 0; i < 3; ++i) {
        const JingleBell& bell = sim.bellState.bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(sim, i);
        if (distance(point, center) <= bell.radius + 3)
            return true;
        if (distanceToSegment(point, bellTiePoint(sim, i), center) <= 4)
            return true;
    }
    const Vec2 anchor = *sim.bellState.bellsAnchor;
    return std::fabs(point.x - anchor.x) < JingleBells::bowWidth * 0.85 / 2 && point.y >= anchor.y
        && point.y < anchor.y + JingleBells::bowHeight * 0.9;
}

void ringBells(Simulation& sim, double x, double y)
{
    if (!sim.bellState.bellsAnchor || !sim.bellState.bells)
        return;
    // Pushes away from the touched side: a touch left of the anchor gives +3.5, which swingBells
    // turns into 3.5, -2.1 and 2.8 for the three bells.
    swingBells(sim, sim.bellState.bellsAnchor->x > x ? 3.5 : -3.5);
    burstGoldSparkles(sim, sim.reduceMotion ? 4 : 8, x, y, 120);
    sim.foxState.lastPlayTime = sim.time;
}

void swingBells(Simulation& sim, double push)
{
    if (!sim.bellState.bells)
        return;
    for (std::size_t i = 0; i < 3; ++i)
        sim.bellState.bells->bells[i].spin += push * swingShares[i];
    sim.bellState.bells->lastRing = sim.time;
}

// Tests the ball's whole path since its previous position, so a fast ball cannot jump over a bell
// between two steps. Bells and ribbons are tried in index order and the bow last; the first match
// decides which bell is hit.
bool ballHitsBells(Simulation& sim, Snowball& ball, Vec2 previous)
{
    if (!sim.bellState.bells || !(sim.bellState.bells->opacity > 0.5) || !sim.bellState.bellsAnchor
        || sim.bellState.victory)
        return false;
    if (sim.bellState.bells->phase == JingleBells::Phase::rising && !(sim.bellState.bells->extend > 0.3))
        return false;
    const Vec2 now { ball.x, ball.y };
    std::optional<int> hit;
    for (int i = 0; i < 3 && !hit; ++i) {
        const JingleBell& bell = sim.bellState.bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(sim, i);
        if (distanceToSegment(center, previous, now) < bell.radius + ball.radius) {
            hit = i;
            break;
        }
        const Vec2 tie = bellTiePoint(sim, i);
        // The ribbon is checked at five points along the path, both ends included, rather than as
        // segment against segment. A path of 40 pt is sampled every 10 pt.
        for (int k = 0; k <= 4; ++k) {
            const double f = k * 0.25;
            const Vec2 p { previous.x + f * (now.x - previous.x), previous.y + f * (now.y - previous.y) };
            if (distanceToSegment(p, tie, center) < 2 + ball.radius) {
                hit = i;
                break;
            }
        }
    }
    if (!hit) {
        const Vec2 bow { sim.bellState.bellsAnchor->x,
            sim.bellState.bellsAnchor->y + JingleBells::bowCenterDrop };
        if (!(distanceToSegment(bow, previous, now) < ball.radius + JingleBells::bowRadius))
            return false;
        hit = 1;
    }

    const int index = *hit;
    // A ball at 800 pt/s sideways gives the hit bell 2 rad/s and the others 0.9. A ball with no
    // sideways speed still gives 2, so a straight vertical hit also moves the bells.
    const double impulse = std::clamp(ball.vx / 400, -6.0, 6.0) + (ball.vx == 0 ? 2 : 0);
    for (int i = 0; i < 3; ++i)
        sim.bellState.bells->bells[static_cast<std::size_t>(i)].spin += impulse * (i == index ? 1 : 0.45);
    sim.bellState.bells->hits += 1;
    sim.bellState.bells->lastRing = sim.time;

    const double ballSpeed = std::hypot(ball.vx, ball.vy);
    burstSnowChunks(sim, ball, ball.x, ball.y, ballSpeed > 0 ? -0.3 * ball.vx / ballSpeed : 0, 0.4);

    const Vec2 center = bellCenter(sim, index);
    // The hit is already counted and the bells are swinging by now; this only chooses between a
    // victory and a plain burst of sparkles.
    if (ball.fromSlingshot && sim.bellState.bellsWin && !sim.bellState.victory)
        startBellVictory(sim, index, ball, center);
    else
        burstGoldSparkles(sim, sim.reduceMotion ? 4 : 8, center.x, center.y, 120);
    return true;
}

// Handles a slingshot ball passing within 24 pt of a bell's rim. The ball is marked at its first
// near pass, so it sways the bells in this way once.
void ballBrushesBells(Simulation& sim, Snowball& ball)
{
    if (!ball.fromSlingshot || ball.nearMissChecked || !sim.bellState.bells
        || !(sim.bellState.bells->opacity > 0.5))
        return;
    for (int i = 0; i < 3; ++i) {
        const JingleBell& bell = sim.bellState.bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(sim, i);
        if (!(distance(center, { ball.x, ball.y }) - bell.radius - ball.radius < 24))
            continue;
        ball.nearMissChecked = true;
        swingBells(sim, 1.2);
        // Spaces the message by shots: after one at shot 5, shots 6 and 7 stay without it and shot
        // 8 may show it again. A negative soCloseShot means there is no earlier message to wait
        // for.
        const bool recentlyShown
            = sim.bellState.soCloseShot >= 0 && sim.toys.slingshotShots - sim.bellState.soCloseShot < 3;
        if (!recentlyShown) {
            sim.bellState.soCloseShot = sim.toys.slingshotShots;
            sim.bellState.soClose = SoCloseMoment { center.x, center.y + bell.radius + 16, sim.time };
        }
        return;
    }
}

void startBellVictory(Simulation& sim, int index, const Snowball& ball, Vec2 hitPoint)
{
    if (!sim.bellState.bellsWin || sim.bellState.victory)
        return;
    BellVictory won;
    won.hitX = hitPoint.x;
    won.hitY = hitPoint.y;
    won.hitBell = index;
    won.firstTry = ball.fromSlingshot && sim.bellState.shotsSinceBellsCame == 1;
    // The clamp keeps the seed in range even if the draw returns its upper bound, which would
    // floor to 10000.
    won.wordSeed = std::clamp(static_cast<int>(std::floor(sim.effect->random(0, 10000))), 0, 9999);
    sim.bellState.victory = won;
    sim.bellState.victories += 1;
}

} // namespace kelvara
