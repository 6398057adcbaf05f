/*
 * Checks how firework shells are chosen, aimed and scheduled: single launches, random spots that
 * keep clear of windows, the timed show and the automatic show. A launch adds a shell to sparks,
 * stepping makes it climb, and its burst adds a flash, which is what the tests watch for. Salvos
 * go through a queue first, and countdowns such as nextShell decide when something new starts. All
 * randomness comes from the one generator in fw.rng, so tests can compare its state to prove which
 * draws were taken.
 */
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/World/Simulation.hpp"

#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kelvara;

namespace {

constexpr double dt = 1.0 / 60;
constexpr double width = 1470;
constexpr double height = 956;
constexpr double topInset = 25;
// One step on a fixed screen, shared by the tests; fields not named here keep their defaults.
constexpr FireworksInputs sky { .dt = dt,
    .screen = { .width = width, .height = height, .topInset = topInset } };

} // namespace

TEST(FireworksLaunch, ShellsFollowTheirWeights)
{
    Fireworks fw;
    std::map<FireworkShell, int> counts;
    const int draws = 200000;
    for (int k = 0; k < draws; ++k)
        counts[fw.randomShell()] += 1;
    // Weights are percentages, hence the division by 100. With 200000 draws the spread of a share
    // near 0.27 is about 0.001, so 0.005 leaves a wide margin.
    for (const auto& entry : Fireworks::shellWeights())
        EXPECT_NEAR(counts[entry.shell] / double(draws), entry.weight / 100, 0.005) << int(entry.shell);

    fw.reduceFlashing = true;
    counts.clear();
    for (int k = 0; k < draws; ++k)
        counts[fw.randomShell()] += 1;
    EXPECT_EQ(counts[FireworkShell::strobe], 0);
    EXPECT_NEAR(counts[FireworkShell::peony] / double(draws), 0.27, 0.005);
}

TEST(FireworksLaunch, ShellClimbsToItsBurstPoint)
{
    struct Case {
        double x, y, baseY, expectedSpeed;
        bool burstsAbovePoint;
    };
    // Launch speed is the square root of 720 × climb. From 956 to 400 is a climb of 556; the
    // second point is only 50 above the baseline, so the least climb of 120 is used.
    const Case cases[] = {
        { 700, 400, height, std::sqrt(720 * 556.0), false },
        { 300, height - 50, height, std::sqrt(720 * 120.0),
            true }, // too close to the baseline: the least climb
    };
    for (const Case& c : cases) {
        Fireworks fw(7);
        fw.launch(c.x, c.y, c.baseY);
        ASSERT_EQ(fw.sparks.size(), 1u);
        // Taken as a copy, because stepping changes the list and the launch values are compared
        // first.
        const FireworkSpark shell = fw.sparks[0];
        EXPECT_EQ(shell.kind, FireworkSpark::Kind::shell);
        EXPECT_DOUBLE_EQ(-shell.vy, c.expectedSpeed);
        EXPECT_EQ(shell.y, c.baseY);
        EXPECT_LE(std::fabs(shell.x - c.x), 40);
        int steps = 0;
        // The step limit ends the loop if no burst ever comes.
        while (fw.flashes.empty() && steps < 600) {
            fw.step(sky);
            ++steps;
        }
        ASSERT_EQ(fw.flashes.size(), 1u);
        const FireworkFlash& burst = fw.flashes[0];
        EXPECT_NEAR(burst.x, c.x, 10);
        // It bursts a little short of the peak of its climb.
        const double peak = c.baseY - c.expectedSpeed * c.expectedSpeed / 720;
        EXPECT_GT(burst.y, peak);
        EXPECT_LT(burst.y, peak + 12);
        if (c.burstsAbovePoint) {
            EXPECT_LT(burst.y, c.y);
        }
    }
}

TEST(FireworksLaunch, AClickThatIsNotANumberLaunchesNothing)
{
    Fireworks fw;
    fw.launch(NAN, 300, height);
    fw.launch(300, INFINITY, height);
    EXPECT_TRUE(fw.sparks.empty());
    // The bad input is turned away before any draw, so it cannot shift the random sequence of
    // later launches.
    EXPECT_EQ(fw.rng.state, Fireworks::seed);
}

TEST(FireworksLaunch, RandomSpotsStayInTheBandWithoutWindows)
{
    Fireworks fw;
    for (int k = 0; k < 500; ++k) {
        // Without a mask the band is x 160 to 1310 and y from about 134 to 382.
        const Vec2 p = fw.randomSpot(width, height, topInset);
        EXPECT_GE(p.x, 160);
        EXPECT_LT(p.x, width - 160);
        EXPECT_GE(p.y, 0.14 * height);
        EXPECT_LT(p.y, 0.4 * height);
    }
}

TEST(FireworksLaunch, RandomSpotsAvoidWindows)
{
    auto mask = std::make_shared<WindowMask>();
    Fireworks fw;
    const WindowMask::Rect left = WindowMask::Rect::make(0, 0, 735, 500);
    const WindowMask::Rect windows[] = { left };
    mask->update(windows, width, height);
    for (int k = 0; k < 300; ++k) {
        const Vec2 p = fw.randomSpot(width, height, topInset, mask.get());
        // Spots keep 12 points away from the window: either right of 747 or below 512. The second
        // is lower than the usual band reaches, so the search also looks further down.
        EXPECT_TRUE(p.x >= 735 + 12 || p.y >= 500 + 12) << p.x << ", " << p.y;
    }

    // Windows over the whole taller band leave only the strip under the top inset.
    const WindowMask::Rect band = WindowMask::Rect::make(0, topInset + 20, width, height);
    const WindowMask::Rect cover[] = { band };
    mask->update(cover, width, height);
    for (int k = 0; k < 50; ++k) {
        const Vec2 p = fw.randomSpot(width, height, topInset, mask.get());
        // With a top inset of 25 the strip runs from y 55 to 115.
        EXPECT_GE(p.y, topInset + 30);
        EXPECT_LT(p.y, topInset + 90);
    }

    // In full mode nothing is hidden, and a mask that is gone hides nothing either.
    mask->mode = SnowOverWindows::full;
    for (int k = 0; k < 50; ++k)
        EXPECT_GE(fw.randomSpot(width, height, topInset, mask.get()).y, 0.14 * height);
    mask->mode = SnowOverWindows::none;
    // After the reset mask.get() is null, and randomSpot treats that as having no windows. The
    // mode was put back first so that it cannot be the reason.
    mask.reset();
    for (int k = 0; k < 50; ++k)
        EXPECT_GE(fw.randomSpot(width, height, topInset, mask.get()).y, 0.14 * height);
}

TEST(FireworksLaunch, NewYearShowHasThreeSalvosAndAFinale)
{
    Fireworks fw;
    fw.startShow(60);
    EXPECT_EQ(fw.nextShell, 0);
    std::vector<double> salvoTimes;
    double finaleAt = -1;
    std::size_t queuedAtFinale = 0;
    int singles = 0;
    // One second more than the show lasts, so that its end falls inside the loop.
    for (int k = 0; k < 61 * 60; ++k) {
        // Values from before the step reveal what happened in it: showNextFinale changes when a
        // salvo starts, and nextShell, which otherwise counts down, rises when a single shell goes
        // off.
        const double before = fw.showNextFinale;
        const double remainingBefore = fw.showRemaining;
        const double nextBefore = fw.nextShell;
        fw.step(sky);
        if (fw.showNextFinale != before)
            salvoTimes.push_back(fw.time);
        // The finale begins on the step that takes the remaining time to 6 s or less, 54 s into
        // the show.
        if (remainingBefore > 6 && fw.showRemaining <= 6) {
            finaleAt = fw.time;
            queuedAtFinale = fw.queue.size();
        }
        if (remainingBefore > 0 && fw.nextShell > nextBefore)
            ++singles;
    }
    ASSERT_EQ(salvoTimes.size(), 3u);
    EXPECT_NEAR(salvoTimes[0], 15, 2 * dt);
    EXPECT_NEAR(salvoTimes[1], 30, 2 * dt);
    EXPECT_NEAR(salvoTimes[2], 45, 2 * dt);
    EXPECT_NEAR(finaleAt, 54, 2 * dt);
    EXPECT_EQ(queuedAtFinale, 13u); // fourteen shells; the first leaves at once
    // A shell every 0.37 to 0.93 s.
    EXPECT_GT(singles, 60 / 0.93);
    EXPECT_LT(singles, 60 / 0.37 + 1);
    EXPECT_EQ(fw.showRemaining, 0);
    // Shells and smoke still in the air after the show get 20 s to finish before the idle check.
    for (int k = 0; k < 20 * 60; ++k)
        fw.step(sky);
    EXPECT_TRUE(fw.isIdle());
}

TEST(FireworksLaunch, AFullQueueDropsTheRestOfASalvo)
{
    Fireworks fw;
    fw.prepareStorage();
    // These entries stay queued through the step and leave room for only two more.
    for (int k = 0; k < 30; ++k)
        fw.queue.push_back({ 1000, 100, 100 });
    fw.startShow(60);
    fw.showNextFinale = 0; // the next step brings a salvo
    // Holds back the regular single shell, whose draws would upset the count below.
    fw.nextShell = 10;
    const SplitMix64 before = fw.rng;
    fw.step(sky);
    // Two entries fitted; the one due now left at once.
    EXPECT_EQ(fw.queue.size(), 31u);
    SplitMix64 replay = before;
    // Two salvo entries, the pattern and the shell, then the new shell's first climb: wobble and sheds.
    for (int k = 0; k < 2 * 2 + 1 + 3 + 11; ++k)
        replay.next();
    EXPECT_EQ(replay.state, fw.rng.state);
}

TEST(FireworksLaunch, AutoShowSwitchDrawsOnlyOnTurningOn)
{
    Fireworks fw;
    fw.setAutoShow(true);
    EXPECT_TRUE(fw.storageReady);
    EXPECT_EQ(fw.nextShell, 0.3);
    EXPECT_GE(fw.finaleIn, 22);
    EXPECT_LT(fw.finaleIn, 32);
    const double first = fw.finaleIn;
    const std::uint64_t state = fw.rng.state;
    // Switching on while already on does nothing; a fresh finale time would have changed the
    // generator's state.
    fw.setAutoShow(true);
    EXPECT_EQ(fw.rng.state, state);
    // Switching off leaves the countdown alone, but the next switch on starts again at 0.3 with a
    // newly drawn finale time.
    fw.nextShell = 2;
    fw.setAutoShow(false);
    EXPECT_EQ(fw.nextShell, 2);
    fw.setAutoShow(true);
    EXPECT_EQ(fw.nextShell, 0.3);
    EXPECT_NE(fw.finaleIn, first);
}

TEST(FireworksLaunch, AutoShowLaunchesShellsAndSalvos)
{
    Fireworks fw;
    fw.setAutoShow(true);
    int shells = 0;
    for (int k = 0; k < 60 * 60; ++k) {
        const double nextBefore = fw.nextShell;
        fw.step(sky);
        if (fw.nextShell > nextBefore)
            ++shells;
    }
    // With the defaults a shell every 1.0 to 2.5 s.
    EXPECT_GE(shells, 60 / 2.5);
    // The extra one allows for the first shell, which comes after 0.3 s instead of a full wait.
    EXPECT_LE(shells, 60 / 1.0 + 1);
    fw.setAutoShow(false);
    for (int k = 0; k < 20 * 60; ++k)
        fw.step(sky);
    EXPECT_TRUE(fw.isIdle());
}

TEST(FireworksLaunch, TheWorldStepsFireworksTheSameWayTwice)
{
    // Builds a separate world on each call, so the two runs share nothing and can agree only if
    // stepping is repeatable.
    auto runWorld = [] {
        auto world = kelvara::testing::makeWorld();
        world->isSnowing = false;
        world->fireworks().setAutoShow(true);
        world->fireworks().launchRandom(
            world->width, world->height, world->topInset, world->windowMask.get());
        world->prewarm(20);
        return world;
    };
    const auto a = runWorld();
    const auto b = runWorld();
    // Two empty lists would match trivially, so there must be sparks to compare.
    ASSERT_FALSE(a->fireworks().sparks.empty());
    // Equal generator states mean that both runs took the same number of draws; the positions are
    // then compared exactly, without tolerance.
    EXPECT_EQ(a->fireworks().rng.state, b->fireworks().rng.state);
    ASSERT_EQ(a->fireworks().sparks.size(), b->fireworks().sparks.size());
    for (std::size_t i = 0; i < a->fireworks().sparks.size(); ++i) {
        EXPECT_EQ(a->fireworks().sparks[i].x, b->fireworks().sparks[i].x);
        EXPECT_EQ(a->fireworks().sparks[i].y, b->fireworks().sparks[i].y);
    }
    EXPECT_EQ(a->fireworksInputs().densityScale, 1);
}
