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
    return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
}

} // namespace

JingleBells JingleBells::init(double seed)
{
    JingleBells set;
    set.bells[0] = { -24, 50, 11, 0, 0.9 };
    set.bells[1] = { 0, 72, 17, 0, -0.6 };
    set.bells[2] = { 24, 54, 11, 0, 0.7 };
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
    const double lengthSquared = std::max(dx * dx + dy * dy, 1e-9);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return distance(p, { a.x + t * dx, a.y + t * dy });
}

bool Simulation::bellsWanted() const
{
    if (!bellsEnabled || !bellsAnchor || !slingshotAllowed || bellsBlocked || victory)
        return false;
    const bool slingshotUp = slingshot && slingshot->phase != Slingshot::Phase::sinking;
    return slingshotUp || bellsDecoration;
}

Vec2 Simulation::bellTiePoint(int index) const
{
    if (!bells || !bellsAnchor || index < 0 || index >= 3)
        return {};
    return tiePoint(bells->bells[static_cast<std::size_t>(index)], *bellsAnchor);
}

Vec2 Simulation::bellCenter(int index) const
{
    if (!bells || !bellsAnchor || index < 0 || index >= 3)
        return {};
    return centerOf(bells->bells[static_cast<std::size_t>(index)], *bellsAnchor, bells->extend);
}

void Simulation::stepBells(double dt)
{
    const bool wanted = bellsWanted();
    if (!bells) {
        if (!wanted)
            return;
        bells = JingleBells::init(time);
        if (reduceMotion) {
            for (JingleBell& bell : bells->bells)
                bell.spin = 0;
        }
        shotsSinceBellsCame = 0;
    }
    if (victory && victory->t < 0.08)
        return;

    JingleBells set = *bells;
    bool rise = false;
    if (wanted && set.phase == JingleBells::Phase::rising) {
        set.phaseTime = set.extend >= 1 ? dt + 0.45 : dt + 0.45 * std::max(set.extend, 0.0);
        set.phase = JingleBells::Phase::dropping;
    } else if (wanted) {
        set.phaseTime += dt;
    } else {
        set.phaseTime = set.phase == JingleBells::Phase::rising ? set.phaseTime + dt : dt;
        rise = true;
    }
    if (rise) {
        const double w = std::min(riseSpeed * set.phaseTime, 1.0);
        if (w >= 1) {
            bells.reset();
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
            set.extend = dropExtend(p, reduceMotion);
        }
    } else {
        set.extend = 1;
        if (bellsHintPending && slingshot && slingshot->phase == Slingshot::Phase::standing
            && !slingshot->hidden) {
            bellsHintPending = false;
            bellsHintAt = time;
        }
    }

    double force = std::clamp(0.6 * wind, -90.0, 90.0);
    if (!reduceMotion)
        force += 12 * std::sin(0.9 * time);

    double push = 0;
    if (hasPointer && bellsAnchor && std::hypot(pointerVX, pointerVY) > 300
        && std::fabs(pointerX - bellsAnchor->x) < 90 && pointerY > bellsAnchor->y - 10
        && pointerY < bellsAnchor->y + 120)
        push = std::clamp(pointerVX / 1500, -1.0, 1.0) * 9;
    if (santa && bellsAnchor && std::fabs(santa->x - bellsAnchor->x) < 160
        && std::fabs(santa->y - bellsAnchor->y) < 160)
        push += 3 * santa->direction;

    for (std::size_t i = 0; i < set.bells.size(); ++i) {
        JingleBell& bell = set.bells[i];
        const double reach = std::max(bell.length * set.extend, 4.0);
        const double share = i == 1 ? 0.7 : 1;
        const double acceleration
            = (force * std::cos(bell.angle) - gravityTerm * std::sin(bell.angle)) / reach
            - damping * bell.spin + share * push;
        bell.spin = std::clamp(bell.spin + dt * acceleration, -maxSpin, maxSpin);
        bell.angle = std::clamp(bell.angle + dt * bell.spin, -maxAngle, maxAngle);
    }
    if (push != 0)
        set.lastRing = time;

    // Neighbours clink: the faster one hands its swing to the other, both lose a little.
    const Vec2 anchor = bellsAnchor ? *bellsAnchor : Vec2 {};
    for (std::size_t i = 0; i + 1 < set.bells.size(); ++i) {
        JingleBell& a = set.bells[i];
        JingleBell& b = set.bells[i + 1];
        const Vec2 ca = bellsAnchor ? centerOf(a, anchor, set.extend) : Vec2 {};
        const Vec2 cb = bellsAnchor ? centerOf(b, anchor, set.extend) : Vec2 {};
        if (!(squared(a.radius + b.radius) > squared(ca.x - cb.x) + squared(ca.y - cb.y)))
            continue;
        const double closing = a.spin * a.length - b.spin * b.length;
        if (closing > 0) {
            const double spinA = a.spin;
            a.spin = b.spin * b.length * 0.8 / a.length;
            b.spin = spinA * a.length * 0.8 / b.length;
            if (closing > 40)
                set.lastRing = time;
        }
        a.angle -= 0.01;
        b.angle += 0.01;
    }
    set.opacity = 1;
    bells = set;
}

bool Simulation::bellsHit(Vec2 point) const
{
    if (!bells || bells->phase == JingleBells::Phase::rising || !(bells->extend > 0.3) || !bellsAnchor
        || !slingshotAllowed)
        return false;
    for (int i = 0; i < 3; ++i) {
        const JingleBell& bell = bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(i);
        if (distance(point, center) <= bell.radius + 3)
            return true;
        if (distanceToSegment(point, bellTiePoint(i), center) <= 4)
            return true;
    }
    const Vec2 anchor = *bellsAnchor;
    return std::fabs(point.x - anchor.x) < JingleBells::bowWidth * 0.85 / 2 && point.y >= anchor.y
        && point.y < anchor.y + JingleBells::bowHeight * 0.9;
}

void Simulation::ringBells(double x, double y)
{
    if (!bellsAnchor || !bells)
        return;
    swingBells(bellsAnchor->x > x ? 3.5 : -3.5);
    burstGoldSparkles(reduceMotion ? 4 : 8, x, y, 120);
    lastPlayTime = time;
}

void Simulation::swingBells(double push)
{
    if (!bells)
        return;
    for (std::size_t i = 0; i < 3; ++i)
        bells->bells[i].spin += push * swingShares[i];
    bells->lastRing = time;
}

bool Simulation::ballHitsBells(Snowball& ball, Vec2 previous)
{
    if (!bells || !(bells->opacity > 0.5) || !bellsAnchor || victory)
        return false;
    if (bells->phase == JingleBells::Phase::rising && !(bells->extend > 0.3))
        return false;
    const Vec2 now { ball.x, ball.y };
    std::optional<int> hit;
    for (int i = 0; i < 3 && !hit; ++i) {
        const JingleBell& bell = bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(i);
        if (distanceToSegment(center, previous, now) < bell.radius + ball.radius) {
            hit = i;
            break;
        }
        const Vec2 tie = bellTiePoint(i);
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
        const Vec2 bow { bellsAnchor->x, bellsAnchor->y + JingleBells::bowCenterDrop };
        if (!(distanceToSegment(bow, previous, now) < ball.radius + JingleBells::bowRadius))
            return false;
        hit = 1;
    }

    const int index = *hit;
    const double impulse = std::clamp(ball.vx / 400, -6.0, 6.0) + (ball.vx == 0 ? 2 : 0);
    for (int i = 0; i < 3; ++i)
        bells->bells[static_cast<std::size_t>(i)].spin += impulse * (i == index ? 1 : 0.45);
    bells->hits += 1;
    bells->lastRing = time;

    const double ballSpeed = std::hypot(ball.vx, ball.vy);
    burstSnowChunks(ball, ball.x, ball.y, ballSpeed > 0 ? -0.3 * ball.vx / ballSpeed : 0, 0.4);

    const Vec2 center = bellCenter(index);
    if (ball.fromSlingshot && bellsWin && !victory)
        startBellVictory(index, ball, center);
    else
        burstGoldSparkles(reduceMotion ? 4 : 8, center.x, center.y, 120);
    return true;
}

void Simulation::ballBrushesBells(Snowball& ball)
{
    if (!ball.fromSlingshot || ball.nearMissChecked || !bells || !(bells->opacity > 0.5))
        return;
    for (int i = 0; i < 3; ++i) {
        const JingleBell& bell = bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(i);
        if (!(distance(center, { ball.x, ball.y }) - bell.radius - ball.radius < 24))
            continue;
        ball.nearMissChecked = true;
        swingBells(1.2);
        const bool recentlyShown = soCloseShot >= 0 && slingshotShots - soCloseShot < 3;
        if (!recentlyShown) {
            soCloseShot = slingshotShots;
            soClose = SoCloseMoment { center.x, center.y + bell.radius + 16, time };
        }
        return;
    }
}

void Simulation::startBellVictory(int index, const Snowball& ball, Vec2 hitPoint)
{
    if (!bellsWin || victory)
        return;
    BellVictory won;
    won.hitX = hitPoint.x;
    won.hitY = hitPoint.y;
    won.hitBell = index;
    won.firstTry = ball.fromSlingshot && shotsSinceBellsCame == 1;
    won.wordSeed = std::clamp(static_cast<int>(std::floor(effect->random(0, 10000))), 0, 9999);
    victory = won;
    victories += 1;
}

} // namespace kelvara
