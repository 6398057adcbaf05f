/*
 * These tests check how SnowRenderer::update turns a simulated world into counts and staged
 * records. A world is built directly or through the scenario harness, put into a known state, and
 * passed to update, whose result is compared with what was placed there. Staging is read back
 * where positions and sizes matter. Snowfall is switched off where stray flakes would blur the
 * result. One test goes on to render, to show how an empty world behaves over two frames.
 */
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara::app {
namespace {

using testing::RecordingDrawer;
using testing::RecordingGpuCommands;

scenario::ScenarioDef quietScreen()
{
    scenario::ScenarioDef def;
    def.width = 800;
    def.height = 600;
    def.topInset = 24;
    return def;
}

TEST(SnowRendererWorld, AnEmptyWorldWritesNothing)
{
    Simulation world(100, 100, std::make_shared<SnowEffect>(), nullptr, 800, 600, 24);
    world.isSnowing = false;
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    const RenderCounts counts = renderer.update(world, 0, 800, 600);
    EXPECT_EQ(counts.splatEnd, 0);
    EXPECT_EQ(counts.layer0End, 0);
    EXPECT_EQ(counts.pileFlakesEnd, 0);
    EXPECT_EQ(counts.glintsEnd, 0);
    EXPECT_EQ(counts.layer2End, 0);
    EXPECT_EQ(counts.pileVertices, 0);
    EXPECT_TRUE(counts.isEmpty());
    // The inset is passed on even when there is nothing to draw, and it does not make the counts
    // non-empty.
    EXPECT_DOUBLE_EQ(counts.topInset, 24);
}

TEST(SnowRendererWorld, APloughOutIsDrawnAndItsHeapGrowsWithTheLoad)
{
    Simulation world(100, 100, std::make_shared<SnowEffect>(), nullptr, 800, 600, 24);
    world.isSnowing = false;
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    ASSERT_TRUE(startPlough(world));
    // With no load yet, these are the vertices of the plough itself, which serve as the baseline
    // for the loaded one.
    const int body = renderer.update(world, 0, 800, 600).decorVertices;
    EXPECT_GT(body, 0);
    // Only the load changes between the two updates, so the extra vertices must come from the
    // heap.
    world.toys.plough->collected = 400;
    EXPECT_GT(renderer.update(world, 0, 800, 600).decorVertices, body);
}

TEST(SnowRendererWorld, LayersFollowEachOtherInTheSnowBuffer)
{
    scenario::Scenario scene(quietScreen());
    scene.start(0);
    Simulation& world = scene.world();
    // Puts one, two and three flakes in the layers by depth index. The unequal numbers make the
    // cumulative ends 1, 3 and 6 distinct, so swapped layers would show. The ends are exact only
    // because the scene has no other flakes at this point.
    for (Depth depth : allDepths)
        for (int i = 0; i <= depthIndex(depth); ++i)
            world.layers.add(Particle::make(100 + 10 * i, 200, 2, 1, 30, 0, 0.5, 0), depth, true);
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    renderer.flakeLead = 0.5;
    const RenderCounts counts = renderer.update(world, 0, 800, 600);
    EXPECT_EQ(counts.layer0End, 1);
    // The middle layer ends at 1 + 2 = 3. There are no glints, so glintsEnd repeats that value,
    // and the last layer fills records 3 to 5.
    EXPECT_EQ(counts.pileFlakesEnd, 3);
    EXPECT_EQ(counts.glintsEnd, 3);
    EXPECT_EQ(counts.layer2End, 6);
    // Drawn ahead along the velocity by the flake lead; sized by the layer.
    const SnowInstance& far = renderer.staging().snow[0];
    // The flake is at y 200 with a downward speed of 30, and 0.5 × 30 = 15 puts it at 215.
    EXPECT_FLOAT_EQ(far.position.y, 215);
    EXPECT_FLOAT_EQ(far.size, 8);
    // Record 3 is the first flake of the last layer. It was made with the same radius as the far
    // one, yet it is drawn at half the size.
    EXPECT_FLOAT_EQ(renderer.staging().snow[3].size, 4);
}

TEST(SnowRendererWorld, PilesWithSnowBecomeOneStrip)
{
    scenario::ScenarioDef def = quietScreen();
    def.windows = { WindowRect { 1, 100, 200, 300, 200, true, true, true } };
    scenario::Scenario scene(def);
    scene.start(0);
    Simulation& world = scene.world();
    ASSERT_FALSE(world.visiblePiles.empty());
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    world.clearParticles();
    world.isSnowing = false;
    // Visible piles without snow add no vertices, so the strip appears only after the heights are
    // filled below.
    EXPECT_EQ(renderer.update(world, 0, 800, 600).pileVertices, 0);
    for (const auto& pile : world.visiblePiles)
        std::fill(pile->heights().begin(), pile->heights().end(), 6.0);
    const RenderCounts counts = renderer.update(world, 0, 800, 600);
    EXPECT_GT(counts.pileVertices, 0);
    // Adding two leaves the parity as it is, so this asks for an even number of vertices.
    EXPECT_EQ((counts.pileVertices + 2) % 2, 0);
    EXPECT_FALSE(counts.isEmpty());
}

TEST(SnowRendererWorld, FairyLightsWriteOnlyWhenShown)
{
    Simulation world(100, 100, std::make_shared<SnowEffect>(), nullptr, 800, 600, 24);
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    renderer.setDrawer(
        DrawerKind::lights, std::make_unique<RecordingDrawer>("lights", gpu, DrawerCounts { 2, 3, 4 }));
    renderer.setDrawer(DrawerKind::fox, std::make_unique<RecordingDrawer>("fox", gpu, DrawerCounts { 5 }));
    RenderCounts counts = renderer.update(world, 0, 800, 600);
    // The lights drawer would report 2, 3 and 4 if asked, so zeros show that its counts are
    // withheld while the switch is off. The fox has no such switch and reports its 5 at once.
    EXPECT_EQ(counts[DrawerKind::lights], DrawerCounts {});
    EXPECT_EQ(counts[DrawerKind::fox][0], 5);
    renderer.showFairyLights = true;
    counts = renderer.update(world, 0, 800, 600);
    EXPECT_EQ(counts[DrawerKind::lights], (DrawerCounts { 2, 3, 4 }));
}

TEST(SnowRendererWorld, RenderDrawsThenSkipsRepeatedEmptyFrames)
{
    Simulation world(100, 100, std::make_shared<SnowEffect>(), nullptr, 800, 600, 0);
    world.isSnowing = false;
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    EXPECT_TRUE(renderer.render(world, 800, 600));
    // Even with nothing to show, the first frame is committed, so the screen starts out clear. The
    // second sees that the last frame was already empty and issues no commands.
    EXPECT_EQ(gpu.calls.back(), "commit 0");
    gpu.calls.clear();
    EXPECT_TRUE(renderer.render(world, 800, 600));
    EXPECT_TRUE(gpu.calls.empty());
}

} // namespace
} // namespace kelvara::app

namespace kelvara::app {
namespace {

TEST(SnowRendererWorld, WindowsInFrontHideFarFlakes)
{
    Simulation world(100, 100, std::make_shared<SnowEffect>(), nullptr, 800, 600, 0);
    world.isSnowing = false;
    const std::vector<WindowMask::Rect> windows { WindowMask::Rect::make(100, 100, 300, 300) };
    world.updateWindowMask(windows);
    // Without an active mask both flakes would be kept, so the test stops here if the window was
    // not taken up.
    ASSERT_TRUE(world.windowMask->isActive());
    world.layers.add(Particle::make(250, 250, 2, 1, 30, 0, 0.5, 0), Depth::far, true); // behind the window
    world.layers.add(Particle::make(600, 250, 2, 1, 30, 0, 0.5, 0), Depth::far, true); // in the open
    RecordingGpuCommands gpu;
    SnowRenderer renderer(world.layers.capacity(), gpu);
    const RenderCounts counts = renderer.update(world, 0, 800, 600);
    // The hidden flake is left out without a gap: the open one was added second but lands in
    // record 0.
    ASSERT_EQ(counts.layer0End, 1);
    EXPECT_FLOAT_EQ(renderer.staging().snow[0].position.x, 600);
}

} // namespace
} // namespace kelvara::app
