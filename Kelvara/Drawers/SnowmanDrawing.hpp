#pragma once
// Everything of packed snow from pictures, in one buffer drawn in runs of equal texture: arms
// behind everything, every snowball, the small balls of a fight, each snowman's buttons, scarf,
// face, carrot and hat, props knocked off, and the chunks of a burst. While its pictures are
// loaded it is the only drawer of snowballs; without them it writes nothing and the renderer draws
// its plain balls and snowmen. Chunks need only the two spray pictures and are left out without them.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Drawers/ToyArt.hpp"

namespace kelvara::app {

class SnowmanDrawing final : public PictureDrawer<SnowmanArt> {
public:
    static constexpr int capacity = 400;

    explicit SnowmanDrawing(GpuCommands& gpu, ArtSlot<SnowmanArt> art = ArtSlot<SnowmanArt>(),
        ArtSlot<SnowChunkArt> chunkArt = ArtSlot<SnowChunkArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

private:
    ArtSlot<SnowChunkArt> chunkArt_;
};

} // namespace kelvara::app
