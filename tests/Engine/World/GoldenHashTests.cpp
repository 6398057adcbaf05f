#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kelvara;

// Fixed outcomes: a refactor that must not change what happens keeps these hashes. A change that means to
// change the outcome updates the value here and says why in its commit.

namespace {

// The sample desktop snows for half a minute after the prewarm; then the front window moves away and the
// snow goes on falling on what it uncovered.
std::uint64_t snowOnTheSampleDesktop()
{
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    run.start();
    run.run(30);
    std::vector<WindowRect> moved = scenario::sampleWindows();
    moved.front().x += 300;
    moved.front().y += 120;
    run.setWindows(moved);
    run.run(10);
    return scenario::stateHash(run.world());
}

} // namespace

TEST(GoldenHash, SnowOnTheSampleDesktopEndsInTheCheckedInState)
{
    EXPECT_EQ(snowOnTheSampleDesktop(), 0xd404e0dd2bf2620aULL);
}
