#pragma once
// The jingle bells: each bell's ribbon from its tie point into its loop, the three bells turning with
// their cords, and the bow on top, all at the bells' opacity. At most seven sprites.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/BellsArt.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <array>

namespace kelvara::app {

class BellsDrawing final : public SpriteDrawer {
public:
    static constexpr int capacity = 8;

    explicit BellsDrawing(GpuCommands& gpu, ArtSlot<BellsArt> art = ArtSlot<BellsArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;
    bool hasArt() const override;

    const SlotRecords<SpriteInstance>& records() const { return records_; }
    const std::array<GpuTextureId, capacity>& textures(int slot) const
    {
        return textures_[static_cast<std::size_t>(slot)];
    }

private:
    mutable ArtSlot<BellsArt> art_;
    SlotRecords<SpriteInstance> records_;
    std::array<std::array<GpuTextureId, capacity>, SnowRenderer::slotCount> textures_ {};
};

} // namespace kelvara::app
