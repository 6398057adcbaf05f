/*
 * Takes one slingshot through its whole life under the pointer: hit test, pouch grab, pull,
 * release, then carrying it by its frame. The presses are handed the world on each call, and the
 * slingshot, its arc and the shot count are read back from world.toys. Each step relies on the
 * state the one before it left, so the order matters.
 */
#include "Kelvara/View/WorldPresses.hpp"

#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Simulation.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// A slingshot standing in ground snow, played with through the presses as the weather view does.
TEST(WorldPresses, TheSlingshotIsLoadedPulledAndFiredThroughThePresses)
{
    Simulation world(100, 100, std::make_shared<SnowEffect>(), nullptr, 800, 600, 24);
    world.isSnowing = false;
    // A single span across the full width, with every height at 10, gives the slingshot level snow
    // wherever it is put.
    world.ground->spans.assign(1, Span { 0, world.width });
    world.visiblePiles.push_back(world.ground);
    for (double& h : world.ground->heights())
        h = 10;
    WorldPresses presses;
    EXPECT_FALSE(presses.slingshotPart(world, { 300, 500 }));

    ASSERT_TRUE(placeSlingshot(world, 300));
    world.toys.slingshot->phase = Slingshot::Phase::standing;
    const Vec2 pouch = world.toys.slingshot->pouchPosition(false);
    EXPECT_EQ(presses.slingshotPart(world, { pouch.x, pouch.y }), SlingshotPart::pouch);
    EXPECT_EQ(presses.slingshotPart(world, { world.toys.slingshot->x, world.toys.slingshot->y - 40 }),
        SlingshotPart::frame);

    EXPECT_FALSE(presses.slingshotLoaded(world));
    presses.grabSlingshotPouch(world);
    EXPECT_TRUE(presses.slingshotLoaded(world));
    // The arc has to exist while the pouch is still held, before release counts the shot.
    presses.pullSlingshot(world, { pouch.x - 80, pouch.y + 40 });
    EXPECT_FALSE(world.toys.slingshotArc.empty());
    presses.releaseSlingshot(world);
    EXPECT_EQ(world.toys.slingshotShots, 1);
    EXPECT_FALSE(presses.slingshotLoaded(world));

    presses.grabSlingshot(world, { world.toys.slingshot->x, world.toys.slingshot->y - 40 });
    presses.carrySlingshot(world, { 500, 300 });
    EXPECT_DOUBLE_EQ(world.toys.slingshot->x, 500);
    presses.dropSlingshot(world);
    EXPECT_FALSE(world.toys.slingshot->carried);
}

} // namespace
} // namespace kelvara::app
