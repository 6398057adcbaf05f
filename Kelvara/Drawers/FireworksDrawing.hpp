#pragma once
// Fireworks as three instanced passes without pictures: grey smoke blended over the desktop, additive
// trail segments behind the stars, and additive glows for shells, stars, sparks, glitter, pops and
// burst flashes. Burst flashes large on this screen keep to the flash limit. The smoke is soft and
// covers the screen several times over after a finale: it is drawn at a quarter of the pixels each way
// where the target can, and laid over the cells it covers.

#include "Kelvara/Drawers/CoverCells.hpp"
#include "Kelvara/Drawers/FlashLimiter.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvara {
class Fireworks;
struct FireworkSpark;
class WindowMask;
} // namespace kelvara

namespace kelvara::app {

class FireworksDrawing final : public SpriteDrawer {
public:
    static constexpr int glowCapacity = 15188; // smoke first, then the lights
    static constexpr int smokeCapacity = 140;
    static constexpr int trailCapacity = 28800;
    static constexpr int smokeDivisor = 4;

    // What one write produced: smoke and light records share the glow buffer.
    struct Counts {
        int smoke = 0;
        int trails = 0;
        int glows = 0;
    };

    explicit FireworksDrawing(GpuCommands& gpu);

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

    // now: the world clock, for the flash limit.
    Counts write(const Fireworks& fireworks, const WindowMask* mask, int slot, double now, double viewWidth,
        double viewHeight);

    std::uint32_t frame() const { return frame_; }
    void setFrame(std::uint32_t frame) { frame_ = frame; }
    const SlotRecords<GlowInstance>& glowRecords() const { return glows_; }
    const SlotRecords<TrailInstance>& trailRecords() const { return trails_; }

private:
    struct Frame;
    void writeStar(const Fireworks& fireworks, const FireworkSpark& star, Frame& frame);
    void writeSpark(const FireworkSpark& spark, Frame& frame);

    SlotRecords<GlowInstance> glows_;
    SlotRecords<TrailInstance> trails_;
    CoverCells smokeCover_;
    std::array<std::vector<kelvara::Rect>, SlotRecords<GlowInstance>::slotCount>
        smokeBoxes_; // each slot's cover
    FlashLimiter flashes_;
    std::uint32_t frame_ = 0;
};

} // namespace kelvara::app
