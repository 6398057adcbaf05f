#pragma once
// Rain as light records in two passes: behind the piles the lightning (sky flash, the glow at the
// bolt's top, the bolt), the mist and the far drops; in front of nearly everything the middle drops,
// splash rings, close drops and splash droplets. The sky flash and the bolt glow keep to the flash
// limit; the thin bolt keeps its four strokes.

#include "Kelvara/Drawers/FlashLimiter.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

namespace kelvara {
class Rain;
class WindowMask;
} // namespace kelvara

namespace kelvara::app {

class RainDrawing final : public SpriteDrawer {
public:
    static constexpr int glowCapacity = 3009;
    static constexpr int trailCapacity = 2922;

    // The six counts, in the order of DrawerCounts.
    enum Count { lightning, mist, droplets, bolt, far, rest };

    // What the rain reads besides its own state.
    struct Scene {
        const WindowMask* mask = nullptr;
        double topInset = 0;
        double now = 0; // the world clock, for the flash limit
        double width = 0; // the view, points
        double height = 0;
    };

    explicit RainDrawing(GpuCommands& gpu);

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

    DrawerCounts write(const Rain& rain, const Scene& scene, int slot);

    const SlotRecords<GlowInstance>& glowRecords() const { return glows_; }
    const SlotRecords<TrailInstance>& trailRecords() const { return trails_; }

private:
    int writeLightning(const Rain& rain, const Scene& scene, RecordRun<GlowInstance>& glows,
        RecordRun<TrailInstance>& trails);

    SlotRecords<GlowInstance> glows_;
    SlotRecords<TrailInstance> trails_;
    FlashLimiter flashes_;
};

} // namespace kelvara::app
