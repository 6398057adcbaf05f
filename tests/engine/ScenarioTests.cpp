/*
 * Checks the scenario harness itself: equal definitions must end in equal worlds, the state hash
 * must notice a small change, and time, frame count and storage must follow from the definition
 * and the seconds run.
 */
#include "support/Scenario.hpp"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

scenario::ScenarioDef sampleDef()
{
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    def.dock = scenario::sampleDock();
    return def;
}

} // namespace

TEST(Scenario, TwoRunsOfTheSameScenarioEndInTheSameState)
{
    scenario::Scenario first(sampleDef());
    scenario::Scenario second(sampleDef());
    first.start();
    second.start();
    first.run(20);
    second.run(20);
    EXPECT_EQ(scenario::stateHash(first.world()), scenario::stateHash(second.world()));
    EXPECT_EQ(first.world().time, second.world().time);
    EXPECT_EQ(first.world().wind, second.world().wind);
}

TEST(Scenario, StateHashSeesAChange)
{
    scenario::Scenario run(sampleDef());
    run.start(1);
    const auto before = scenario::stateHash(run.world());
    // A hash that ignored the ground heights would let the comparison of two runs pass too easily,
    // so one column changes by a quarter.
    run.world().ground->heights()[5] += 0.25;
    EXPECT_NE(scenario::stateHash(run.world()), before);
}

TEST(Scenario, RunsFramesAndPrewarmsLikeTheApplication)
{
    scenario::Scenario run(sampleDef());
    run.start();
    // The default start leaves the time at 12; run(2) adds 120 frames of 1/60 s, giving 14. The
    // prewarm isn't counted in frames().
    EXPECT_NEAR(run.world().time, 12, 1e-9);
    run.run(2);
    EXPECT_EQ(run.frames(), 120);
    EXPECT_NEAR(run.world().time, 14, 1e-9);
    EXPECT_EQ(run.world().windowMask->rects.size(), 4u);
    EXPECT_EQ(run.builder().pileClearance, 27);
}

TEST(Scenario, LargeScreenGetsTheLargestStorage)
{
    scenario::ScenarioDef def;
    def.width = 2940;
    def.height = 1912;
    scenario::Scenario run(def);
    EXPECT_EQ(run.world().layers[Depth::far].capacity, 12000);
    EXPECT_EQ(run.world().areaScale(), 4);
}
