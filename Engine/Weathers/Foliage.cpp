/*
 * Moves and poses leaves. FallingPlate integrates a thin plate tumbling through a fluid,
 * FoliagePace softens high speeds, FoliagePose turns angles into projected axes and light values
 * for drawing, and Lying eases a landed leaf into its resting pose. The plate keeps its velocity
 * in its own frame, along and across the chord, and velocity() rotates it into the world, where y
 * points up.
 */
#include "Engine/Weathers/Foliage.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double pi = 3.141592653589793;
// Added masses of the fluid along and across the chord of a plate 1/8 as thick as it is long.
constexpr double addedAlong = 1.0 / 64;
constexpr double addedAcross = 1;

} // namespace

FallingPlate::FallingPlate(
    double mass_, double inertiaFactor, double angle_, double spin_, double u_, double v_)
    : u(u_)
    , v(v_)
    , cos(std::cos(angle_))
    , sin(std::sin(angle_))
    , spin(spin_)
    , mass(mass_)
    , massAlong(mass_ + addedAlong)
    , massAcross(mass_ + addedAcross)
    , inertia(inertiaFactor * mass_ * 0.25390625 + 0.121124267578125)
{
}

// Answers within −π to π; full turns are not counted.
double FallingPlate::angle() const
{
    return std::atan2(sin, cos);
}

Vec2 FallingPlate::velocity() const
{
    return { cos * u - sin * v, sin * u + cos * v };
}

// The limit of 6 also slows a plate already spinning faster, and stays far below the 40 at which
// step() resets it.
void FallingPlate::nudge(double delta)
{
    spin = std::clamp(spin + delta, -6.0, 6.0);
}

// Computes all new values from the old state before storing any, except that the angle already
// uses the new spin, w1. 0.984375 is addedAcross − addedAlong.
void FallingPlate::step(double h)
{
    const double w1 = spin + h * (-0.984375 * u * v - (0.2 + 0.2 * std::fabs(spin)) * spin) / inertia;

    const double dTheta = h * w1;
    // Turns the direction by a second-order series instead of calling sine and cosine. From angle
    // 0, a turn of 0.1 gives (0.995, 0.1); the rescaling below stops the small length error from
    // building up.
    double c1 = cos - sin * dTheta - 0.5 * cos * dTheta * dTheta;
    double s1 = sin + cos * dTheta - 0.5 * sin * dTheta * dTheta;

    // The floor keeps the division by q valid for a plate at rest.
    double q = std::sqrt(u * u + v * v);
    if (q < 1e-6)
        q = 1e-6;
    const double circulation = (2 * pi * spin - 1.2 * u * v / q) / pi;
    // The bracket is 0.4 for motion along the chord and 2.4 for motion straight across it, so a
    // plate falling flat is braked six times as hard as one slicing edge-on.
    const double drag = (1.4 - (u * u - v * v) / std::max(u * u + v * v, 1e-12)) * q / pi;
    const double u1 = u + h * (spin * massAcross * v - circulation * v - mass * sin - drag * u) / massAlong;
    const double v1 = v + h * (-spin * massAlong * u + circulation * u - mass * cos - drag * v) / massAcross;

    const double n = std::sqrt(c1 * c1 + s1 * s1);
    const double inverse = n >= 1e-9 ? 1 / n : 999999999.9999999;
    c1 *= inverse;
    s1 *= inverse;

    u = u1;
    v = v1;
    spin = w1;
    cos = c1;
    sin = s1;
    const bool blownUp = !std::isfinite(u1) || !std::isfinite(v1) || !std::isfinite(c1) || !std::isfinite(w1)
        || std::fabs(w1) > 40 || std::fabs(u1) + std::fabs(v1) > 40;
    // A runaway or non-finite state would spoil each later step, so the plate restarts level and
    // sinking slowly.
    if (blownUp) {
        u = 0;
        v = -0.5;
        spin = 0;
        cos = 1;
        sin = 0;
    }
}

Vec2 FallingPlate::advance(double dt)
{
    Vec2 moved;
    // Written this way round so that a NaN is turned away along with zero and negative times.
    if (!(dt > 0))
        return moved;
    // Substeps are at most 0.1 long: 0.25 becomes three of 0.083.
    const int n = std::max(static_cast<int>(std::ceil(dt / 0.1)), 1);
    const double h = dt / n;
    for (int i = 0; i < n; ++i) {
        step(h);
        const Vec2 velocity_ = velocity();
        moved.x += h * velocity_.x;
        moved.y += h * velocity_.y;
    }
    return moved;
}

// Answers a factor for the speed, not a speed. Up to the knee it is 1; beyond it the scaled speed
// bends smoothly towards k + e without reaching it. At d = 1 it is k + e/2. A cruise of zero or
// less leaves the speed alone, which also avoids dividing by zero.
double FoliagePace::scale(double speed, double cruise)
{
    if (cruise <= 0 || speed <= knee * cruise)
        return 1;
    const double k = knee * cruise;
    const double e = cruise * 0.5999999999999999;
    const double d = (speed - k) / e;
    return (e * d / (d + 1) + k) / speed;
}

FoliagePose::FoliagePose(double yaw, double pitch, double heading, double elevation)
    : FoliagePose(fromSines(std::cos(yaw), std::sin(yaw), std::cos(pitch), std::sin(pitch), std::cos(heading),
        std::sin(heading), std::cos(elevation), std::sin(elevation)))
{
}

FoliagePose FoliagePose::fromSines(double cosYaw, double sinYaw, double cosPitch, double sinPitch,
    double cosHeading, double sinHeading, double cosElevation, double sinElevation)
{
    // Frame axes: 1 screen right, 2 away from the viewer, 3 up.
    const double t1 = cosHeading * cosPitch * cosYaw - sinHeading * sinYaw;
    const double t2 = -(sinHeading * cosYaw + cosHeading * cosPitch * sinYaw);
    const double t3 = cosHeading * sinPitch;
    const double n1 = -sinPitch * cosYaw;
    const double n2 = sinPitch * sinYaw;
    const double n3 = cosPitch;
    // The across axis is tip × normal. With all angles zero the tip points right, the normal up
    // and the across axis at the viewer.
    double w1 = t2 * n3 - t3 * n2;
    double w2 = t3 * n1 - t1 * n3;
    double w3 = t1 * n2 - t2 * n1;
    const double length = std::max(std::sqrt(w1 * w1 + w2 * w2 + w3 * w3), 1e-9);
    w1 /= length;
    w2 /= length;
    w3 /= length;

    struct Seen {
        double x, y, view, lit;
    };
    // Tilts by the elevation, then projects: screen (V1, −V3'), view −V2', light against (V1, V3', −V2').
    const auto see = [&](double a1, double a2, double a3) {
        const double b2 = a2 * cosElevation - a3 * sinElevation;
        const double b3 = a2 * sinElevation + a3 * cosElevation;
        return Seen { a1, -b3, -b2, light[0] * a1 + light[1] * b3 + light[2] * -b2 };
    };
    const Seen across = see(w1, w2, w3);
    const Seen tip = see(t1, t2, t3);
    const Seen normal = see(n1, n2, n3);

    FoliagePose pose;
    pose.acrossX = across.x;
    pose.acrossY = across.y;
    pose.tipX = tip.x;
    pose.tipY = tip.y;
    pose.normalX = normal.x;
    pose.normalY = normal.y;
    pose.lightX = across.lit;
    pose.lightY = tip.lit;
    pose.lightZ = normal.lit;
    pose.viewX = across.view;
    pose.viewY = tip.view;
    pose.viewZ = normal.view;
    return pose;
}

// Half the screen height of a box with half sizes 1, a and b along the tip, across and normal
// axes.
double FoliagePose::verticalReach(double a, double b) const
{
    return std::fabs(tipY) + a * std::fabs(acrossY) + b * std::fabs(normalY);
}

void Lying::advance(double dt)
{
    // Once at rest the last pose stays valid, so nothing is recomputed. The exact comparisons work
    // because slide and roll snap to their end values below.
    if (settled >= 1 && age >= 1.2 && slide == 0 && roll == rollTarget)
        return;
    age += dt;
    settled = std::min(settled + dt / 0.4, 1.0);
    if (slide != 0) {
        offset += slide * dt;
        const double brake = 110 * dt;
        // Stops dead when the brake would overshoot, so the slide cannot reverse; 55 points per
        // second last half a second.
        slide = std::fabs(slide) <= brake ? 0 : slide - std::copysign(brake, slide);
    }
    if (roll != rollTarget) {
        const double turn = 9 * dt;
        roll = std::fabs(rollTarget - roll) <= turn ? rollTarget
                                                    : roll + std::copysign(turn, rollTarget - roll);
    }
    // Eases from the landing pose over 0.4 s with a soft start and end, while the rocking starts
    // at zero and fades out by 1.2 s; at 0.6 s a quarter of its strength is left.
    const double s = settled * settled * (3 - 2 * settled);
    const double f = std::max(1 - age / 1.2, 0.0);
    const double tilt = fromPitch + (pitch - fromPitch) * s + rock * f * f * std::sin(19 * age) + roll;
    pose = FoliagePose(yaw, tilt, heading, fromElevation + (elevation - fromElevation) * s);
}

} // namespace kelvara
