#include "Engine/EngineInfo.hpp"

#include <benchmark/benchmark.h>

static void BM_EngineVersion(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kelvara::engineVersion());
}
BENCHMARK(BM_EngineVersion);
