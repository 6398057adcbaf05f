/*
 * Writes each visible firefly as one or two glow records and draws the run in a single call. Depth
 * decides the look: close flies get one large, dim disc, others a smaller halo and a core. The
 * window mask can hide a fly or weaken it through MaskGate. The record count returned by write is
 * what draw later uses.
 */
#include "Kelvara/Drawers/FireflyDrawing.hpp"

#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/LightRecords.hpp"
#include "Kelvara/Drawers/MaskGate.hpp"

namespace kelvara::app {

FireflyDrawing::FireflyDrawing(GpuCommands& gpu)
    : records_(gpu, capacity)
{
}

DrawerCounts FireflyDrawing::write(const Simulation& simulation, int slot, double, double)
{
    return { write(simulation.fireflies(), simulation.windowMask.get(), slot), 0, 0, 0, 0, 0 };
}

int FireflyDrawing::write(const Fireflies& fireflies, const WindowMask* mask, int slot)
{
    if (fireflies.flies.empty() || !records_.prepare())
        return 0;
    const MaskGate gate(mask);
    // 120 records are enough for 60 flies with a core, and for more when some are close.
    RecordRun<GlowInstance> run = records_.run(0, capacity);
    for (const Firefly& fly : fireflies.flies) {
        // Every fly is given room for two records, whether or not it needs the second.
        if (fly.glow < 0.01 || !run.hasRoom(2))
            continue;
        const bool close = fly.depth > closeDepth;
        const auto seen = gate.see(close ? Depth::close : Depth::middle, false, fly.x, fly.y, fly.depth);
        // No answer from the gate means that the fly is hidden here.
        if (!seen)
            continue;
        const double a = fly.glow * seen->alpha;
        // At depth 1 the halo is 38 across at full glow and shrinks towards 28.5 as the glow
        // fades; a close fly's is 1.6 times larger.
        const double size = (18 * fly.depth + 20) * (0.75 + 0.25 * fly.glow) * (close ? 1.6 : 1.0);
        const double k = close ? 0.5 : 0.95;
        run.push(
            lights::glow(fly.x, fly.y, size, close ? 1 : 0, Float4 { 1, 1, 1, static_cast<float>(k * a) }));
        // The core keeps the fly's full alpha, and its place was secured by hasRoom(2) above.
        if (!close)
            run.push(lights::glow(fly.x, fly.y, 3, 0, Float4 { 1, 1, 1, static_cast<float>(a) }));
    }
    records_.written(slot, run.count());
    return run.count();
}

void FireflyDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    if (pass != DrawerPass::main || counts[0] < 1)
        return;
    draw_patterns::quads<GlowInstance>(gpu, Pipeline::firefly, records_.uploadedBuffer(slot), 0, counts[0]);
}

} // namespace kelvara::app
