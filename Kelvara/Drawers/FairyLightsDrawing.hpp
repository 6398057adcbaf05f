#pragma once
// Fairy lights along the tops of the piles: a dark sagging wire, a socket and a glass drop per bulb
// (both blended over) and two additive halos per bulb. Where they hang, their colours and twinkle
// come from the model's layout walk; this turns what it reports into records.

#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

namespace kelvara::app {

class FairyLightsDrawing final : public SpriteDrawer {
public:
    static constexpr int bulbCapacity = 2000;
    static constexpr int haloCapacity = 2 * bulbCapacity; // after the bulbs in the glow buffer
    static constexpr int wireCapacity = 10000; // wire pieces and sockets

    enum Count { wires, bulbs, halos };

    explicit FairyLightsDrawing(GpuCommands& gpu);

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;
    void setSteady(bool steady) override { steady_ = steady; }
    bool steady() const { return steady_; }

    const SlotRecords<GlowInstance>& glowRecords() const { return glows_; }
    const SlotRecords<TrailInstance>& wireRecords() const { return wires_; }

private:
    SlotRecords<GlowInstance> glows_;
    SlotRecords<TrailInstance> wires_;
    bool steady_ = false;
};

} // namespace kelvara::app
