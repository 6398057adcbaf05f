// A fireworks frame on the software OpenGL renderer (Mesa llvmpipe under a private Xvfb), 1440 × 900
// pixels: the automatic show three seconds after its finale's salvo, as the snow window draws it. Each
// argument draws a part (bits: 1 the smoke at full size, 2 the smoke through its quarter-size soft
// layer, 4 the trails, 8 the lights), so the parts' costs can be told apart; 0 is the cleared pass
// alone. 14 is the frame as drawn, 13 as drawn before the soft layer. "cpu" is the CPU of every thread
// (llvmpipe shades on several) per frame, in ms.

#include "Engine/Weathers/Fireworks.hpp"
#include "Kelvara/Drawers/CoverCells.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/FireworksDrawing.hpp"
#include "Kelvara/Gpu/GlCommands.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace kelvara;
using namespace kelvara::app;

namespace {

constexpr double width = 1440;
constexpr double height = 900;

double processCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

Fireworks afterTheFinale()
{
    constexpr FireworksInputs sky {
        .dt = 1.0 / 60, .wind = 20, .screen = { .width = width, .height = height, .topInset = 25 }
    };
    Fireworks fireworks;
    fireworks.setAutoShow(true);
    // The salvo starts when the countdown starts again.
    for (double last = fireworks.finaleIn; !(fireworks.finaleIn > last); fireworks.step(sky))
        last = fireworks.finaleIn;
    for (int k = 0; k < 180; ++k)
        fireworks.step(sky);
    return fireworks;
}

void BM_SoftwareGpuFireworksFrame(benchmark::State& state)
{
    GpuContext* context = testing::GpuTestEnvironment::context();
    if (context == nullptr) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const auto parts = state.range(0);
    const Fireworks fireworks = afterTheFinale();
    GlOffscreenTarget target({ static_cast<int>(width), static_cast<int>(height) });
    GlCommands gpu(*context, target);
    // The drawer writes the records; the parts are drawn from copies of them.
    FireworksDrawing drawing(gpu);
    const FireworksDrawing::Counts counts = drawing.write(fireworks, nullptr, 0, 10, width, height);
    const auto glows
        = drawing.glowRecords().staged().first(static_cast<std::size_t>(counts.smoke + counts.glows));
    const auto trails = drawing.trailRecords().staged().first(static_cast<std::size_t>(counts.trails));
    const GpuBufferId glowBuffer = gpu.makeBuffer(glows.size_bytes());
    const GpuBufferId trailBuffer = gpu.makeBuffer(trails.size_bytes());
    CoverCells cover;
    cover.begin(width, height);
    for (const GlowInstance& puff : glows.first(static_cast<std::size_t>(counts.smoke)))
        cover.addDisc(puff.center.x, puff.center.y, puff.size / 2.0);
    std::vector<Rect> boxes;
    cover.boxes(boxes);
    double coveredArea = 0;
    for (const Rect& box : boxes)
        coveredArea += box.width * box.height;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        if (!gpu.acquireTarget())
            break;
        gpu.upload(glowBuffer, glows.data(), glows.size_bytes());
        gpu.upload(trailBuffer, trails.data(), trails.size_bytes());
        gpu.beginPass();
        gpu.setViewSize(static_cast<float>(width), static_cast<float>(height));
        if ((parts & 1) != 0)
            draw_patterns::quads<GlowInstance>(gpu, Pipeline::smoke, glowBuffer, 0, counts.smoke);
        if ((parts & 2) != 0) {
            gpu.beginSoftLayer(FireworksDrawing::smokeDivisor);
            draw_patterns::quads<GlowInstance>(gpu, Pipeline::smoke, glowBuffer, 0, counts.smoke);
            gpu.endSoftLayer(boxes);
        }
        if ((parts & 4) != 0)
            draw_patterns::quads<TrailInstance>(gpu, Pipeline::trail, trailBuffer, 0, counts.trails);
        if ((parts & 8) != 0)
            draw_patterns::quads<GlowInstance>(gpu, Pipeline::glow, glowBuffer, counts.smoke, counts.glows);
        gpu.endPass();
        gpu.commit(0);
        gpu.finish();
    }
    state.counters["cpu"]
        = 1000 * (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    double smokeArea = 0;
    for (const GlowInstance& puff : glows.first(static_cast<std::size_t>(counts.smoke)))
        smokeArea += static_cast<double>(puff.size) * puff.size;
    double lightArea = 0;
    double largestLight = 0;
    for (const GlowInstance& light : glows.subspan(static_cast<std::size_t>(counts.smoke))) {
        lightArea += static_cast<double>(light.size) * light.size;
        largestLight = std::max(largestLight, static_cast<double>(light.size));
    }
    state.counters["lightScreens"] = lightArea / (width * height);
    state.counters["largestLight"] = largestLight;
    state.counters["smoke"] = counts.smoke;
    state.counters["boxes"] = static_cast<double>(boxes.size());
    state.counters["smokeScreens"] = smokeArea / (width * height);
    state.counters["coverScreens"] = coveredArea / (width * height);
    state.counters["trails"] = counts.trails;
    state.counters["glows"] = counts.glows;
}
BENCHMARK(BM_SoftwareGpuFireworksFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(13)
    ->Arg(14)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
