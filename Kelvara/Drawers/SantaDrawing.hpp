#pragma once
// Santa's flight: two reins, the lead and near reindeer galloping half a stride apart, the sack, the
// sleigh, Santa with the reins or waving, and the lantern swinging at the front; mirrored when he flies
// right. When the visit's gift pictures are missing it also draws the gift he dropped, plainly, from
// his own pictures.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Drawers/SantaArt.hpp"
#include "Kelvara/Drawers/VisitArt.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>

namespace kelvara {
struct SantaFlight;
struct SantaGift;
} // namespace kelvara

namespace kelvara::app {

class TexturedRun;

class SantaDrawing final : public PictureDrawer<SantaArt> {
public:
    static constexpr int capacity = 24;
    static constexpr double pointsPerUnit = 2.9;

    explicit SantaDrawing(GpuCommands& gpu, ArtSlot<SantaArt> art = ArtSlot<SantaArt>(),
        ArtSlot<GiftArt> gifts = ArtSlot<GiftArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;

private:
    void writeFlight(const SantaFlight& flight, const SantaArt& art, TexturedRun& sink) const;
    void writePlainGift(const SantaGift& gift, const SantaArt& art, TexturedRun& sink) const;

    ArtSlot<GiftArt> gifts_;
};

} // namespace kelvara::app
