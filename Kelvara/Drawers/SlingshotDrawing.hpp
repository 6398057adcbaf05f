#pragma once
// The slingshot in two passes so the loaded ball sits in its pouch: the back pass (frame, bands,
// aim dots and target ring) before the balls and snowmen, the front pass (the pouch) after them.
// Without its pictures nothing is drawn and the toy is not offered.

#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Drawers/ToyArt.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>
#include <span>

namespace kelvara {
struct Slingshot;
}

namespace kelvara::app {

class SlingshotDrawing final : public PictureDrawer<SlingshotArt> {
public:
    static constexpr int capacity = 154;

    explicit SlingshotDrawing(GpuCommands& gpu, ArtSlot<SlingshotArt> art = ArtSlot<SlingshotArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

    // The slingshot's records for one slot (frame first, the pouch last); the count written.
    int write(const Slingshot& slingshot, std::span<const Vec2> arc, bool reduceMotion, int slot);

    // The first record of the slot's front pass.
    int frontStart(int slot) const { return frontStart_[static_cast<std::size_t>(slot)]; }

private:
    std::array<int, SnowRenderer::slotCount> frontStart_ {};
};

} // namespace kelvara::app
