/*
 * Pushes NaN, infinities and enormous numbers through surface building, window syncing, stepping
 * and position queries, and through the screen size itself. Results are mostly ignored: a test
 * passes if nothing crashes and no pile or ground exceeds 8192 columns. One world and one builder
 * serve all combinations, so damage left by one can still show in a later one.
 */
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace kelvara;
using namespace kelvara::testing;

// Window geometry comes from other programs: whatever it holds, nothing may trap, overflow an integer
// conversion or allocate without bound.
TEST(HostileGeometry, NonFiniteAndHugeWindowsPassThroughSurfacesSyncAndSteps)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values { nan, inf, -inf, 1e300, -1e300, 1e18, 0, 100 };
    auto store = std::make_shared<SnowStore>();
    auto world = makeWorld(nullptr, store);
    SurfaceBuilder builder;
    // Moves on by three each pass, so the ordinary windows are new to the world every time (1 to
    // 3, then 4 to 6), while the Dock keeps its id and changes shape.
    std::uint32_t id = 1;
    for (const double a : values) {
        for (const double b : values) {
            const std::vector<WindowRect> windows {
                WindowRect::make(id, a, 200, b, 300, true, true),
                WindowRect::make(id + 1, 100, a, 400, b, true, true),
                WindowRect::make(id + 2, b, a, a, b, true, true),
                WindowRect::make(dockWindowID, a, 900, b, 56, true, false),
            };
            // The builder has to be filled first, because the sync is handed its surfaces.
            builder.build(windows, world->width, world->height, world->topInset);
            world->syncWindows(builder, windows, std::nullopt, true, {});
            world->advance(1.0 / 60);
            for (const auto& [pileID, pile] : world->piles) {
                ASSERT_LE(pile->columnCount(), 8192) << pileID;
                (void)pile->surfaceY(a);
                (void)world->pileAt(a, b, a);
                (void)world->snowAt(b, a);
            }
            stampTrack(*world, a, 1.5);
            id += 3;
        }
    }
    SUCCEED();
}

TEST(HostileGeometry, NonFiniteScreenSizesMakeAWorkingWorld)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Simulation world(1500, Simulation::particleStorageFor(nan, 1e300), nullptr, nullptr, nan, 1e300, 25);
    EXPECT_EQ(world.layers[Depth::far].capacity, 3000);
    world.prewarm(1);
    // Now the width is huge and the height NaN, the reverse of the construction above.
    world.resize(1e300, nan, 25);
    world.advance(0.05);
    EXPECT_LE(world.ground->columnCount(), 8192);
}
