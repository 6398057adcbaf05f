/*
 * Turns frame timing into two decisions that persist between calls. The governor counts drawn
 * frames over windows of about half a second and adds up low or steady time until its quality
 * factor moves. The smoothing keeps a running average of the frame interval and compares it with
 * the fixed step. The two share no state.
 */
#include "Engine/World/FramePacing.hpp"

#include "Engine/Core/EngineInfo.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

// The small slack on each threshold absorbs rounding in sums of frame intervals.
constexpr double measuringWindow = 0.499999;
constexpr double lowLimit = 1.999999;
constexpr double steadyLimit = 29.999999;
constexpr double steadyAfterStepUp = 25;
constexpr double longestFrame = 0.25;
constexpr double lowShare = 0.8333333333333334; // 5/6 of the target still counts as on target
constexpr double stepDown = 0.75;
constexpr double stepUp = 0.1;

constexpr double shortestInterval = 0.001;
constexpr double longestInterval = 0.05;
constexpr double misfitAbove = 1.5;
constexpr double misfitBelow = 0.6;
constexpr int misfitsToRestart = 30;
constexpr double averageWeight = 0.05;
constexpr int samplesToDecide = 10;
constexpr double switchOnAbove = 0.1;
constexpr double switchOffBelow = 0.05;

} // namespace

FrameRateGovernor::FrameRateGovernor(double targetFPS)
    : targetFPS_(targetFPS)
{
}

void FrameRateGovernor::setTargetFPS(double targetFPS)
{
    targetFPS_ = targetFPS;
    reset();
}

void FrameRateGovernor::reset()
{
    factor_ = 1;
    windowTime_ = 0;
    windowFrames_ = 0;
    lowTime_ = 0;
    steadyTime_ = 0;
}

bool FrameRateGovernor::record(bool drawn, double dt)
{
    // The negated test also catches NaN. The low and steady times survive a stall; only the
    // current window is lost.
    if (!(dt > 0 && dt < longestFrame)) {
        windowTime_ = 0;
        windowFrames_ = 0;
        return false;
    }
    // Skipped frames add time but no count, so they lower the measured rate.
    windowTime_ += dt;
    if (drawn)
        windowFrames_ += 1;
    if (windowTime_ < measuringWindow)
        return false;

    const double length = windowTime_;
    const double fps = windowFrames_ / length;
    windowTime_ = 0;
    windowFrames_ = 0;

    const double before = factor_;
    // For a target of 60 the limit is 50: 24 frames in 0.5 s make 48 and count as low. Four such
    // windows in a row lower the factor from 1 to 0.75.
    if (targetFPS_ * lowShare > fps) {
        steadyTime_ = 0;
        lowTime_ += length;
        if (lowTime_ >= lowLimit) {
            lowTime_ = 0;
            factor_ = std::max(stepDown * factor_, lowestFactor);
        }
    } else {
        lowTime_ = 0;
        steadyTime_ += length;
        if (steadyTime_ >= steadyLimit && factor_ < 1) {
            factor_ = std::min(factor_ + stepUp, 1.0);
            // Starting again at 25 makes the next rise due after 5 more seconds, but one low
            // window puts the count back to 0.
            steadyTime_ = steadyAfterStepUp;
        }
    }
    return factor_ != before;
}

double FrameRateGovernor::evenRate(double target, double refresh, double minimum)
{
    if (!(target > 0))
        return 60;
    if (refresh > 0) {
        // A refresh of 144 and a target of 60 give 2.4, rounded up to 3, hence 48. The 1e-9 stops
        // a quotient a hair above a whole number from being rounded up to the next one.
        const double divisor = std::max(std::ceil(refresh / target - 1e-9), 1.0);
        const double rate = refresh / divisor;
        if (rate >= minimum - 1e-6)
            return rate;
    }
    return target;
}

void FrameSmoothing::reset()
{
    *this = FrameSmoothing();
}

void FrameSmoothing::recordInterval(double dt)
{
    if (!(dt > shortestInterval && dt < longestInterval))
        return;
    if (!average_) {
        misfits_ = 0;
        average_ = dt;
    } else if (dt > misfitAbove * *average_ || dt < misfitBelow * *average_) {
        // With an average of 16.7 ms, intervals above 25 ms or below 10 ms are misfits. Thirty in
        // a row mean a new rhythm and restart the average; one fitting interval clears the count.
        misfits_ += 1;
        if (misfits_ < misfitsToRestart)
            return;
        misfits_ = 0;
        samples_ = 0;
        average_ = dt;
    } else {
        misfits_ = 0;
        *average_ += averageWeight * (dt - *average_);
    }

    samples_ += 1;
    if (samples_ < samplesToDecide)
        return;
    const double k = *average_ / EngineInfo::fixedStep;
    // The distance to the nearest whole number of steps: 0.8 gives 0.2 and switches on, 0.97 gives
    // 0.03 and switches off. Between 0.05 and 0.1 the old state stays, which prevents flicker.
    const double off = std::fabs(k - std::round(k));
    if (isOn_ && off < switchOffBelow)
        isOn_ = false;
    else if (!isOn_ && off > switchOnAbove)
        isOn_ = true;
}

} // namespace kelvara
