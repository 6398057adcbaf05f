// Frames drawn on the CPU at 1440 × 900: the CPU time of SoftwareCommands per frame (the renderer
// writing its records, drawing, comparing the candidate tiles and copying the changed ones) and how
// many pixels each frame presents, for plain snow and for an evening of fireworks, fairy lights,
// fireflies, falling leaves and a tree. Run by hand; the world steps outside the timing.

#include "Engine/Weathers/Fireworks.hpp"
#include "Kelvara/Drawers/FairyLightsDrawing.hpp"
#include "Kelvara/Drawers/FireflyDrawing.hpp"
#include "Kelvara/Drawers/FireworksDrawing.hpp"
#include "Kelvara/Drawers/FoliageDrawing.hpp"
#include "Kelvara/Drawers/ResourceLocator.hpp"
#include "Kelvara/Drawers/TreeDrawing.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/Gpu/SoftwareCommands.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/EveningScene.hpp"
#include "tests/Kelvara/Gpu/MemorySoftwareTarget.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace kelvara;
using namespace kelvara::app;

namespace {

constexpr double screenWidth = 1440;
constexpr double screenHeight = 900;

// Snow on a desktop of a few windows, the piles grown.
std::unique_ptr<scenario::Scenario> snowyDesktop()
{
    scenario::ScenarioDef def;
    def.width = screenWidth;
    def.height = screenHeight;
    def.windows = scenario::cascadedWindows(3, screenWidth, screenHeight);
    def.frameTime = 1.0 / 30;
    auto scene = std::make_unique<scenario::Scenario>(def);
    scene->start();
    for (const auto& pile : scene->world().visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c)
            heights[c] = 12 + 5 * std::sin(0.17 * static_cast<double>(c));
    }
    return scene;
}

// The evening's pictures without an OpenGL context: kept as images, and written into each run's
// commands before anything else so that they get the ids the art was given. They are the commands' own
// textures, one level each: small leaves cost a little less than with the atlas's mipmaps.
std::vector<QImage>& eveningPictures()
{
    static std::vector<QImage> pictures;
    return pictures;
}

template <class Art> const Art* softwareArt()
{
    static const std::optional<Art> art = [] {
        ArtLoader loader(ArtLoader::forProcess().folder(), [](const QImage& image) -> GpuTextureId {
            eveningPictures().push_back(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
            return SoftwareCommands::firstOwnTexture
                + static_cast<GpuTextureId>(eveningPictures().size() - 1);
        });
        return makeArt<Art>(loader);
    }();
    return art ? &*art : nullptr;
}

// The snowy desktop of an evening: fireflies and leaves under way, a tree on the ground, and a show of
// fireworks that goes on bursting while frames are drawn.
std::unique_ptr<scenario::Scenario> evening()
{
    auto scene = snowyDesktop();
    Simulation& world = scene->world();
    testing::wakeTheEvening(world);
    world.fireworks().amount = 1;
    world.fireworks().setAutoShow(true);
    scene->run(6);
    world.treeState.trees.push_back(testing::decoratedTree(200, screenHeight - 6, 300));
    return scene;
}

// The evening's drawers alone: the others would load their pictures through an OpenGL context.
void installEveningDrawers(SnowRenderer& renderer, SoftwareCommands& gpu)
{
    // The pictures built beside the benchmark, unless the environment names others.
    if (qEnvironmentVariableIsEmpty(resources::environmentVariable))
        qputenv(resources::environmentVariable, KELVARA_BUILT_RESOURCES);
    softwareArt<FoliageArt>();
    softwareArt<TreeArt>();
    softwareArt<FoxPuffArt>();
    for (const QImage& picture : eveningPictures())
        gpu.writeTexture(0, picture.width(), picture.height(), picture.constBits());
    renderer.setDrawer(DrawerKind::fireworks, std::make_unique<FireworksDrawing>(gpu));
    renderer.setDrawer(DrawerKind::fireflies, std::make_unique<FireflyDrawing>(gpu));
    renderer.setDrawer(DrawerKind::lights, std::make_unique<FairyLightsDrawing>(gpu));
    renderer.setDrawer(DrawerKind::leaves,
        std::make_unique<LeafDrawing>(gpu, ArtSlot<FoliageArt>(&softwareArt<FoliageArt>)));
    renderer.setDrawer(DrawerKind::tree,
        std::make_unique<TreeDrawing>(
            gpu, ArtSlot<TreeArt>(&softwareArt<TreeArt>), ArtSlot<FoxPuffArt>(&softwareArt<FoxPuffArt>)));
    renderer.showFairyLights = true;
}

enum class Scene { plainSnow, evening };

void frames(benchmark::State& state, Scene kind, bool stepping)
{
    const auto scene = kind == Scene::evening ? evening() : snowyDesktop();
    testing::MemorySoftwareTarget target({ static_cast<int>(screenWidth), static_cast<int>(screenHeight) });
    SoftwareCommands gpu(target);
    SnowRenderer renderer(scene->world().layers.capacity(), gpu);
    if (kind == Scene::evening)
        installEveningDrawers(renderer, gpu);
    renderer.render(scene->world(), screenWidth, screenHeight);
    long long presented = 0;
    long long boxes = 0;
    for (auto _ : state) {
        if (stepping) {
            state.PauseTiming();
            scene->run(1.0 / 30);
            state.ResumeTiming();
        }
        renderer.render(scene->world(), screenWidth, screenHeight);
        presented += gpu.lastPresentedPixels();
        boxes += static_cast<long long>(target.presented.size());
    }
    const auto count = static_cast<double>(state.iterations());
    state.counters["flakes"] = scene->world().layers.count();
    state.counters["presentedPixels"] = static_cast<double>(presented) / count;
    state.counters["presentedShare"] = static_cast<double>(presented) / count / (screenWidth * screenHeight);
    state.counters["boxes"] = static_cast<double>(boxes) / count;
}

// Falling snow at 30 frames a second: what the overlay pays per frame.
void BM_SoftwarePlainSnowFrame(benchmark::State& state)
{
    frames(state, Scene::plainSnow, true);
}
BENCHMARK(BM_SoftwarePlainSnowFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same frame again: drawing and comparing, nothing presented.
void BM_SoftwareUnchangedFrame(benchmark::State& state)
{
    frames(state, Scene::plainSnow, false);
}
BENCHMARK(BM_SoftwareUnchangedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The evening at 30 frames a second: every light pipeline, the foliage and the tree's sprites.
void BM_SoftwareEveningFrame(benchmark::State& state)
{
    frames(state, Scene::evening, true);
}
BENCHMARK(BM_SoftwareEveningFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
