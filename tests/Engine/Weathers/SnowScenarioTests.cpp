#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kelvara;

namespace {

// A 1470 × 956 screen with one window, 7 at (200, 300), 800 × 500, synced every sixth frame.
scenario::ScenarioDef oneWindow()
{
    scenario::ScenarioDef def;
    def.windows = { WindowRect::make(7, 200, 300, 800, 500, true, true) };
    return def;
}

double deepest(const Pile& pile)
{
    const auto& h = pile.heights();
    return h.empty() ? 0.0 : *std::max_element(h.begin(), h.end());
}

} // namespace

TEST(SnowScenario, SnowSettlesOnTheWindowAndTheGroundWithinTheirLimits)
{
    scenario::Scenario run(oneWindow());
    run.start();
    Simulation& world = run.world();
    const Pile* window = world.pile(7);
    ASSERT_NE(window, nullptr);
    const double windowLimit = std::min(30.0, world.maxPileHeight());
    // Checked all along, not only at the end: no column ever passes its limit.
    for (int second = 0; second < 30; ++second) {
        run.run(1);
        ASSERT_LE(deepest(*window), windowLimit) << second;
        ASSERT_LE(deepest(*world.ground), 22) << second;
    }
    EXPECT_GT(window->totalSnow(), 100);
    EXPECT_GT(world.ground->totalSnow(), 20);
    EXPECT_GT(world.layers.count(), 300);
    // The window ends above the drift band: the ground lies along the whole bottom.
    EXPECT_EQ(world.ground->spans, (std::vector<Span> { { 0, 1470 } }));
}

TEST(SnowScenario, KeepingWindowsClearLeavesTheWindowBareWhileTheGroundGrows)
{
    scenario::ScenarioDef def = oneWindow();
    scenario::Scenario run(def);
    run.world().keepWindowsClear = true;
    run.start();
    Simulation& world = run.world();
    const double groundBefore = world.ground->totalSnow();
    for (int second = 0; second < 30; ++second) {
        run.run(1);
        ASSERT_EQ(world.pile(7)->totalSnow(), 0) << second;
    }
    EXPECT_GT(world.ground->totalSnow(), groundBefore + 10);
    // The flakes still show where they touch the window.
    EXPECT_FALSE(world.pile(7)->settled.empty());
}

TEST(SnowScenario, TwoRunsOfHeavySnowOnAWindowAreIdentical)
{
    std::uint64_t hashes[2] {};
    double snow[2] {};
    for (int i = 0; i < 2; ++i) {
        scenario::Scenario run(oneWindow());
        run.world().heavySnow = true;
        run.world().setParticleLimit(3000);
        run.start();
        run.run(30);
        hashes[i] = scenario::stateHash(run.world());
        snow[i] = run.world().pile(7)->totalSnow();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(snow[0], snow[1]);
}

TEST(SnowScenario, AnotherSeedGivesOtherSnow)
{
    scenario::ScenarioDef def = oneWindow();
    scenario::Scenario first(def);
    def.seed = 12345;
    scenario::Scenario second(def);
    first.start(2);
    second.start(2);
    EXPECT_NE(scenario::stateHash(first.world()), scenario::stateHash(second.world()));
}

TEST(SnowScenario, AWindowSpanningTwoScreensIsSettledByOneWorldAtATime)
{
    // Screen A at x 0 and screen B right of it; window 7 straddles the border, then moves onto B.
    auto store = std::make_shared<SnowStore>();
    scenario::ScenarioDef defA = oneWindow();
    defA.store = store;
    defA.windows = { WindowRect::make(7, 1200, 300, 600, 400, true, true) };
    scenario::ScenarioDef defB = defA;
    defB.windows = { WindowRect::make(7, 1200 - 1470, 300, 600, 400, true, true) };
    scenario::Scenario a(defA);
    scenario::Scenario b(defB);
    a.start(0);
    b.start(0);
    a.run(10);
    b.run(10);
    const Pile* onA = a.world().pile(7);
    const Pile* onB = b.world().pile(7);
    ASSERT_TRUE(onA && onB);
    EXPECT_EQ(onA->snow, onB->snow);
    EXPECT_TRUE(onA->settlesHere);
    EXPECT_FALSE(onB->settlesHere);
    EXPECT_GT(onA->totalSnow(), 0);

    // The window leaves A (still listed there, but beyond its right edge): B settles it from now on.
    a.setWindows({ WindowRect::make(7, 1500, 300, 600, 400, true, true) });
    b.setWindows({ WindowRect::make(7, 30, 300, 600, 400, true, true) });
    a.run(1);
    b.run(1);
    EXPECT_FALSE(a.world().pile(7)->hasSpans());
    EXPECT_TRUE(b.world().pile(7)->settlesHere);
    EXPECT_EQ(b.world().pile(7)->snow->liveSettler(), &b.world());
    EXPECT_GT(b.world().pile(7)->totalSnow(), 0); // the snow came along
}
