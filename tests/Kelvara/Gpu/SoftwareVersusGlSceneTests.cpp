// A whole evening drawn by the renderer both ways: fireworks bursting, a decorated tree on the ground,
// fairy lights along a window's snow, fireflies and falling leaves over falling snow.
// KELVARA_SAVE_RENDERS saves both pictures.

#include "Engine/Weathers/Fireworks.hpp"
#include "Kelvara/Drawers/CastDrawers.hpp"
#include "Kelvara/Drawers/FoliageDrawing.hpp"
#include "Kelvara/Drawers/TreeDrawing.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/EveningScene.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGl.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace kelvara::app {
namespace {

constexpr int viewWidth = 735;
constexpr int viewHeight = 478;

// The process's art loaded again with the pixels of every picture kept, so the CPU finds the textures
// the GPU draws; the shared art may have loaded before without them.
template <class Art> const Art* artWithCopies()
{
    static const std::optional<Art> art = [] {
        GpuContext::keepPictureCopies(true);
        ArtLoader loader = ArtLoader::forProcess();
        std::optional<Art> made = makeArt<Art>(loader);
        GpuContext::keepPictureCopies(false);
        return made;
    }();
    return art ? &*art : nullptr;
}

// Fireflies and leaves well under way, then two shells burst and their flashes fade.
void stepTheEvening(scenario::Scenario& scene)
{
    Simulation& world = scene.world();
    testing::wakeTheEvening(world);
    scene.run(6);
    Fireworks& fireworks = world.fireworks();
    fireworks.prepareStorage();
    fireworks.launch(260, 130, viewHeight);
    fireworks.launch(540, 170, viewHeight);
    for (int i = 0; i < 200 && (fireworks.flashes.empty() || fireworks.sparks.size() < 50); ++i)
        scene.run(1.0 / 60);
    scene.run(0.25);
    for (const auto& pile : world.visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c)
            heights[c] = 8 + 3 * std::sin(0.3 * static_cast<double>(c));
    }
}

TEST(SoftwareVersusGl, AnEveningOfFireworksLightsFirefliesAndLeaves)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::ScenarioDef def;
    def.width = viewWidth;
    def.height = viewHeight;
    def.topInset = 12;
    def.particleLimit = 400;
    def.windows = { WindowRect { 1, 380, 260, 300, 160, true, true, true } };
    scenario::Scenario scene(def);
    scene.start(1);
    stepTheEvening(scene);
    Simulation& world = scene.world();
    world.treeState.trees.push_back(testing::decoratedTree(170, viewHeight - 6, 260));
    ASSERT_GT(world.fireworks().sparks.size(), 50u);
    ASSERT_FALSE(world.fireflies().flies.empty());
    ASSERT_FALSE(world.leaves().leaves.empty());

    const auto both = testing::drawFramesBoth(*context, { viewWidth, viewHeight }, [&](GpuCommands& gpu) {
        SnowRenderer renderer(world.layers.capacity(), gpu);
        installAllDrawers(renderer);
        renderer.setDrawer(DrawerKind::leaves,
            std::make_unique<LeafDrawing>(gpu, ArtSlot<FoliageArt>(&artWithCopies<FoliageArt>)));
        renderer.setDrawer(DrawerKind::tree,
            std::make_unique<TreeDrawing>(gpu, ArtSlot<TreeArt>(&artWithCopies<TreeArt>),
                ArtSlot<FoxPuffArt>(&artWithCopies<FoxPuffArt>)));
        renderer.showFairyLights = true;
        EXPECT_TRUE(renderer.render(world, viewWidth, viewHeight));
        EXPECT_TRUE(renderer.drawer(DrawerKind::leaves)->hasArt()) << "the foliage atlas did not load";
        EXPECT_TRUE(renderer.drawer(DrawerKind::tree)->hasArt()) << "the tree's pictures did not load";
        const RenderCounts counts = renderer.update(world, renderer.bufferIndex(), viewWidth, viewHeight);
        EXPECT_GT(counts[DrawerKind::lights][1], 0) << "no fairy light was laid";
    });
    testing::saveOnRequest(both.gl, "evening-gl");
    testing::saveOnRequest(both.cpu, "evening-cpu");
    EXPECT_TRUE(testing::alike(both));
}

} // namespace
} // namespace kelvara::app
