#pragma once

#include "Engine/Core/Vec2.hpp"

#include <optional>

namespace kelvara {

// Measures the frames per second that reach the screen and keeps a quality factor in [0.25, 1]:
// down by a quarter after 2 s of missed targets, up by 0.1 after 30 s on target (then every 5 s).
// Times are seconds. Constant-time and allocation-free; fed once a frame.
class FrameRateGovernor {
public:
    explicit FrameRateGovernor(double targetFPS);

    double factor() const { return factor_; }
    double targetFPS() const { return targetFPS_; }
    // Assigning the target, even the same value, starts the measurement afresh at factor 1.
    void setTargetFPS(double targetFPS);
    double windowTime() const { return windowTime_; }
    int windowFrames() const { return windowFrames_; }
    double lowTime() const { return lowTime_; }
    double steadyTime() const { return steadyTime_; }

    void reset();

    // Accounts one frame of dt seconds, drawn or skipped; true exactly when the factor changed.
    // An interval outside (0, 0.25) s (a stall, a wake) only restarts the measuring window.
    bool record(bool drawn, double dt);

    // The frame rate to ask of a display so that its refresh is a whole multiple of it, or target
    // when that would fall below minimum or the refresh is unknown (0). A target of 0 or less gives 60.
    static double evenRate(double target, double refresh, double minimum);

    static constexpr double lowestFactor = 0.25;

private:
    double factor_ = 1;
    double targetFPS_ = 0;
    double windowTime_ = 0;
    int windowFrames_ = 0;
    double lowTime_ = 0;
    double steadyTime_ = 0;
};

// Learns a display's real frame interval and says whether flakes must be drawn ahead by the
// unstepped part of a fixed step, which is needed when frames do not fall on whole steps.
class FrameSmoothing {
public:
    bool isOn() const { return isOn_; }
    // Smoothed frame interval in seconds; absent until the first accepted sample.
    std::optional<double> average() const { return average_; }
    int misfits() const { return misfits_; }
    int samples() const { return samples_; }

    void reset();

    // Accounts one frame interval in seconds; intervals outside (0.001, 0.05) s are ignored.
    void recordInterval(double dt);

private:
    bool isOn_ = false;
    std::optional<double> average_;
    int misfits_ = 0;
    int samples_ = 0;
};

namespace FramePacing {

// Where a particle at (x, y) moving at (vx, vy) pt/s is drawn t seconds ahead of its simulated place.
constexpr Vec2 positionAhead(double x, double y, double vx, double vy, double t)
{
    return { x + vx * t, y + vy * t };
}

} // namespace FramePacing

} // namespace kelvara
