#pragma once
// The jingle bells: each bell's ribbon from its tie point into its loop, the three bells turning with
// their cords, and the bow on top, all at the bells' opacity. At most seven sprites.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/BellsArt.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <array>
#include <span>

namespace kelvara::app {

class BellsDrawing final : public SpriteDrawer {
public:
    static constexpr int capacity = 8;

    explicit BellsDrawing(GpuCommands& gpu, ArtSlot<BellsArt> art = ArtSlot<BellsArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;
    bool hasArt() const override;

    const SlotRecords<SpriteInstance>& records() const { return sprites_.records(); }
    std::span<const GpuTextureId> textures(int slot) const { return sprites_.textures(slot); }

private:
    mutable ArtSlot<BellsArt> art_;
    SpriteSlots sprites_;
};

} // namespace kelvara::app
