#pragma once
// The starfall in three passes: the twinkling star field (additive glows), the trains and meteor tails
// (additive segments), and the meteor heads, fireball sparks and flashes (glows blended over). Large
// meteor flashes keep to the flash limit; the small stars twinkle as they will.

#include "Kelvara/Drawers/FlashLimiter.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <cstdint>

namespace kelvara {
class Starfall;
class WindowMask;
} // namespace kelvara

namespace kelvara::app {

class StarfallDrawing final : public SpriteDrawer {
public:
    static constexpr int glowCapacity = 1176;
    static constexpr int trailCapacity = 1408;

    struct Counts {
        int stars = 0;
        int trails = 0;
        int glows = 0; // after the stars
    };

    explicit StarfallDrawing(GpuCommands& gpu);

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

    Counts write(const Starfall& starfall, const WindowMask* mask, int slot, double now, double viewWidth,
        double viewHeight);

    std::uint32_t frame() const { return frame_; }
    const SlotRecords<GlowInstance>& glowRecords() const { return glows_; }
    const SlotRecords<TrailInstance>& trailRecords() const { return trails_; }

private:
    SlotRecords<GlowInstance> glows_;
    SlotRecords<TrailInstance> trails_;
    FlashLimiter flashes_;
    std::uint32_t frame_ = 0;
};

} // namespace kelvara::app
