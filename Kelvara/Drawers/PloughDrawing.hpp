#pragma once
// The snow plough from up to sixteen pictures: exhaust puffs, two rolling wheels, the body, the
// blade, beacon and headlamp glows, the beacon, the driver's waving arm and the spray ahead of the
// blade. Without its pictures it writes nothing and the renderer draws its plain plough.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"
#include "Kelvara/Drawers/ToyArt.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <span>

namespace kelvara {
struct Plough;
}

namespace kelvara::app {

class PloughDrawing final : public SpriteDrawer {
public:
    static constexpr int capacity = 48;

    explicit PloughDrawing(GpuCommands& gpu, ArtSlot<PloughArt> art = ArtSlot<PloughArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;
    bool hasArt() const override;

    // The plough's sprites for one slot; the count written.
    int write(const Plough& plough, bool reduceMotion, double screenWidth, int slot);

    const SlotRecords<SpriteInstance>& records() const { return sprites_.records(); }
    std::span<const GpuTextureId> textures(int slot) const { return sprites_.textures(slot); }

private:
    mutable ArtSlot<PloughArt> art_;
    SpriteSlots sprites_;
};

} // namespace kelvara::app
