// The weather drawers' CPU work per frame at their heaviest, on 2940 × 1912 points, beside the snow
// renderer's blizzard frame (BM_WriteAndEncodeBlizzardFrame): writing every record of a fireworks
// finale at its caps, a storm with a bolt, and a full starfall with its trains, then encoding the draws.

#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/World/WindowMask.hpp"
#include "Kelvara/Drawers/FireworksDrawing.hpp"
#include "Kelvara/Drawers/RainDrawing.hpp"
#include "Kelvara/Drawers/StarfallDrawing.hpp"

#include "tests/Kelvara/Gpu/NullGpuCommands.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kelvara;
using namespace kelvara::app;

namespace {

// The shapes below are placed for this size: windows at x 300 to 2500 and impacts at y 1500 or
// lower. A smaller screen would push some of them off the edge.
constexpr double screenWidth = 2940;
constexpr double screenHeight = 1912;

// Windows over the middle of the screen, hiding what lies behind them.
WindowMask coveringMask()
{
    WindowMask mask;
    mask.behindWindows = true;
    // The two windows cover 900 × 700 + 1000 × 800 = 1,430,000 of 5,621,280 square points, about a
    // quarter, and both end at y 1100. Records spread over the screen therefore fall both behind
    // windows and in the open.
    const std::vector<WindowMask::Rect> windows { WindowMask::Rect::make(300, 400, 900, 700),
        WindowMask::Rect::make(1500, 300, 1000, 800) };
    mask.update(windows, screenWidth, screenHeight);
    return mask;
}

// Every spark slot taken, most of them stars with full trails; every flash and smoke puff.
Fireworks finaleAtCaps()
{
    Fireworks fireworks;
    // This comes before the loop over trailPoints, because the array's size at that moment decides
    // how many points get written.
    fireworks.prepareStorage();
    // The fixed seed gives the same finale in each run, so timings can be compared. Adding or
    // reordering a draw changes every value after it.
    SplitMix64 random(5);
    // Each point is drawn on its own over the whole screen, so neighbours in the array can lie far
    // apart instead of following a path.
    for (std::size_t i = 0; i < fireworks.trailPoints.size(); ++i)
        fireworks.trailPoints[i] = PointF { static_cast<float>(random.uniform(0, screenWidth)),
            static_cast<float>(random.uniform(0, screenHeight)) };
    for (std::size_t i = 0; i < Fireworks::maxSparks; ++i) {
        FireworkSpark spark;
        // One spark in five is glitter (i = 0, 5, 10, …) and the other four are stars; only stars
        // can get a trail below.
        spark.kind = i % 5 == 0 ? FireworkSpark::Kind::glitter : FireworkSpark::Kind::star;
        spark.x = random.uniform(0, screenWidth);
        spark.y = random.uniform(0, screenHeight);
        // The oldest age, 1.8, stays under the life of 2, so no spark has run out.
        spark.age = random.uniform(0.05, 1.8);
        spark.life = 2;
        spark.color = Fireworks::goldTint;
        spark.seed = static_cast<float>(random.unit());
        // The division admits stars with i below 5 × trailSlots, and the modulo keeps their index
        // between 0 and trailSlots − 1. Stars whose i differs by trailSlots name the same slot. A
        // count equal to the maximum makes each trail full.
        if (spark.kind == FireworkSpark::Kind::star
            && i / 5 < static_cast<std::size_t>(Fireworks::trailSlots)) {
            spark.trailSlot = static_cast<std::int32_t>(i % Fireworks::trailSlots);
            spark.trailMax = Fireworks::trailLength;
            spark.trailCount = Fireworks::trailLength;
        }
        fireworks.sparks.push_back(spark);
    }
    for (std::size_t i = 0; i < Fireworks::maxFlashes; ++i)
        fireworks.flashes.push_back(FireworkFlash { random.uniform(0, screenWidth), random.uniform(0, 900),
            Fireworks::redTint, random.uniform(0, 0.3), 0.32, 240 });
    for (std::size_t i = 0; i < Fireworks::maxSmoke; ++i)
        fireworks.smoke.push_back(SmokePuff { random.uniform(0, screenWidth), random.uniform(0, 900), 0, 0,
            30, 90, 0.2, random.uniform(0, 3), 4 });
    return fireworks;
}

// The finale is built once and never stepped, so the loop times only writing and drawing the same
// content, not the simulation.
void BM_FireworksFinaleFrame(benchmark::State& state)
{
    const Fireworks fireworks = finaleAtCaps();
    const WindowMask mask = coveringMask();
    testing::NullGpuCommands gpu;
    FireworksDrawing drawing(gpu);
    // The slot runs 0, 1, 2, 0, …; a frame must be drawn from the slot it was just written to, so
    // it moves on only after the draw.
    int slot = 0;
    FireworksDrawing::Counts counts;
    for (auto _ : state) {
        counts = drawing.write(fireworks, &mask, slot, 10, screenWidth, screenHeight);
        // The order of the counts matters: smoke, trails, glows. The three places left over are
        // zero.
        drawing.draw(DrawerPass::main, { counts.smoke, counts.trails, counts.glows, 0, 0, 0 }, slot, gpu);
        slot = (slot + 1) % 3;
        // Makes the compiler treat memory as read here, so it cannot drop the record writes as
        // unused.
        benchmark::ClobberMemory();
    }
    state.counters["trails"] = counts.trails;
    state.counters["glows"] = counts.glows;
}
BENCHMARK(BM_FireworksFinaleFrame)->Unit(benchmark::kMicrosecond);

// Drops, droplets and impacts at their caps, the mist band and a fresh bolt with its branches.
Rain stormWithLightning()
{
    Rain rain;
    rain.prepareStorage();
    rain.setRaining(true);
    SplitMix64 random(8);
    for (std::size_t i = 0; i < Rain::maxDrops; ++i) {
        // The remainder deals the drops evenly over the depth values 0, 1 and 2.
        const auto depth = static_cast<Depth>(i % 3);
        const double x = random.uniform(0, screenWidth);
        // Kept in a local because the drop takes it twice, as y and as y - 12: 500 and 488, for
        // example.
        const double y = random.uniform(0, screenHeight);
        rain.drops.push_back(
            RainDrop { x, y, y - 12, 120, random.uniform(600, 1300), depth, screenHeight, random.unit() });
    }
    // Droplets and impacts start at y 1500, below both windows of the mask, which end at 1100.
    for (std::size_t i = 0; i < Rain::maxDroplets; ++i)
        rain.droplets.push_back(RainDroplet { random.uniform(0, screenWidth),
            random.uniform(1500, screenHeight), 0, 0, random.uniform(0, 0.3), 0.4 });
    for (std::size_t i = 0; i < Rain::maxImpacts; ++i)
        rain.impacts.push_back(RainImpact {
            random.uniform(0, screenWidth), random.uniform(1500, screenHeight), random.uniform(0, 0.1) });
    rain.strikeLightning(screenWidth, screenHeight, 50);
    return rain;
}

void BM_StormFrame(benchmark::State& state)
{
    const Rain rain = stormWithLightning();
    const WindowMask mask = coveringMask();
    testing::NullGpuCommands gpu;
    RainDrawing drawing(gpu);
    int slot = 0;
    DrawerCounts counts {};
    for (auto _ : state) {
        // The 50 is the same value that was given to strikeLightning; change both together, or the
        // bolt is no longer fresh in this scene. One write serves both passes below.
        counts = drawing.write(rain, RainDrawing::Scene { &mask, 50, 10, screenWidth, screenHeight }, slot);
        drawing.draw(DrawerPass::back, counts, slot, gpu);
        drawing.draw(DrawerPass::front, counts, slot, gpu);
        slot = (slot + 1) % 3;
        benchmark::ClobberMemory();
    }
    state.counters["bolt"] = counts[RainDrawing::bolt];
    // The drops are counted in two groups, so the total is their sum.
    state.counters["drops"] = counts[RainDrawing::far] + counts[RainDrawing::rest];
}
BENCHMARK(BM_StormFrame)->Unit(benchmark::kMicrosecond);

// The whole star field, every meteor, spark and flash, and every train slot full.
Starfall fullStarfall()
{
    Starfall starfall;
    starfall.prepareStorage();
    starfall.starLevel = 1;
    SplitMix64 random(11);
    for (std::size_t i = 0; i < Starfall::starCount; ++i) {
        Star star;
        star.x = random.uniform(0, screenWidth);
        star.y = random.uniform(50, screenHeight);
        star.size = 2;
        star.tint = Starfall::whiteTint;
        star.brightness = random.uniform(0.2, 1);
        starfall.stars.push_back(star);
    }
    // Every 64 points repeat one straight, gently sloping line from (1000, 300) to (1504, 363).
    // Point 70 has remainder 6 and lands on (1048, 306).
    for (std::size_t i = 0; i < starfall.trainPoints.size(); ++i)
        starfall.trainPoints[i]
            = PointF { static_cast<float>(1000 + 8 * (i % 64)), static_cast<float>(300 + i % 64) };
    // Each train takes its own index at full length, so no two share points.
    for (std::size_t i = 0; i < Starfall::maxTrains; ++i)
        starfall.trains.push_back(
            MeteorTrain { static_cast<std::int32_t>(i), Starfall::trainLength, 0.5, 6, 40 });
    for (std::size_t i = 0; i < Starfall::maxMeteors; ++i) {
        Meteor meteor;
        meteor.x = random.uniform(0, screenWidth);
        meteor.y = random.uniform(50, screenHeight);
        // All meteors share one velocity, to the left and down, and stand at 0.4 of a life of 1.
        meteor.vx = -900;
        meteor.vy = 500;
        meteor.age = 0.4;
        meteor.life = 1;
        meteor.magnitude = 1.5;
        meteor.tint = Starfall::whiteTint;
        starfall.meteors.push_back(meteor);
    }
    for (std::size_t i = 0; i < Starfall::maxSparks; ++i)
        starfall.sparks.push_back(MeteorSpark { random.uniform(0, screenWidth),
            random.uniform(50, screenHeight), 0, 0, random.uniform(0, 0.8), 1, 0, 1, Starfall::paleGreenTint,
            1, static_cast<float>(random.unit()) });
    for (std::size_t i = 0; i < Starfall::maxFlashes; ++i)
        starfall.flashes.push_back(MeteorFlash { random.uniform(0, screenWidth),
            random.uniform(50, screenHeight), Starfall::paleGreenTint, 0.05, 0.3, 150, std::nullopt });
    return starfall;
}

// Like the fireworks frame, this repeats one unchanging sky, so differences between iterations do
// not come from the scene.
void BM_StarfallTrainFrame(benchmark::State& state)
{
    const Starfall starfall = fullStarfall();
    const WindowMask mask = coveringMask();
    testing::NullGpuCommands gpu;
    StarfallDrawing drawing(gpu);
    int slot = 0;
    StarfallDrawing::Counts counts;
    for (auto _ : state) {
        counts = drawing.write(starfall, &mask, slot, 10, screenWidth, screenHeight);
        drawing.draw(DrawerPass::main, { counts.stars, counts.trails, counts.glows, 0, 0, 0 }, slot, gpu);
        slot = (slot + 1) % 3;
        benchmark::ClobberMemory();
    }
    state.counters["trails"] = counts.trails;
    // The stars are added in here, while the fireworks counter of the same name leaves its smoke
    // out; the two are not directly comparable.
    state.counters["glows"] = counts.stars + counts.glows;
}
BENCHMARK(BM_StarfallTrainFrame)->Unit(benchmark::kMicrosecond);

} // namespace
