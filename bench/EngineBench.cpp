#include "support/Scenario.hpp"

#include <benchmark/benchmark.h>

using namespace kelvara;

// One second of snow (sixty 1/60-s frames, polling every sixth) on a warm world.
// Arguments: screen scale (1: 1470 × 956, 2: 2940 × 1912) and number of windows.
static void BM_AdvanceOneSecond(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    scenario::ScenarioDef def;
    def.width = 1470 * scale;
    def.height = 956 * scale;
    def.windows = scenario::cascadedWindows(static_cast<int>(state.range(1)), def.width, def.height);
    def.dock
        = WindowRect::make(dockWindowID, def.width * 0.3, def.height - 66, def.width * 0.4, 62, true, false);
    scenario::Scenario run(def);
    run.start();
    for (auto _ : state)
        run.run(1);
    state.counters["particles"] = run.world().layers.count();
}
BENCHMARK(BM_AdvanceOneSecond)
    ->ArgNames({ "scale", "windows" })
    ->Args({ 1, 0 })
    ->Args({ 1, 30 })
    ->Args({ 2, 0 })
    ->Args({ 2, 30 })
    ->Unit(benchmark::kMicrosecond);
