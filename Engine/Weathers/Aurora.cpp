/*
 * Moves the aurora's clocks on and computes the shape and light of its curtains. step changes the
 * fade, the clocks and the surge, while lowerEdge and rays only read them, so what is drawn
 * between two steps shares one moment. Both take one of the fixed shapes from curtains.
 */
#include "Engine/Weathers/Aurora.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

const std::array<Aurora::Curtain, 3>& Aurora::curtains()
{
    static const std::array<Curtain, 3> table { {
        { 290, 48, 0.0036, 0.07, 250, 0.9, 3 },
        { 235, 34, 0.0051, -0.05, 200, 0.5, 11 },
        { 345, 28, 0.0029, 0.04, 160, 0.35, 23 },
    } };
    return table;
}

void Aurora::step(double dt)
{
    const double target = isOn ? 1.0 : 0.0;
    if (level < target)
        level = std::min(level + dt / 2.5, target);
    else
        level = std::max(level - 0.5 * dt, target);
    // The clocks stand still while nothing shows.
    if (level <= 0)
        return;
    time += dt;
    // A full surge runs the rays at three times their normal pace, or 1.5 times under
    // reduceMotion.
    const double rayRate = (1 + 2 * surge) * dt;
    rayClock += reduceMotion ? 0.5 * rayRate : rayRate;
    surge = std::max(surge - dt / surgeFade, 0.0);
    if (!isOn || reduceMotion)
        return;
    nextSurge -= dt;
    if (nextSurge <= 0) {
        surge = 1;
        nextSurge = surgeInterval.first + (surgeInterval.second - surgeInterval.first) * rng.unit();
    }
}

double Aurora::lowerEdge(const Curtain& curtain, double x) const
{
    // The second wave travels the opposite way, which keeps the edge from looking like one sliding
    // curve; with amplitude 48 it strays at most 67.2 units from y0.
    const double t = time;
    return curtain.y0 + curtain.amplitude * std::sin(curtain.frequency * x + curtain.speed * t + curtain.seed)
        + 0.4 * curtain.amplitude
        * std::sin(2.7 * curtain.frequency * x - 1.6 * curtain.speed * t + 2 * curtain.seed);
}

double Aurora::rays(const Curtain& curtain, double x, double width) const
{
    // Dims the rays toward both sides: on a wide screen about 0.27 at x = 0, full from x = 160,
    // and zero 60 units off screen.
    const double edge = std::clamp(std::min(x + 60, width + 60 - x) / 220, 0.0, 1.0);
    const double r = noise(0.045 * x + 0.12 * rayClock + 10 * curtain.seed);
    const double fine = noise(0.25 * x + 0.3 * rayClock + 20 * curtain.seed + 77);
    return curtain.brightness * (0.18 + 0.82 * r * r) * (0.72 + 0.28 * fine) * edge
        * (0.85 + 0.15 * std::sin(0.5 * time + curtain.seed));
}

double Aurora::noise(double v)
{
    const auto hash = [](double n) {
        const double a = std::sin(127.1 * n) * 43758.5453;
        return a - std::floor(a);
    };
    const double i = std::floor(v);
    const double f = v - i;
    const double w = f * f * (3 - 2 * f);
    const double hi = hash(i);
    return hi + (hash(i + 1) - hi) * w;
}

} // namespace kelvara
