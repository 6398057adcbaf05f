/*
 * Checks a governor that lowers and raises a quality factor by how many frames get drawn, a switch
 * that turns smoothing on when frame intervals do not fit whole steps, and a helper that moves a
 * point along its velocity. No clock is involved: the tests pass in made-up intervals, so each
 * threshold can be hit on an exact call. Governor and switch both carry state from call to call,
 * so the order and number of calls is what is being tested.
 */
#include "Engine/World/FramePacing.hpp"
#include "Engine/World/Particles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kelvara::FrameRateGovernor;
using kelvara::FrameSmoothing;
using kelvara::FramePacing::positionAhead;

namespace {

// 1/16 s is exact in binary, so eight frames close a measuring window at exactly 0.5 s.
constexpr double frame = 0.0625;

// Feeds one half-second window with `drawn` of its eight frames drawn; returns the calls that
// reported a change of factor.
int feedWindow(FrameRateGovernor& governor, int drawn)
{
    // The governor must be at the start of a window, otherwise the eight frames would straddle
    // two. The sum is then 0 or 1, since only the closing frame can report a change.
    int changes = 0;
    for (int i = 0; i < 8; ++i)
        changes += governor.record(i < drawn, frame) ? 1 : 0;
    return changes;
}

} // namespace

TEST(FrameRateGovernor, LosesAQuarterEveryTwoLowSecondsDownToTheFloor)
{
    // At a target of 16, all eight frames drawn in half a second meet the target exactly, and none
    // drawn is as low as it gets.
    FrameRateGovernor governor(16);
    struct Stretch {
        double factor;
        int changes;
    };
    // 0.31640625 × 0.75 would be 0.2373046875: the floor holds at 0.25 and reports no change after.
    const Stretch stretches[]
        = { { 0.75, 1 }, { 0.5625, 1 }, { 0.421875, 1 }, { 0.31640625, 1 }, { 0.25, 1 }, { 0.25, 0 } };
    for (const Stretch& stretch : stretches) {
        int changes = 0;
        // Four windows of 0.5 s make the two low seconds that cost one quarter.
        for (int window = 0; window < 4; ++window)
            changes += feedWindow(governor, 0);
        EXPECT_DOUBLE_EQ(governor.factor(), stretch.factor);
        EXPECT_EQ(changes, stretch.changes);
    }
}

TEST(FrameRateGovernor, ReportsAChangeOnlyOnTheFrameThatClosesTheFourthLowWindow)
{
    FrameRateGovernor governor(16);
    for (int window = 0; window < 3; ++window)
        EXPECT_EQ(feedWindow(governor, 0), 0);
    // Three windows and seven frames come to 1.9375 s, just short of two seconds; the eighth frame
    // completes them.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(governor.record(false, frame));
    EXPECT_TRUE(governor.record(false, frame));
    EXPECT_DOUBLE_EQ(governor.factor(), 0.75);
    // The cut uses up the low time, so the next one needs two new low seconds.
    EXPECT_EQ(governor.lowTime(), 0);
}

TEST(FrameRateGovernor, GainsAfterThirtySteadySecondsThenEveryFive)
{
    FrameRateGovernor governor(16);
    // Eight low windows are 4 s, hence two cuts: 1 × 0.75 × 0.75 = 0.5625.
    for (int window = 0; window < 8; ++window)
        feedWindow(governor, 0);
    ASSERT_DOUBLE_EQ(governor.factor(), 0.5625);

    // 59 windows are 29.5 s and change nothing; the sixtieth reaches 30 s and adds 0.1.
    for (int window = 0; window < 59; ++window)
        EXPECT_EQ(feedWindow(governor, 8), 0);
    EXPECT_EQ(feedWindow(governor, 8), 1);
    EXPECT_DOUBLE_EQ(governor.factor(), 0.6625);
    // The gain sets the steady time back from 30 to 25, not to zero, which is why the next gain
    // takes only ten windows, or 5 s.
    EXPECT_DOUBLE_EQ(governor.steadyTime(), 25);

    for (int window = 0; window < 9; ++window)
        EXPECT_EQ(feedWindow(governor, 8), 0);
    EXPECT_EQ(feedWindow(governor, 8), 1);
    EXPECT_DOUBLE_EQ(governor.factor(), 0.7625);

    // Three more gains: 0.8625, 0.9625, then 1, because the factor is capped where 1.0625 would
    // follow.
    for (int step = 0; step < 3; ++step) {
        for (int window = 0; window < 10; ++window)
            feedWindow(governor, 8);
    }
    EXPECT_DOUBLE_EQ(governor.factor(), 1);
    // At full quality the steady time keeps growing.
    const double steady = governor.steadyTime();
    EXPECT_EQ(feedWindow(governor, 8), 0);
    EXPECT_DOUBLE_EQ(governor.steadyTime(), steady + 0.5);
}

TEST(FrameRateGovernor, ALowWindowInterruptsTheSteadyCount)
{
    FrameRateGovernor governor(16);
    for (int window = 0; window < 4; ++window)
        feedWindow(governor, 0);
    // 25 steady seconds are built up and then lost to a single low window. Had they been kept, the
    // gain would have come after ten more windows instead of sixty.
    for (int window = 0; window < 50; ++window)
        feedWindow(governor, 8);
    feedWindow(governor, 0);
    EXPECT_EQ(governor.steadyTime(), 0);
    for (int window = 0; window < 59; ++window)
        feedWindow(governor, 8);
    EXPECT_DOUBLE_EQ(governor.factor(), 0.75);
    feedWindow(governor, 8);
    EXPECT_DOUBLE_EQ(governor.factor(), 0.85);
}

TEST(FrameRateGovernor, ExactlyFiveSixthsOfTheTargetIsSteady)
{
    struct Case {
        double target;
        int drawn; // of eight frames in half a second
        bool steady;
    };
    // Five sixths of 12 is 10 per second: 5 frames in half a second just reach it, 4 give 8 and
    // miss. For 16 the limit is about 13.3, so 7 frames (14) pass and 6 (12) do not.
    const Case cases[]
        = { { 12, 5, true }, { 12, 4, false }, { 12, 8, true }, { 16, 7, true }, { 16, 6, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", drawn " << c.drawn);
        FrameRateGovernor governor(c.target);
        feedWindow(governor, c.drawn);
        EXPECT_EQ(governor.steadyTime(), c.steady ? 0.5 : 0);
        EXPECT_EQ(governor.lowTime(), c.steady ? 0 : 0.5);
    }
}

TEST(FrameRateGovernor, AStallRestartsOnlyTheMeasuringWindow)
{
    // NaN compares false with everything, so it needs a check that rejects whatever is not inside
    // the valid range. The value 0.25 itself already counts as a stall.
    const double stalls[] = { 0.25, 0, -0.01, 1.5, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity() };
    for (double stall : stalls) {
        SCOPED_TRACE(stall);
        FrameRateGovernor governor(16);
        feedWindow(governor, 0);
        feedWindow(governor, 0);
        governor.record(true, frame);
        governor.record(true, frame);
        EXPECT_FALSE(governor.record(true, stall));
        EXPECT_EQ(governor.windowTime(), 0);
        EXPECT_EQ(governor.windowFrames(), 0);
        // The two low windows fed before the stall keep their full second; only the two frames of
        // the open window are dropped.
        EXPECT_EQ(governor.lowTime(), 1.0);
        EXPECT_DOUBLE_EQ(governor.factor(), 1);
    }
}

TEST(FrameRateGovernor, SkippedFramesAddTimeButNotThemselves)
{
    FrameRateGovernor governor(16);
    governor.record(false, frame);
    governor.record(true, frame);
    EXPECT_EQ(governor.windowTime(), 2 * frame);
    EXPECT_EQ(governor.windowFrames(), 1);
}

TEST(FrameRateGovernor, AssigningTheTargetAlwaysResets)
{
    FrameRateGovernor governor(16);
    // Four windows cause a cut and the fifth leaves 0.5 s of low time; the single frame after them
    // opens a window. The reset thus has something to clear in factor, low time and window.
    for (int window = 0; window < 5; ++window)
        feedWindow(governor, 0);
    governor.record(true, frame);
    ASSERT_DOUBLE_EQ(governor.factor(), 0.75);

    // The same value as before: assigning an equal target must still reset.
    governor.setTargetFPS(16);
    EXPECT_EQ(governor.targetFPS(), 16);
    EXPECT_EQ(governor.factor(), 1);
    EXPECT_EQ(governor.windowTime(), 0);
    EXPECT_EQ(governor.windowFrames(), 0);
    EXPECT_EQ(governor.lowTime(), 0);
    EXPECT_EQ(governor.steadyTime(), 0);

    feedWindow(governor, 0);
    // A plain reset keeps the target.
    governor.reset();
    EXPECT_EQ(governor.targetFPS(), 16);
    EXPECT_EQ(governor.lowTime(), 0);
}

TEST(FrameRateGovernor, EvenRateDividesTheRefreshEvenly)
{
    struct Case {
        double target, refresh, minimum, expected;
    };
    // The result is the refresh rate divided by the smallest whole number that brings it down to
    // the target: 144 / 2 = 72 is above 60, so 144 / 3 = 48. For 30 on 144, 144 / 5 = 28.8 is
    // under the minimum, so 30 is returned. Without a usable refresh rate the target stands, and a
    // target of zero or less gives 60.
    const Case cases[] = {
        { 60, 120, 30, 60 },
        { 60, 144, 30, 48 },
        { 60, 75, 30, 37.5 },
        { 60, 50, 30, 50 },
        { 30, 144, 30, 30 },
        { 60, 60, 30, 60 },
        { 30, 60, 30, 30 },
        { 60, 59.94, 30, 59.94 },
        { 0, 144, 30, 60 },
        { -5, 0, 30, 60 },
        { 60, 0, 30, 60 },
        { 45, 0, 30, 45 },
        { 30, 120, 30, 30 },
        { 24, 144, 24, 24 },
        { 90, 60, 30, 60 },
        // Rounding: 269.73 / 29.97 comes out a hair above 9, 20.7 / 3 a hair below 6.9.
        { 29.97, 269.73, 20, 29.97 },
        { 10, 20.7, 6.9, 6.9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " on " << c.refresh << " Hz, minimum " << c.minimum);
        EXPECT_DOUBLE_EQ(FrameRateGovernor::evenRate(c.target, c.refresh, c.minimum), c.expected);
    }
}

TEST(FrameSmoothing, ComesOnOnlyWhereFramesMissWholeSteps)
{
    struct Case {
        double hertz;
        bool on;
    };
    // Measured in steps of 1/60 s, 60 Hz is 1 step and 30 Hz is 2, both whole. 120 Hz is 0.5, 50
    // Hz is 1.2, 144 Hz about 0.42 and 40 Hz 1.5.
    const Case cases[]
        = { { 60, false }, { 30, false }, { 120, true }, { 50, true }, { 144, true }, { 40, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        FrameSmoothing smoothing;
        for (int i = 0; i < 9; ++i)
            smoothing.recordInterval(1 / c.hertz);
        EXPECT_FALSE(smoothing.isOn()) << "no decision before the tenth sample";
        smoothing.recordInterval(1 / c.hertz);
        EXPECT_EQ(smoothing.isOn(), c.on);
        EXPECT_EQ(smoothing.samples(), 10);
    }
}

TEST(FrameSmoothing, IgnoresIntervalsOutsideItsRange)
{
    // 0.05 is already too long, while the 0.04 used in the next test is still accepted.
    for (double dt : { 0.05, 0.001, 0.0, -1.0, 0.2, std::numeric_limits<double>::quiet_NaN() }) {
        SCOPED_TRACE(dt);
        FrameSmoothing smoothing;
        smoothing.recordInterval(dt);
        EXPECT_FALSE(smoothing.average().has_value());
        EXPECT_EQ(smoothing.samples(), 0);
    }
}

TEST(FrameSmoothing, MisfitsRestartTheAverageOnlyOnTheThirtiethInARow)
{
    FrameSmoothing smoothing;
    for (int i = 0; i < 5; ++i)
        smoothing.recordInterval(1.0 / 60);
    // 0.04 is 2.4 times the learned average. Misfits are only counted and leave the average and
    // its samples alone; one fitting interval clears the count.
    for (int i = 0; i < 29; ++i)
        smoothing.recordInterval(0.04);
    EXPECT_EQ(smoothing.misfits(), 29);
    EXPECT_EQ(smoothing.samples(), 5);
    smoothing.recordInterval(1.0 / 60);
    EXPECT_EQ(smoothing.misfits(), 0);
    EXPECT_EQ(smoothing.samples(), 6);

    // The thirtieth misfit starts a new average with itself as the first sample.
    for (int i = 0; i < 30; ++i)
        smoothing.recordInterval(1.0 / 120);
    EXPECT_EQ(smoothing.misfits(), 0);
    EXPECT_EQ(smoothing.samples(), 1);
    EXPECT_DOUBLE_EQ(*smoothing.average(), 1.0 / 120);

    // The restart was sample 1, so the decision comes on the ninth further sample.
    for (int i = 0; i < 8; ++i)
        smoothing.recordInterval(1.0 / 120);
    EXPECT_FALSE(smoothing.isOn());
    smoothing.recordInterval(1.0 / 120);
    EXPECT_TRUE(smoothing.isOn());
}

TEST(FrameSmoothing, HoldsItsStateBetweenTheTwoThresholds)
{
    // k = 1.07 lies between the off (0.05) and on (0.1) thresholds.
    const double between = 1.07 / 60;
    FrameSmoothing off;
    for (int i = 0; i < 200; ++i)
        off.recordInterval(between);
    EXPECT_FALSE(off.isOn());

    FrameSmoothing on;
    // 0.02 is 1.2 steps, clearly off a whole number, so this one starts switched on. The interval
    // in between is close enough to 0.02 to count as fitting, so the average glides to it without
    // a restart, and the same input leaves one switch off and the other on.
    for (int i = 0; i < 10; ++i)
        on.recordInterval(0.02);
    ASSERT_TRUE(on.isOn());
    for (int i = 0; i < 200; ++i)
        on.recordInterval(between);
    EXPECT_NEAR(*on.average(), between, 1e-6);
    EXPECT_TRUE(on.isOn());

    on.reset();
    EXPECT_FALSE(on.isOn());
    EXPECT_FALSE(on.average().has_value());
    EXPECT_EQ(on.samples(), 0);
}

TEST(FrameSmoothing, SwitchesOffWhenTheDisplayReturnsToWholeSteps)
{
    FrameSmoothing smoothing;
    for (int i = 0; i < 10; ++i)
        smoothing.recordInterval(1.0 / 120);
    ASSERT_TRUE(smoothing.isOn());
    // 1/60 s is twice the learned average: thirty misfits restart it.
    for (int i = 0; i < 38; ++i)
        smoothing.recordInterval(1.0 / 60);
    EXPECT_TRUE(smoothing.isOn());
    smoothing.recordInterval(1.0 / 60);
    EXPECT_FALSE(smoothing.isOn());
}

TEST(FramePacing, PositionAheadMovesAlongTheVelocity)
{
    using kelvara::Vec2;
    EXPECT_EQ(positionAhead(10, 20, 60, -30, 0.5), (Vec2 { 40, 5 }));
    EXPECT_EQ(positionAhead(10, 20, 60, -30, 0), (Vec2 { 10, 20 }));

    kelvara::Particle flake;
    flake.x = 100;
    flake.y = 50;
    flake.vx = -12;
    flake.vy = 90;
    // 100 − 12/64 = 99.8125 and 50 + 90/64 = 51.40625; both are exact in binary, so comparing for
    // equality works.
    EXPECT_EQ(flake.positionAhead(1.0 / 64), (Vec2 { 99.8125, 51.40625 }));
}
