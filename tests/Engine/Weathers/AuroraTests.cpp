/*
 * Steps an aurora at 60 steps a second and checks its fades, its clocks, its surges and the
 * formulas behind its curtains. The tests set isOn, call step and read the public fields; the
 * level gates everything else, since clocks and the surge countdown run only while there is light.
 * Expected values sit one step either side of a boundary, which leaves room for the rounding of
 * repeated sums.
 */
#include "Engine/Weathers/Aurora.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;

namespace {

constexpr double dt = 1.0 / 60;

void run(Aurora& aurora, int steps)
{
    for (int k = 0; k < steps; ++k)
        aurora.step(dt);
}

} // namespace

// Each step adds 1/150, so 149 steps stay below 1 and 151 must stop at exactly 1. Fading out takes
// 120 steps: 119 leave some light and 121 none.
TEST(Aurora, FadesInOverTwoAndAHalfSecondsAndOutOverTwo)
{
    Aurora aurora;
    EXPECT_TRUE(aurora.isIdle());
    aurora.isOn = true;
    aurora.step(dt);
    EXPECT_DOUBLE_EQ(aurora.level, 1.0 / 150);
    run(aurora, 148);
    EXPECT_LT(aurora.level, 1);
    run(aurora, 2);
    EXPECT_EQ(aurora.level, 1);

    aurora.isOn = false;
    EXPECT_FALSE(aurora.isIdle());
    run(aurora, 119);
    EXPECT_GT(aurora.level, 0);
    run(aurora, 2);
    EXPECT_EQ(aurora.level, 0);
    EXPECT_TRUE(aurora.isIdle());
}

// Ten seconds in the dark move nothing, so the first surge comes 18 s after the aurora appears,
// however long it was off.
TEST(Aurora, ClocksStandStillWhileDark)
{
    Aurora aurora;
    run(aurora, 600);
    EXPECT_EQ(aurora.time, 0);
    EXPECT_EQ(aurora.rayClock, 0);
    EXPECT_EQ(aurora.nextSurge, 18);

    aurora.isOn = true;
    aurora.step(dt);
    EXPECT_DOUBLE_EQ(aurora.time, dt);
    EXPECT_DOUBLE_EQ(aurora.rayClock, dt);
    EXPECT_DOUBLE_EQ(aurora.nextSurge, 18 - dt);
}

TEST(Aurora, SurgeFadesInSixSecondsAndLiftsStrength)
{
    Aurora aurora;
    aurora.isOn = true;
    // 3.3 s is enough to reach full level and too short for the automatic surge at 18 s.
    run(aurora, 200);
    ASSERT_EQ(aurora.level, 1);
    aurora.surgeNow();
    EXPECT_DOUBLE_EQ(aurora.strength(), 1.4);
    const double clock = aurora.rayClock;
    aurora.step(dt);
    // The surge before its decay drives the rays: three times as fast at full surge.
    EXPECT_NEAR(aurora.rayClock - clock, 3 * dt, 1e-12);
    // With the step above this makes 359 of the 360 steps a surge lasts; two more go safely past
    // its end.
    run(aurora, 6 * 60 - 2);
    EXPECT_GT(aurora.surge, 0);
    run(aurora, 2);
    EXPECT_EQ(aurora.surge, 0);
    EXPECT_DOUBLE_EQ(aurora.strength(), 0.8);
}

TEST(Aurora, AutomaticSurgesComeEveryTwentyFiveToFortyFiveSeconds)
{
    Aurora aurora;
    aurora.isOn = true;
    std::vector<int> surgeSteps;
    for (int k = 1; k <= 400 * 60; ++k) {
        const double before = aurora.surge;
        aurora.step(dt);
        // Surge otherwise only decays, so a rise marks the step on which a new one began.
        if (aurora.surge > before)
            surgeSteps.push_back(k);
    }
    // Even with the longest gaps 400 s hold nine surges, at 18, 63 and so on to 378 s.
    ASSERT_GE(surgeSteps.size(), 8u);
    EXPECT_NEAR(surgeSteps[0], 18 * 60, 1);
    for (std::size_t i = 1; i < surgeSteps.size(); ++i) {
        const double gap = (surgeSteps[i] - surgeSteps[i - 1]) * dt;
        EXPECT_GE(gap, 25 - dt);
        EXPECT_LE(gap, 45 + dt);
    }
}

TEST(Aurora, ReduceMotionHalvesTheRaysAndStopsAutomaticSurges)
{
    Aurora aurora;
    aurora.isOn = true;
    aurora.reduceMotion = true;
    run(aurora, 60 * 60);
    EXPECT_EQ(aurora.surge, 0);
    // The countdown is frozen rather than run down and ignored. A surge asked for by hand still
    // works.
    EXPECT_EQ(aurora.nextSurge, 18);
    EXPECT_NEAR(aurora.rayClock, 0.5 * aurora.time, 1e-9);
    aurora.surgeNow();
    aurora.step(dt);
    EXPECT_GT(aurora.surge, 0.99);
}

TEST(Aurora, NoSurgeStartsWhileFadingOut)
{
    Aurora aurora;
    aurora.isOn = true;
    // About one second is left on the countdown; the 2.5 s that follow would pass it if it could
    // still fire during the fade.
    run(aurora, 17 * 60);
    aurora.isOn = false;
    run(aurora, 150);
    EXPECT_EQ(aurora.surge, 0);
    EXPECT_EQ(aurora.level, 0);
}

TEST(Aurora, CurtainFormulas)
{
    Aurora aurora;
    const Aurora::Curtain& c = Aurora::curtains()[0];
    EXPECT_EQ(c.y0, 290);
    EXPECT_EQ(Aurora::curtains()[1].speed, -0.05);
    // At time zero the edge is its base height plus a wave of 48 and a second one of 0.4 times
    // that at twice the phase.
    EXPECT_DOUBLE_EQ(aurora.lowerEdge(c, 0), 290 + 48 * std::sin(3.0) + 0.4 * 48 * std::sin(6.0));

    const double width = 1470;
    EXPECT_EQ(aurora.rays(c, -60, width), 0);
    EXPECT_EQ(aurora.rays(c, width + 60, width), 0);
    EXPECT_GT(aurora.rays(c, 700, width), 0);
    // Full strength from 160 units in on both sides.
    const double inside = aurora.rays(c, 160, width);
    // The expected value is rebuilt from the same two noise samples, coarse and fine, at x = 160
    // and time zero.
    const double r = Aurora::noise(0.045 * 160 + 30);
    const double fine = Aurora::noise(0.25 * 160 + 60 + 77);
    EXPECT_DOUBLE_EQ(
        inside, 0.9 * (0.18 + 0.82 * r * r) * (0.72 + 0.28 * fine) * (0.85 + 0.15 * std::sin(3.0)));
}

TEST(Aurora, NoiseMeetsItsHashAtWholeNumbersAndIsSmooth)
{
    for (double n : { -3.0, 0.0, 1.0, 17.0 }) {
        const double a = std::sin(127.1 * n) * 43758.5453;
        EXPECT_DOUBLE_EQ(Aurora::noise(n), a - std::floor(a));
        const double e = 1e-6;
        // A shift of 1e-6 must change the value by less than 1e-9, so the slope is flat at whole
        // numbers; straight-line blending would fail here.
        EXPECT_NEAR(Aurora::noise(n + e), Aurora::noise(n), 1e-9);
        EXPECT_NEAR(Aurora::noise(n - e), Aurora::noise(n), 1e-9);
    }
    for (double v = -5; v < 5; v += 0.01) {
        EXPECT_GE(Aurora::noise(v), 0);
        EXPECT_LT(Aurora::noise(v), 1);
    }
}
