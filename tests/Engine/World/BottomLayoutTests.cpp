// The bottom of a 1366 × 768 screen as the desktops lay it out: a narrow dock beside the ground, a panel
// across the whole bottom that ends the world at its top edge (the world is then 738 tall and the panel
// lies below it), and what that panel would do if it were taken for the Dock.
#include "Engine/Fox/FoxState.hpp"
#include "Engine/Toys/SnowToys.hpp"
#include "Engine/World/Simulation.hpp"
#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace kelvara;
using namespace kelvara::scenario;

namespace {

constexpr double screenWidth = 1366;
constexpr double screenHeight = 768;
constexpr double panelHeight = 30;
constexpr std::uint32_t panelID = 77;

struct Layout {
    std::string name;
    double worldHeight;
    std::optional<WindowRect> dock;
    std::vector<WindowRect> bottomWindows; // non-snow windows along the bottom, as the poll lists them
    bool groundToPlayOn;
};

std::vector<Layout> layouts()
{
    const double floor = screenHeight - panelHeight;
    return {
        { "narrow dock", screenHeight,
            WindowRect::make(dockWindowID, 433, screenHeight - 68, 500, 68, true, false), {}, true },
        { "full-width panel as the floor", floor, std::nullopt,
            { WindowRect::make(panelID, 0, floor, screenWidth, panelHeight, false, false) }, true },
        { "full-width panel taken for the Dock", screenHeight,
            WindowRect::make(dockWindowID, 0, floor, screenWidth, panelHeight, true, false), {}, false },
    };
}

Scenario startOn(const Layout& layout)
{
    ScenarioDef def;
    def.width = screenWidth;
    def.height = layout.worldHeight;
    def.dock = layout.dock;
    def.windows = layout.bottomWindows;
    def.windows.push_back(WindowRect::make(5, 200, 120, 600, 400, true, true));
    def.particleLimit = 400;
    def.particleStorage = 400;
    Scenario scenario(def);
    scenario.start(2);
    return scenario;
}

TEST(BottomLayouts, SnowmenFoxAndSlingshotStandOnTheGroundOfEachLayout)
{
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        Scenario scenario = startOn(layout);
        Simulation& world = scenario.world();
        EXPECT_EQ(world.ground->hasSpans(), layout.groundToPlayOn);
        EXPECT_EQ(summonSnowmen(world) > 0, layout.groundToPlayOn);
        EXPECT_EQ(sendFox(world), layout.groundToPlayOn);
        if (!layout.groundToPlayOn)
            continue;
        // The ground under the panel's top runs across the whole width.
        const Span& whole = world.ground->spans.front();
        if (!layout.dock) {
            EXPECT_EQ(world.ground->spans.size(), 1u);
            EXPECT_EQ(whole.minX, 0);
            EXPECT_EQ(whole.maxX, screenWidth);
        }

        ASSERT_TRUE(placeSlingshot(world, std::nullopt));
        const Slingshot& sling = *world.toys.slingshot;
        EXPECT_GE(sling.x, Slingshot::sideMargin);
        EXPECT_LE(sling.x, screenWidth - Slingshot::sideMargin);
        EXPECT_LE(sling.y, layout.worldHeight);
        EXPECT_GT(sling.y, layout.worldHeight - 40);

        // The walkers and the fox arrive on the ground, never below the world.
        scenario.run(20);
        ASSERT_TRUE(world.foxState.visitor.has_value());
        EXPECT_LE(world.foxState.visitor->y, layout.worldHeight);
        EXPECT_GT(world.foxState.visitor->y, layout.worldHeight - 30);
        ASSERT_FALSE(world.toys.snowmen.empty());
        for (const Snowball& ball : world.toys.balls)
            EXPECT_LT(ball.y, layout.worldHeight); // resting in the snow on the ground, not under it
    }
}

} // namespace
