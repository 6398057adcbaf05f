/*
 * Changes the world's settings and checks which piles and limits follow, including snow already
 * lying. The piles are put in place by the fixture helpers, without a window sync, and read back
 * directly.
 */
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::testing;

TEST(WorldSettings, LoweringThePileHeightCutsWindowAndDockColumnsButNotTheGround)
{
    auto world = makeWorld();
    auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    auto dock = addVisiblePile(*world, WindowRect::make(dockWindowID, 500, 890, 400, 66, true, false));
    showGround(*world);
    for (Pile* p : { window.get(), dock.get(), world->ground.get() })
        std::fill(p->heights().begin(), p->heights().end(), 15.0);
    world->setMaxPileHeight(10);
    EXPECT_EQ(window->heights()[5], 10);
    // The Dock's columns are cut although its pile carries no limit of its own.
    EXPECT_EQ(dock->heights()[5], 10);
    EXPECT_EQ(world->ground->heights()[5], 15);
    EXPECT_EQ(window->heightLimit, 10);
    EXPECT_FALSE(dock->heightLimit.has_value());
    // Raising it again does not bring the snow back.
    world->setMaxPileHeight(18);
    EXPECT_EQ(window->heights()[5], 10);
    EXPECT_EQ(window->heightLimit, 18);
    // The ground follows its own setting.
    world->setBottomDriftMaxHeight(12);
    EXPECT_EQ(world->ground->heights()[5], 12);
    EXPECT_EQ(world->ground->heightLimit, 12);
}

TEST(WorldSettings, WindowPileLimitsScaleWithTheScreenHeight)
{
    struct Screen {
        double height, limit;
    };
    // The 60 is held to 30 and scaled by height / 956, kept between 1 and 1.5: 1912 gives 2, cut
    // to 1.5, so 45; 900 gives 0.94, raised to 1, so 30; 1200 gives about 37.7.
    for (const Screen s : { Screen { 1912, 45 }, Screen { 900, 30 }, Screen { 1200, 30 * 1200 / 956.0 } }) {
        Simulation world(1500, 3000, nullptr, nullptr, 1470, s.height, 25);
        auto window = addVisiblePile(world, WindowRect::make(7, 400, 300, 400, 300, true, true));
        world.setMaxPileHeight(60);
        EXPECT_DOUBLE_EQ(*window->heightLimit, s.limit) << s.height;
    }
}

TEST(WorldSettings, TheParticleLimitIsBoundedByTheStorage)
{
    auto world = makeWorld();
    // makeWorld passes 3000 as the second argument, and that caps the request; 750 is below it and
    // stands.
    world->setParticleLimit(100000);
    EXPECT_EQ(world->particleLimit(), 3000);
    world->setParticleLimit(750);
    EXPECT_EQ(world->particleLimit(), 750);
    EXPECT_EQ(Simulation::particleStorageFor(2 * 1470, 956), 6000);
}
