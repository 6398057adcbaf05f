#pragma once
// The snow plough from up to sixteen pictures: exhaust puffs, two rolling wheels, the body, the
// blade, beacon and headlamp glows, the beacon, the driver's waving arm and the spray ahead of the
// blade. Without its pictures it writes nothing and the renderer draws its plain plough.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Drawers/ToyArt.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

namespace kelvara {
struct Plough;
}

namespace kelvara::app {

class PloughDrawing final : public PictureDrawer<PloughArt> {
public:
    static constexpr int capacity = 48;

    explicit PloughDrawing(GpuCommands& gpu, ArtSlot<PloughArt> art = ArtSlot<PloughArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;

    // The plough's sprites for one slot; the count written.
    int write(const Plough& plough, bool reduceMotion, double screenWidth, int slot);
};

} // namespace kelvara::app
