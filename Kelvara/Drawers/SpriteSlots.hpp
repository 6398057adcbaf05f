#pragma once
// Textured sprite records for the picture drawers (plough, slingshot, snowmen, fox, Christmas): each record
// is written together with the texture it is drawn with, into the same index of the slot's texture list. The
// lists are sized once, so writing a texture is an in-place store.

#include "Engine/Core/Affine.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>
#include <span>
#include <vector>

namespace kelvara::app {

// One slot's sprites being written from record 0; a sprite that does not fit is dropped, texture and all.
class TexturedRun {
public:
    TexturedRun(RecordRun<SpriteInstance> run, std::span<GpuTextureId> textures)
        : run_(run)
        , textures_(textures)
    {
    }
    // A picture of width × height pixels placed by m (picture pixels to points).
    bool put(const Affine& m, GpuTextureId texture, double width, double height, Float4 tint)
    {
        if (!run_.hasRoom())
            return false;
        textures_[static_cast<std::size_t>(run_.count())] = texture;
        return run_.push(sprites::record(m, width, height, tint));
    }
    bool put(const Affine& m, const ArtPicture& picture, Float4 tint)
    {
        return put(m, picture.texture, picture.width, picture.height, tint);
    }
    // A picture of w × h points centred on (x, y) after m, turned by θ about its centre.
    bool putCentred(const Affine& m, double x, double y, double radians, double w, double h,
        const ArtPicture& picture, float alpha)
    {
        return put(sprites::then(m, sprites::centredBox(x, y, radians, w, h, picture.width, picture.height)),
            picture, { 1, 1, 1, alpha });
    }
    // An untextured record covering the box (x, y, w, h) in points (the erase pass's clearing boxes).
    bool putBox(double x, double y, double w, double h)
    {
        return put({ w, 0, 0, h, x, y }, 0, 1, 1, { 0, 0, 0, 0 });
    }
    int count() const { return run_.count(); }
    bool hasRoom() const { return run_.hasRoom(); }

private:
    RecordRun<SpriteInstance> run_;
    std::span<GpuTextureId> textures_;
};

class SpriteSlots {
public:
    SpriteSlots(GpuCommands& gpu, int capacity)
        : records_(gpu, capacity)
    {
        for (auto& list : textures_)
            list.assign(static_cast<std::size_t>(capacity), 0);
    }

    // Makes the buffers on first use; false when they cannot be made (nothing is then written).
    bool prepare() { return records_.prepare(); }
    bool isMade() const { return records_.isMade(); }
    TexturedRun run(int slot)
    {
        return TexturedRun(records_.run(0, records_.capacity()), textures_[static_cast<std::size_t>(slot)]);
    }
    void written(int slot, const TexturedRun& run) { records_.written(slot, run.count()); }
    GpuBufferId uploadedBuffer(int slot) { return records_.uploadedBuffer(slot); }

    int capacity() const { return records_.capacity(); }
    const SlotRecords<SpriteInstance>& records() const { return records_; }
    std::span<const GpuTextureId> textures(int slot) const
    {
        return textures_[static_cast<std::size_t>(slot)];
    }

private:
    SlotRecords<SpriteInstance> records_;
    std::array<std::vector<GpuTextureId>, SnowRenderer::slotCount> textures_;
};

} // namespace kelvara::app
