#include "Engine/Weathers/Fireworks.hpp"

#include <benchmark/benchmark.h>

using namespace kelvara;

namespace {

constexpr double dt = 1.0 / 60;
constexpr double width = 1470;
constexpr double height = 956;
constexpr double topInset = 25;
constexpr FireworksInputs sky {
    .dt = dt, .wind = 20, .screen = { .width = width, .height = height, .topInset = topInset }
};

// The New Year show on the step of its finale, topped up with willows (the longest-lived stars with the
// longest trails) until the sparks reach the cap.
Fireworks finaleAtTheCap()
{
    Fireworks fw;
    fw.startShow(60);
    while (fw.showRemaining > 6)
        fw.step(sky);
    const auto willowColours = Fireworks::palettes()[0].list();
    for (int k = 0; fw.sparks.size() < Fireworks::maxSparks && k < 200; ++k)
        fw.burst(FireworkShell::willow, willowColours, 300 + 40 * (k % 20), 200 + 10 * (k % 7));
    return fw;
}

} // namespace

// One second (60 steps) of the finale, starting at the spark cap.
static void BM_FireworksFinaleAtTheCap(benchmark::State& state)
{
    const Fireworks start = finaleAtTheCap();
    long long sparkSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fireworks fw = start;
        state.ResumeTiming();
        for (int k = 0; k < 60; ++k) {
            fw.step(sky);
            sparkSteps += static_cast<long long>(fw.sparks.size());
        }
        benchmark::DoNotOptimize(fw.skyIntensity);
    }
    state.counters["startSparks"] = static_cast<double>(start.sparks.size());
    state.counters["trailSlots"] = start.trailSlotsInUse();
    state.counters["sparkSteps"]
        = benchmark::Counter(static_cast<double>(sparkSteps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FireworksFinaleAtTheCap)->Unit(benchmark::kMicrosecond);
