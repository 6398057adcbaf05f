// Frames of plain snow drawn on the CPU at 1440 × 900: the CPU time of SoftwareCommands per frame (the
// renderer writing its records, drawing, comparing the candidate tiles and copying the changed ones)
// and how many pixels each frame presents. Run by hand; the world steps outside the timing.

#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/Gpu/SoftwareCommands.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/MemorySoftwareTarget.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace kelvara;
using namespace kelvara::app;

namespace {

constexpr double screenWidth = 1440;
constexpr double screenHeight = 900;

// Plain snow on a desktop of a few windows, the piles grown.
std::unique_ptr<scenario::Scenario> plainSnow()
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

void frames(benchmark::State& state, bool stepping)
{
    const auto scene = plainSnow();
    testing::MemorySoftwareTarget target({ static_cast<int>(screenWidth), static_cast<int>(screenHeight) });
    SoftwareCommands gpu(target);
    SnowRenderer renderer(scene->world().layers.capacity(), gpu);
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
    frames(state, true);
}
BENCHMARK(BM_SoftwarePlainSnowFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same frame again: drawing and comparing, nothing presented.
void BM_SoftwareUnchangedFrame(benchmark::State& state)
{
    frames(state, false);
}
BENCHMARK(BM_SoftwareUnchangedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
