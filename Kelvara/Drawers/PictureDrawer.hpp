#pragma once
// The frame of a drawer of textured sprites from one holder of pictures: the holder, read on first use, and
// the sprite records written with their textures, with what tests read of them. Each drawer still writes and
// draws its own sprites.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <span>

namespace kelvara::app {

template <class Art> class PictureDrawer : public SpriteDrawer {
public:
    // Without its pictures a drawer writes nothing and the renderer draws its plain shapes.
    bool hasArt() const override { return art_.get() != nullptr; }

    const SlotRecords<SpriteInstance>& records() const { return sprites_.records(); }
    std::span<const GpuTextureId> textures(int slot) const { return sprites_.textures(slot); }

protected:
    PictureDrawer(GpuCommands& gpu, int capacity, ArtSlot<Art> art)
        : art_(art)
        , sprites_(gpu, capacity)
    {
    }

    mutable ArtSlot<Art> art_;
    SpriteSlots sprites_;
};

} // namespace kelvara::app
