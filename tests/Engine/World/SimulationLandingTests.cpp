/*
 * Steps a simulated world with hand-placed flakes and checks which of them land, settle, pass
 * through, fade or melt away. The Landing fixture turns snowfall off and shows one window whose
 * top edge lies at y 300, so the particle stores hold just what a test pushes into them. Setup
 * comes before step(), because landing, melting and fading happen inside that call; the effect's
 * counters, the pile heights and the particle counts are read afterwards.
 */
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

class Landing : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedEffect> effect = std::make_shared<ScriptedEffect>();
    std::unique_ptr<Simulation> world = makeWorld(effect);
    std::shared_ptr<Pile> window;

    void SetUp() override
    {
        world->isSnowing = false;
        window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
        showGround(*world);
    }

    // A flake that crosses the window's edge at y 300 in the next step.
    void dropOnWindow(Depth depth, double vy = 120)
    {
        // With vy 120 and a step of 1/60 second the flake moves 2 points, from 299 to 301, so the
        // edge lies between its two positions.
        world->layers.store(depth).particles.push_back(fallingFlake(500, 299, vy));
    }
};

} // namespace

TEST_F(Landing, MiddleFlakeLandsAndIsRemoved)
{
    dropOnWindow(Depth::middle);
    world->step();
    EXPECT_EQ(effect->landings, 1);
    EXPECT_EQ(world->layers.count(), 0);
    EXPECT_EQ(effect->tends, 1);
}

TEST_F(Landing, FarAndCloseFlakesPassThrough)
{
    dropOnWindow(Depth::far);
    dropOnWindow(Depth::close);
    world->step();
    EXPECT_EQ(effect->landings, 0);
    EXPECT_EQ(world->layers.count(), 2);
}

TEST_F(Landing, RisingOrNonLandingFlakesDoNotLand)
{
    // This flake crosses the same edge upwards, from 301 to 299, so its direction rules it out.
    // The second one falls, but its lands flag is off.
    world->layers.store(Depth::middle).particles.push_back(fallingFlake(500, 301, -120));
    Particle passer = fallingFlake(500, 299, 120);
    passer.lands = false;
    world->layers.store(Depth::middle).particles.push_back(passer);
    world->step();
    EXPECT_EQ(effect->landings, 0);
    EXPECT_EQ(world->layers.count(), 2);
}

TEST_F(Landing, WithoutPilingFlakesOnlySettleWhileTheMaskIsLight)
{
    world->setPiling(false);
    const std::vector<WindowMask::Rect> rects { WindowMask::Rect::make(400, 300, 400, 300) };
    world->updateWindowMask(rects);
    dropOnWindow(Depth::middle);
    world->step();
    EXPECT_EQ(effect->landings, 0);
    EXPECT_EQ(window->settled.size(), 1u);
    EXPECT_EQ(window->totalSnow(), 0);
    EXPECT_EQ(world->layers.count(), 0);

    world->windowMask->mode = SnowOverWindows::full;
    dropOnWindow(Depth::middle);
    world->step();
    EXPECT_EQ(world->layers.count(), 1);
    EXPECT_EQ(window->settled.size(), 1u);
}

TEST_F(Landing, KeepWindowsClearSettlesOnWindowsButPilesOnTheGround)
{
    world->keepWindowsClear = true;
    dropOnWindow(Depth::middle);
    world->layers.store(Depth::middle).particles.push_back(fallingFlake(100, 955, 120));
    world->step();
    EXPECT_EQ(window->settled.size(), 1u);
    EXPECT_EQ(effect->landings, 1);

    // Filled after the first step, so exactly ten steps of melting follow: the window loses 3 per
    // second, 0.5 here, and the ground 0.03 per second, 0.005 here.
    std::fill(window->heights().begin(), window->heights().end(), 1.0);
    world->ground->heights()[0] = 1;
    for (int i = 0; i < 10; ++i)
        world->step();
    EXPECT_NEAR(window->heights()[0], 1 - 10 * 3.0 / 60, 1e-12);
    EXPECT_NEAR(world->ground->heights()[0], 1 - 10 * 0.03 / 60, 1e-12);
}

TEST_F(Landing, GroundFlakeBesideTheDockMovesToItsColumnCentre)
{
    world->dockBox = WindowRect::make(dockWindowID, 600, 900, 300, 56, true, false);
    // The gap from 600 to 900 matches the dock box. The flake at 650 falls into it, and columns
    // are 4 points wide, so the last one before the gap starts at 596.
    world->ground->spans = { { 0, 600 }, { 900, 1470 } };
    world->layers.store(Depth::middle).particles.push_back(fallingFlake(650, 955, 120));
    world->step();
    EXPECT_EQ(effect->landings, 1);
    EXPECT_DOUBLE_EQ(effect->lastLandingX, 598); // column of 596, centre 598
}

TEST(SimulationStep, LoweringTheCapFadesEachLayerFromItsEnd)
{
    auto world = makeWorld(std::make_shared<ScriptedEffect>());
    world->isSnowing = false;
    world->setParticleLimit(3000);
    const int counts[3] = { 1410, 1470, 120 };
    for (const Depth depth : allDepths) {
        for (int i = 0; i < counts[depthIndex(depth)]; ++i) {
            Particle p = Particle::make(100, 100, 1, 1, 0, 0, 0.2, 0);
            p.thrown = depth == Depth::close && i == 119;
            world->layers.store(depth).particles.push_back(p);
        }
    }
    // Halving the cap halves what each layer may keep: 1410 to 705, 1470 to 735 and 120 to 60.
    // Unthrown flakes from that index on lose 1/90 alpha per step.
    world->setParticleLimit(1500);
    world->step();
    const int keep[3] = { 705, 735, 60 };
    for (const Depth depth : allDepths) {
        const auto& particles = world->layers[depth].particles;
        const int k = keep[depthIndex(depth)];
        EXPECT_EQ(particles[static_cast<std::size_t>(k - 1)].alpha, 1.0);
        EXPECT_NEAR(particles[static_cast<std::size_t>(k)].alpha, 1 - 1.0 / 90, 1e-12);
    }
    EXPECT_EQ(world->layers[Depth::close].particles[119].alpha, 1.0); // thrown: never faded
    // These 100 steps outlast the 90 that a full fade takes, so the faded flakes are gone; the
    // close layer keeps its 60 and the thrown one.
    for (int i = 0; i < 100; ++i)
        world->step();
    EXPECT_EQ(world->layers[Depth::far].count(), 705);
    EXPECT_EQ(world->layers[Depth::middle].count(), 735);
    EXPECT_EQ(world->layers[Depth::close].count(), 61);
}

TEST(SimulationStep, GroundMeltsOnlyWhileVisibleAndNeverBelowZero)
{
    auto world = makeWorld();
    world->isSnowing = false;
    // One step melts 0.03 / 60 = 0.0005, more than this column holds, so the height has to stop at
    // 0.
    world->ground->heights()[0] = 0.0001;
    world->ground->heights()[1] = 1;
    world->step();
    EXPECT_EQ(world->ground->heights()[1], 1); // no spans: not visible
    world->ground->spans.assign(1, Span { 0, 1470 });
    world->step();
    EXPECT_EQ(world->ground->heights()[0], 0);
    EXPECT_DOUBLE_EQ(world->ground->heights()[1], 1 - 0.03 / 60);
}
