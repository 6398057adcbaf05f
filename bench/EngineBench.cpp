#include "Engine/Weathers/Rain.hpp"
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

namespace {

// A screen of the given scale (1: 1470 × 956, 2: 2940 × 1912) with n cascaded windows and a Dock.
scenario::ScenarioDef desk(double scale, int windows)
{
    scenario::ScenarioDef def;
    def.width = 1470 * scale;
    def.height = 956 * scale;
    def.windows = scenario::cascadedWindows(windows, def.width, def.height);
    def.dock
        = WindowRect::make(dockWindowID, def.width * 0.3, def.height - 66, def.width * 0.4, 62, true, false);
    return def;
}

} // namespace

// One second of heavy snow at full amount with the layers held at their cap (3000 × the area scale, as
// the application sets it for heavy snow), 30 windows polled every sixth frame.
static void BM_HeavySnowAtTheCap(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    scenario::Scenario run(desk(scale, 30));
    Simulation& world = run.world();
    world.heavySnow = true;
    world.amount = 1;
    world.setParticleLimit(static_cast<int>(3000 * world.areaScale()));
    run.start(12);
    for (int i = 0; i < 120 && world.layers.count() < world.layers.cap; ++i)
        run.run(1);
    for (auto _ : state)
        run.run(1);
    state.counters["particles"] = world.layers.count();
    state.counters["cap"] = world.layers.cap;
}
BENCHMARK(BM_HeavySnowAtTheCap)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One window poll as the application runs it every frame while a button is held: the surfaces, the
// window sync (dragging) and the window mask, over 60 windows, one of them moving.
static void BM_PollSixtyWindows(benchmark::State& state)
{
    scenario::ScenarioDef def = desk(1, 60);
    scenario::Scenario run(def);
    run.start(2);
    std::vector<WindowRect> moved = def.windows;
    double shift = 0;
    for (auto _ : state) {
        shift = shift >= 300 ? 0 : shift + 5;
        moved.front().x = def.windows.front().x + shift;
        run.setWindows(moved);
        run.poll(true);
    }
    state.counters["piles"] = static_cast<double>(run.world().piles.size());
}
BENCHMARK(BM_PollSixtyWindows)->Unit(benchmark::kMicrosecond);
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
    world.rain().amount = 1;
    world.rain().setRaining(true);
    run.start(3);
    for (auto _ : state)
        run.run(1);
    state.counters["drops"] = static_cast<double>(world.rain().drops.size());
    state.counters["droplets"] = static_cast<double>(world.rain().droplets.size());
    state.counters["impacts"] = static_cast<double>(world.rain().impacts.size());
}
BENCHMARK(BM_RainOneSecond)
    ->ArgNames({ "scale", "windows" })
    ->Args({ 1, 0 })
    ->Args({ 1, 30 })
    ->Args({ 2, 30 })
    ->Unit(benchmark::kMicrosecond);
