#pragma once
// The springs of stages and pages: x(t) = 1 − e^(−ζωt)·(cos ω_d t + (ζω/ω_d) sin ω_d t), ω = 2π/response,
// ω_d = ω√(1−ζ²), played over the settle time ln(1000)/(ζω). `progress` runs 0…1 over that time.

#include <cmath>
#include <numbers>

namespace kelvara::app {

inline double springProgress(double progress, double response, double damping)
{
    if (progress >= 1)
        return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double decay = damping * omega;
    const double settle = std::log(1000.0) / decay;
    const double damped = omega * std::sqrt(1 - damping * damping);
    const double t = progress * settle;
    return 1 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

// The settle time in seconds.
inline double springSeconds(double response, double damping)
{
    return std::log(1000.0) / (damping * 2 * std::numbers::pi / response);
}

} // namespace kelvara::app
