#pragma once
// The jingle bells: each bell's ribbon from its tie point into its loop, the three bells turning with
// their cords, and the bow on top, all at the bells' opacity. At most seven sprites.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/BellsArt.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>

namespace kelvara::app {

class BellsDrawing final : public PictureDrawer<BellsArt> {
public:
    static constexpr int capacity = 8;

    explicit BellsDrawing(GpuCommands& gpu, ArtSlot<BellsArt> art = ArtSlot<BellsArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
};

} // namespace kelvara::app
