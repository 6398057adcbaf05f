#pragma once

#include "Engine/Core/FastTrig.hpp"

namespace kelvara::Wind {

// Wind speeds are in points per second, positive to the right; time is world seconds.

inline constexpr double blizzardBase = 140;
inline constexpr double blizzardSurgeGain = 150;

struct Gust {
    double wind = 0;
    double surge = 0; // 0...1
};

struct Direction {
    double x = 0;
    double y = 0;
};

// The wind of ordinary weather: wanders ±22 × gustiness around 90 × slider, the swing growing with the base.
double steady(double slider, double time, double gustiness);

// The blizzard: 110 to 320 pt/s, leftward only for a negative direction.
Gust blizzardGust(double direction, double time);

// Local horizontal air current within ±14 pt/s; evaluated per particle, so FastTrig only.
inline double breeze(double x, double y, double time)
{
    const double inner = FastTrig::sin(0.006 * y + (-0.3 * time) + 1.5707963267948966);
    return 14 * FastTrig::sin(1.7 * inner + (0.45 * time + 0.0047 * x));
}

// Unit direction of the local eddy that a blizzard adds to each flake.
inline Direction eddy(double x, double y, double time)
{
    const double p = FastTrig::sin(0.9 * time + 0.0043 * x);
    const double q = FastTrig::cos(0.0029 * x + (0.0051 * y - 0.7 * time));
    const double a = 1.8 * q + 2.2 * p;
    return { FastTrig::cos(a), FastTrig::sin(a) };
}

} // namespace kelvara::Wind
