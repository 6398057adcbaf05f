/*
 * Runs whole scenarios, with windows, a Dock and weather, through the support harness and checks
 * that the parts fit together. A scenario is built from a definition, started with a prewarm and
 * then run for a number of seconds in frames; the world can be read or changed between these
 * calls. A hash of the state serves to compare runs, and the last test follows window rectangles
 * through to the piles that answer queries.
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

// Compares without tolerance: the same definition must give the same results to the last bit, so
// any random or timed input has to repeat exactly.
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

// A quarter point in a single ground column is enough to change the hash, so equal hashes do not
// merely reflect the number of piles or particles.
TEST(Scenario, StateHashSeesAChange)
{
    scenario::Scenario run(sampleDef());
    run.start(1);
    const auto before = scenario::stateHash(run.world());
    run.world().ground->heights()[5] += 0.25;
    EXPECT_NE(scenario::stateHash(run.world()), before);
}

// Starting without an argument prewarms 12 seconds. Only the 2 × 60 frames that follow are
// counted, while the world's time includes both parts. The tolerance allows for the rounding of
// many small steps.
TEST(Scenario, RunsFramesAndPrewarmsLikeTheApplication)
{
    scenario::Scenario run(sampleDef());
    run.start();
    EXPECT_NEAR(run.world().time, 12, 1e-9);
    run.run(2);
    EXPECT_EQ(run.frames(), 120);
    EXPECT_NEAR(run.world().time, 14, 1e-9);
    EXPECT_EQ(run.world().windowMask->rects.size(), 4u);
    EXPECT_EQ(run.builder().pileClearance, 27);
}

// Both sides are twice those of a 1470 × 956 screen, so the area scale is 4 and each layer's
// storage is 4 × 3000.
TEST(Scenario, LargeScreenGetsTheLargestStorage)
{
    scenario::ScenarioDef def;
    def.width = 2940;
    def.height = 1912;
    scenario::Scenario run(def);
    EXPECT_EQ(run.world().layers[Depth::far].capacity, 12000);
    EXPECT_EQ(run.world().areaScale(), 4);
}

// The columns of window 101 begin 8 points inside each side, at 188 and 692, but it hides what
// lies behind it up to its full right side, 180 + 520 = 700. That is why the visible stretch of
// window 102 starts at 700.
TEST(Scenario, WindowsBecomeSurfacesAndPilesThatAnswerQueries)
{
    scenario::Scenario run(sampleDef());
    run.start(0.5);
    Simulation& world = run.world();
    // The Dock stands in front; window 101 at (180, 140, 520 wide) is the front window: its whole top edge
    // holds snow.
    ASSERT_EQ(run.builder().surfaces.front().windowID, dockWindowID);
    ASSERT_EQ(run.builder().surfaces[1].windowID, 101u);
    Pile* front = world.pile(101);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->originX, 188);
    EXPECT_EQ(front->columnCount(), 126); // ceil(504 / 4)
    EXPECT_EQ(front->spans, (std::vector<Span> { { 188, 692 } }));
    EXPECT_EQ(world.pile(dockWindowID)->growth, 2);
    EXPECT_EQ(world.pile(groundWindowID), world.ground.get());
    EXPECT_EQ(world.ground->spans, (std::vector<Span> { { 0, 420 }, { 1050, 1470 } }));

    // Window 102 behind it keeps only the stretch right of window 101.
    EXPECT_EQ(world.pile(102)->spans, (std::vector<Span> { { 700, 1192 } }));

    front->heights()[30] = 6; // x 308..312
    // The window's edge is at 140, and 6 points of snow raise the surface to 134.
    EXPECT_DOUBLE_EQ(*front->surfaceY(310), 134);
    const auto hit = world.pileAt(310, 135, 120);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->pile, front);
    EXPECT_EQ(hit->column, 30);
    EXPECT_TRUE(world.snowAt(310, 132).has_value());
    // The grab zone starts 4 points above the snow, at 130, so 129 is just outside it.
    EXPECT_FALSE(world.snowAt(310, 129).has_value());
    // This flake began its step at 136, two points under the snow top, so it counts as already
    // inside.
    EXPECT_FALSE(world.pileAt(310, 135, 136).has_value());
}
