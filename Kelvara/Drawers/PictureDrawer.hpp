#pragma once
// The frame of a drawer of textured sprites from one holder of pictures: the holder, read on first use, the
// sprite records written with their textures, with what tests read of them, and the plain main-pass draw.
// Each drawer still writes its own sprites; one with passes of its own draws them itself.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <span>

namespace kelvara::app {

template <class Art> class PictureDrawer : public SpriteDrawer {
public:
    // Without its pictures a drawer writes nothing and the renderer draws its plain shapes.
    bool hasArt() const override { return art_.get() != nullptr; }

    // All written records in the main pass, one sprite per call.
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override
    {
        drawMain(pass, counts, slot, gpu, Batching::eachSprite);
    }

    const SlotRecords<SpriteInstance>& records() const { return sprites_.records(); }
    std::span<const GpuTextureId> textures(int slot) const { return sprites_.textures(slot); }

protected:
    // Many sprites sharing few pictures are drawn in runs of equal texture, one call each.
    enum class Batching { eachSprite, textureRuns };

    PictureDrawer(GpuCommands& gpu, int capacity, ArtSlot<Art> art)
        : art_(art)
        , sprites_(gpu, capacity)
    {
    }

    void drawMain(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu, Batching batching)
    {
        if (pass != DrawerPass::main || counts[0] < 1)
            return;
        if (batching == Batching::textureRuns)
            draw_patterns::spriteRuns(gpu, sprites_.uploadedBuffer(slot), textures(slot), counts[0]);
        else
            draw_patterns::eachSprite(gpu, sprites_.uploadedBuffer(slot), textures(slot), counts[0]);
    }

    mutable ArtSlot<Art> art_;
    SpriteSlots sprites_;
};

} // namespace kelvara::app
