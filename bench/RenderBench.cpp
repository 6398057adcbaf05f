// The snow renderer on a full-screen blizzard at the particle cap, 2940 × 1912 points:
// the CPU side (writing the records and encoding the pass) and the whole frame on the software
// OpenGL renderer (Mesa llvmpipe under a private Xvfb).

#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"
#include "tests/Kelvara/Gpu/NullGpuCommands.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace kelvara;
using namespace kelvara::app;

namespace {

constexpr double screenWidth = 2940;
constexpr double screenHeight = 1912;

// Every layer filled to its storage, flakes driven fast by the wind, deep snow on every pile.
std::unique_ptr<scenario::Scenario> blizzardAtCap()
{
    scenario::ScenarioDef def;
    def.width = screenWidth;
    def.height = screenHeight;
    def.topInset = 50;
    def.windows = scenario::cascadedWindows(12, screenWidth, screenHeight);
    def.dock = WindowRect::make(
        dockWindowID, screenWidth * 0.3, screenHeight - 132, screenWidth * 0.4, 124, true, false);
    auto scene = std::make_unique<scenario::Scenario>(def);
    scene->start(1);
    Simulation& world = scene->world();
    world.blizzard = true;
    SplitMix64 random(99);
    for (Depth depth : allDepths) {
        while (world.layers[depth].count() < world.layers[depth].capacity) {
            Particle flake = Particle::make(random.uniform(0, screenWidth), random.uniform(50, screenHeight),
                random.uniform(0.8, 2.6), random.uniform(0.5, 1), random.uniform(60, 420), 0,
                random.uniform(0.1, 0.9), 0);
            flake.vx = random.uniform(80, 260);
            world.layers.add(flake, depth, true);
        }
    }
    for (const auto& pile : world.visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c)
            heights[c] = 14 + 6 * std::sin(0.21 * static_cast<double>(c));
    }
    return scene;
}

void BM_WriteAndEncodeBlizzardFrame(benchmark::State& state)
{
    const auto scene = blizzardAtCap();
    testing::NullGpuCommands gpu;
    SnowRenderer renderer(scene->world().layers.capacity(), gpu);
    renderer.flakeLead = 1.0 / 120;
    RenderCounts counts;
    for (auto _ : state) {
        renderer.render(scene->world(), screenWidth, screenHeight);
        benchmark::ClobberMemory();
    }
    counts = renderer.update(scene->world(), 0, screenWidth, screenHeight);
    state.counters["particles"] = scene->world().layers.count();
    state.counters["snowRecords"] = counts.layer2End;
    state.counters["pileVertices"] = counts.pileVertices;
}
BENCHMARK(BM_WriteAndEncodeBlizzardFrame)->Unit(benchmark::kMicrosecond);

// The whole frame, waiting for the GPU, drawn into a 2940 × 1912 pixel offscreen target.
void BM_SoftwareGpuBlizzardFrame(benchmark::State& state)
{
    GpuContext* context = testing::GpuTestEnvironment::context();
    if (context == nullptr) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const auto scene = blizzardAtCap();
    GlOffscreenTarget target({ static_cast<int>(screenWidth), static_cast<int>(screenHeight) });
    GlCommands gpu(*context, target);
    SnowRenderer renderer(scene->world().layers.capacity(), gpu);
    for (auto _ : state) {
        renderer.render(scene->world(), screenWidth, screenHeight);
        gpu.finish();
    }
}
BENCHMARK(BM_SoftwareGpuBlizzardFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
