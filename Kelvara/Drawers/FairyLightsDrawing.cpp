/*
 * Turns the fairy lights' layout into wire and glow records, then draws them. write passes two
 * callbacks to FairyLights::layBulbs, which reports wire pieces and bulbs as it goes. Bulbs and
 * halos share one buffer, filled in two separate areas that are closed up before the count is
 * recorded. draw relies on that packing and on the counts that write returned.
 */
#include "Kelvara/Drawers/FairyLightsDrawing.hpp"

#include "Engine/Christmas/FairyLights.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/LightRecords.hpp"

namespace kelvara::app {
namespace {

constexpr Float4 wireColor { 0.085f, 0.102f, 0.085f, 0.85f };
constexpr Float4 socketColor { 0.152f, 0.1615f, 0.152f, 0.95f };

Float4 tinted(const std::array<float, 3>& color, float k, float alpha)
{
    // k scales the colour alone. The halos pass one number for both k and alpha, while the glass
    // keeps alpha 1 and dims in colour.
    return { color[0] * k, color[1] * k, color[2] * k, alpha };
}

} // namespace

FairyLightsDrawing::FairyLightsDrawing(GpuCommands& gpu)
    : glows_(gpu, bulbCapacity + haloCapacity)
    , wires_(gpu, wireCapacity)
{
}

DrawerCounts FairyLightsDrawing::write(const Simulation& simulation, int slot, double, double)
{
    if (simulation.visiblePiles.empty() || !glows_.prepare() || !wires_.prepare())
        return {};
    RecordRun<TrailInstance> wireRun = wires_.run(0, wireCapacity);
    RecordRun<GlowInstance> bulbRun = glows_.run(0, bulbCapacity);
    RecordRun<GlowInstance> haloRun = glows_.run(bulbCapacity, haloCapacity);

    auto writeWire = [&](Vec2 from, Vec2 to) {
        wireRun.push(lights::segment(from.x, from.y, to.x, to.y, wireColor, 0.9));
    };
    // A bulb is written whole (socket, glass, both halos) or not at all.
    auto writeBulb = [&](const FairyBulb& bulb) {
        // The halos need no test of their own: their area holds two for each bulb there is room
        // for.
        if (!bulbRun.hasRoom() || !wireRun.hasRoom())
            return;
        const float b = bulb.brightness;
        wireRun.push(lights::segment(bulb.x, bulb.y - 3.5, bulb.x, bulb.y - 1, socketColor, 2.0));
        // An unlit bulb keeps 0.45 of its colour, so the glass stays visible, while its halos fade
        // to nothing.
        bulbRun.push(lights::glow(bulb.x, bulb.y + 0.6, 7.5, 0, tinted(bulb.color, 0.45f + 0.55f * b, 1)));
        haloRun.push(lights::glow(bulb.x, bulb.y + 0.5, 28, 0, tinted(bulb.color, 0.32f * b, 0.32f * b)));
        haloRun.push(lights::glow(bulb.x, bulb.y + 0.5, 7, 1, tinted(bulb.color, 0.8f * b, 0.8f * b)));
    };
    FairyLights::layBulbs(simulation, steady_, writeWire, writeBulb, simulation.time);

    wires_.written(slot, wireRun.count());
    // The halos were written after the bulbs' whole area; they go up right after the bulbs that exist.
    glows_.moveDown(bulbCapacity, haloRun.count(), bulbRun.count());
    // With 300 bulbs, the 600 halos have moved from record 2000 to record 300, so the used records
    // run without a gap from 0 to 899.
    glows_.written(slot, bulbRun.count() + haloRun.count());
    return { wireRun.count(), bulbRun.count(), haloRun.count(), 0, 0, 0 };
}

void FairyLightsDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    if (pass != DrawerPass::main || (counts[wires] < 1 && counts[bulbs] < 1))
        return;
    const GpuBufferId glowBuffer = glows_.uploadedBuffer(slot);
    // The wires go first so that the glass and the halos are drawn over them.
    draw_patterns::quads<TrailInstance>(gpu, Pipeline::wire, wires_.uploadedBuffer(slot), 0, counts[wires]);
    // Without bulbs there are no halos either, so the wires were all there was to draw.
    if (counts[bulbs] < 1)
        return;
    draw_patterns::quads<GlowInstance>(gpu, Pipeline::bulb, glowBuffer, 0, counts[bulbs]);
    // The halos start at the bulb count, where write moved them.
    draw_patterns::quads<GlowInstance>(gpu, Pipeline::glow, glowBuffer, counts[bulbs], counts[halos]);
}

} // namespace kelvara::app
