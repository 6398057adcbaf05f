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

// One second of rain held at its drop cap, splashing on the windows' piles, on a warm world.
// Arguments as above.
static void BM_RainOneSecond(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    scenario::ScenarioDef def;
    def.width = 1470 * scale;
    def.height = 956 * scale;
    def.windows = scenario::cascadedWindows(static_cast<int>(state.range(1)), def.width, def.height);
    scenario::Scenario run(def);
    Simulation& world = run.world();
    world.isSnowing = false;
    // The drop cap held with the middle layer still splashing: drops live longer on a taller screen.
    world.spawnScale = 5 / (scale * scale);
    world.rain.amount = 1;
    world.rain.setRaining(true);
    run.start(3);
    for (auto _ : state)
        run.run(1);
    state.counters["drops"] = static_cast<double>(world.rain.drops.size());
    state.counters["droplets"] = static_cast<double>(world.rain.droplets.size());
    state.counters["impacts"] = static_cast<double>(world.rain.impacts.size());
}
BENCHMARK(BM_RainOneSecond)
    ->ArgNames({ "scale", "windows" })
    ->Args({ 1, 0 })
    ->Args({ 1, 30 })
    ->Args({ 2, 30 })
    ->Unit(benchmark::kMicrosecond);
