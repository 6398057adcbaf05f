/*
 * Computes wind as sums of sines of world time, without stored state, so equal inputs always give
 * equal wind.
 */
#include "Engine/World/Wind.hpp"

#include <cmath>

namespace kelvara::Wind {

double steady(double slider, double time, double gustiness)
{
    const double base = 90 * slider;
    // The weights add up to 1, keeping wobble within ±1. Slider 1 and gustiness 1 give 90 ± 49, so
    // 41 to 139.
    const double wobble = (0.55 * std::sin(0.13 * time) + 0.3 * std::sin(0.31 * time + 1.3))
        + 0.15 * std::sin(0.71 * time + 2.1);
    return wobble * (gustiness * (22 + 0.3 * std::fabs(base))) + base;
}

Gust blizzardGust(double direction, double time)
{
    double surge = 0.5 * (0.6 * std::sin(0.19 * time) + 0.4 * std::sin(0.47 * time + 1.3)) + 0.5;
    // Written so that NaN lands on 0 as well.
    if (!(surge >= 0))
        surge = 0;
    else if (surge > 1)
        surge = 1;
    const double gust = 30 * (0.6 * std::sin(1.3 * time) + 0.4 * std::sin(2.9 * time + 0.7))
        + (blizzardSurgeGain * surge + blizzardBase);
    return { direction < 0 ? -gust : gust, surge };
}

} // namespace kelvara::Wind
