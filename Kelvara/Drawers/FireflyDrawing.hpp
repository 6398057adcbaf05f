#pragma once
// Fireflies as soft glows: a halo for every fly and a small bright core for flies not close to the
// viewer (close ones are out of focus, an even soft disc). One buffer per slot, one draw, in front of
// everything.

#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

namespace kelvara {
class Fireflies;
class WindowMask;
} // namespace kelvara

namespace kelvara::app {

class FireflyDrawing final : public SpriteDrawer {
public:
    static constexpr int capacity = 120;
    // Above this depth a fly is close to the viewer.
    static constexpr double closeDepth = 1.1;

    explicit FireflyDrawing(GpuCommands& gpu);

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

    int write(const Fireflies& fireflies, const WindowMask* mask, int slot);

    const SlotRecords<GlowInstance>& records() const { return records_; }

private:
    SlotRecords<GlowInstance> records_;
};

} // namespace kelvara::app
