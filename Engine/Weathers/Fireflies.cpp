/*
 * Keeps a swarm of fireflies near its target size and moves and lights each one. step first adds
 * missing flies and removes surplus dark ones, then decides from the pointer whether they gather,
 * and last updates every fly's rhythm, velocity, position and glow. The glow stored there tells
 * the next step which flies may leave. Switching off therefore empties the swarm as flies go dark,
 * while clear drops it at once.
 */
#include "Engine/Weathers/Fireflies.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double pi = 3.141592653589793;

// One quick blink: it swells for 0.07 s, holds until 0.19 s and is gone at 0.39 s. Being zero
// outside that span lets flash overlay two shifted copies.
double pulse(double s)
{
    if (s < 0 || s > 0.39)
        return 0;
    if (s < 0.07)
        return (s / 0.07) * (s / 0.07);
    if (s < 0.19)
        return 1;
    const double fade = 1 - (s - 0.19) / 0.2;
    return fade * fade;
}

// The slow wandering curve, about 0.5 ± 0.4.
double wander(double s)
{
    return 0.5 + 0.25 * std::sin(2.1 * s) + 0.15 * std::sin(3.7 * s + 1.3);
}

double positiveMod(double value, double period)
{
    const double r = std::fmod(value, period);
    return r < 0 ? r + period : r;
}

} // namespace

double Firefly::flash(bool doubleFlash, double t)
{
    if (doubleFlash)
        return std::max(pulse(t), pulse(t - 1.7));
    if (t < 0 || t > 0.92)
        return 0;
    if (t < 0.12)
        return (t / 0.12) * (t / 0.12);
    if (t < 0.57)
        return 1;
    const double fade = 1 - (t - 0.57) / 0.35;
    return fade * fade;
}

void Fireflies::setOn(bool value)
{
    isOn_ = value;
    if (value && !storageReady) {
        storageReady = true;
        flies.reserve(maxFlies);
    }
}

int Fireflies::targetCount(double rateScale) const
{
    if (!isOn_)
        return 0;
    // With amount 0.7 and full rate this is round(45.6) = 46 flies; at half rate or less it is
    // round(22.8) = 23.
    const double wanted = std::round((48 * amount + 12) * std::clamp(rateScale, 0.5, 1.0));
    return std::min(maxFlies, static_cast<int>(wanted));
}

Firefly Fireflies::makeFly(double width, double height)
{
    // All ten numbers are drawn before any branch, so each fly uses the same stretch of the random
    // sequence whatever its kind.
    const double u1 = rng.unit();
    const double u2 = rng.unit();
    const double u3 = rng.unit();
    const double u4 = rng.unit();
    const double u5 = rng.unit();
    const double u6 = rng.unit();
    const double u7 = rng.unit();
    const double u8 = rng.unit();
    const double u9 = rng.unit();
    const double u10 = rng.unit();
    Firefly fly;
    fly.doubleFlash = u1 < 0.3;
    fly.basePeriod = fly.doubleFlash ? 6.0 + 1.5 * u2 : 4.5 + 2.5 * u2;
    fly.period = fly.basePeriod;
    fly.depth = u3 < 0.18 ? 1.15 + 0.35 * u6 : 0.5 + 0.55 * u6;
    fly.x = u4 * width;
    fly.y = (0.38 + 0.5 * u5) * height;
    // Never mid-flash at birth.
    fly.clock = 0.8 + u7 * (fly.basePeriod - 0.8);
    fly.seed = 500 * u8;
    fly.circleRadius = 30 + 60 * u9;
    fly.circleAngle = 2 * pi * u10;
    return fly;
}

void Fireflies::clear()
{
    flies.clear();
    stillTime = 0;
    gathering = false;
    gatherPoint.reset();
}

void Fireflies::step(const FirefliesInputs& in)
{
    const double dt = in.dt;
    const WeatherScreen& screen = in.screen;
    const WeatherPointer& pointer = in.pointer;
    time += dt;
    const int target = targetCount(in.rateScale);
    while (static_cast<int>(flies.size()) < target)
        flies.push_back(makeFly(screen.width, screen.height));
    // Extra flies leave only while dark, never in mid-flash.
    for (std::size_t i = flies.size(); i-- > 0 && static_cast<int>(flies.size()) > target;) {
        // The fly moved into the gap comes from the end, which this backward pass has already
        // checked, so none is skipped.
        if (flies[i].glow < 0.01) {
            flies[i] = flies.back();
            flies.pop_back();
        }
    }

    const double pointerSpeed = pointer.speed();
    if (pointer.present && pointerSpeed < 30)
        stillTime += dt;
    else
        stillTime = 0;
    // A gathering ends 45.75 s after the pointer came to rest; moving or losing the pointer resets
    // stillTime and allows another.
    gathering = pointer.present && stillTime >= gatherDelay && stillTime < gatherDelay + gatherDuration;
    if (gathering) {
        gatherPoint = Vec2 { pointer.x, pointer.y };
        sharedClock = std::fmod(sharedClock + dt, sharedPeriod);
    } else {
        gatherPoint.reset();
    }

    // The exponential form makes the drag over one second the same for any step length.
    const double decay = std::exp(-1.6 * dt);
    const double k = gathering ? 1.4 : 0.25;
    const double limit = gathering ? 90 : 42;
    for (Firefly& fly : flies) {
        double t = 0;
        if (gathering) {
            t = fly.period + (sharedPeriod - fly.period) * 0.5 * dt;
            double d = sharedClock - fly.clock;
            // Takes the shorter way round the cycle: with the shared clock at 5.4, the fly at 0.2
            // and a period of 5.6, d goes from 5.2 to −0.4.
            d -= std::round(d / t) * t;
            fly.clock += 0.35 * d * dt;
        } else {
            t = fly.period + (fly.basePeriod - fly.period) * 0.03 * dt;
        }
        // For a fly with a long period nearly half a cycle ahead, the backward pull can outweigh
        // dt, so the clock may dip below zero and must wrap upward.
        fly.clock = positiveMod(fly.clock + dt, t);
        fly.period = t;
        const double f = Firefly::flash(fly.doubleFlash, fly.clock);

        double targetX = 0;
        double targetY = 0;
        if (gathering) {
            fly.circleAngle += 0.6 * dt;
            const double a = fly.circleAngle;
            targetX = gatherPoint->x + fly.circleRadius * std::cos(a);
            targetY = gatherPoint->y + 0.6 * fly.circleRadius * std::sin(1.3 * a);
        } else {
            const double a = time * 0.04 + fly.seed;
            const double b = time * 0.05 + fly.seed + 50;
            targetX = screen.width * (wander(a) + 0.1 * std::sin(5.3 * a + 2.9));
            targetY = screen.height * (0.38 + 0.5 * (wander(b) + 0.1 * std::sin(5.3 * b + 2.9)));
        }

        const double u1 = rng.unit();
        const double u2 = rng.unit();
        fly.vx += (80 * u1 - 40 + k * (targetX - fly.x)) * dt;
        fly.vy += (80 * u2 - 40 + k * (targetY - fly.y)) * dt;
        // A fly with one long glow is pushed upward while lit, as y grows downward.
        if (!fly.doubleFlash && f > 0.05)
            fly.vy -= 90 * f * dt;

        fly.vx *= decay;
        fly.vy *= decay;
        const double speed = std::sqrt(fly.vx * fly.vx + fly.vy * fly.vy);
        if (speed > limit) {
            fly.vx *= limit / speed;
            fly.vy *= limit / speed;
        }

        fly.x += fly.vx * dt;
        fly.y += fly.vy * dt;
        fly.x = std::max(std::min(fly.x, screen.width + 20), -20.0);
        fly.y = std::max(std::min(fly.y, screen.height - 4), screen.topInset + 10);
        fly.glow = f;
    }
}

} // namespace kelvara
