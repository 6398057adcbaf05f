#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Sakura.hpp"
#include "Engine/World/Simulation.hpp"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kelvara;

namespace {

std::unique_ptr<Simulation> makeBenchWorld()
{
    return std::make_unique<Simulation>(1500, 3000, nullptr, nullptr, 1470, 956, 25);
}

} // namespace

// One fixed step of 1500 falling petals spread over the screen (the plate's sub-steps dominate).
// Every 300 steps the petals are put back where they started, so the count stays near 1500.
static void BM_SakuraStep1500Petals(benchmark::State& state)
{
    auto world = makeBenchWorld();
    Sakura sakura;
    sakura.setFalling(true);
    sakura.setFalling(false);
    std::vector<Petal> start;
    start.reserve(Sakura::maxFalling);
    SplitMix64 place(7);
    for (std::size_t i = 0; i < Sakura::maxFalling; ++i) {
        const Depth depth = allDepths[i % 3];
        start.push_back(
            sakura.makePetal(depth, std::nullopt, place.uniform(0, 1470), place.uniform(25, 500)));
    }
    sakura.petals = start;
    FoliageInputs in = world->foliageInputs();
    in.wind = 20;
    int steps = 0;
    for (auto _ : state) {
        if (++steps == 300) {
            steps = 0;
            sakura.petals.assign(start.begin(), start.end());
        }
        sakura.step(in);
        benchmark::DoNotOptimize(sakura.petals.data());
    }
    state.counters["petals"] = static_cast<double>(sakura.petals.size());
}
BENCHMARK(BM_SakuraStep1500Petals)->Unit(benchmark::kMicrosecond);

// A world with the leaves falling on the ground for a warm minute, then stepped for one second.
static void BM_LeavesOneSecond(benchmark::State& state)
{
    auto world = makeBenchWorld();
    world->isSnowing = false;
    world->ground->spans.assign(1, Span { 0, world->width });
    world->hitBoxes.push_back({ 0, world->width, world->height, 0 });
    world->visiblePiles.push_back(world->ground);
    world->leaves().setFalling(true);
    world->prewarm(60);
    for (auto _ : state)
        world->prewarm(1);
    state.counters["falling"] = static_cast<double>(world->leaves().leaves.size());
    state.counters["resting"] = static_cast<double>(world->leaves().resting.size());
}
BENCHMARK(BM_LeavesOneSecond)->Unit(benchmark::kMicrosecond);
