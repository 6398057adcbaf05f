#pragma once
// Sprite records and their textures written side by side into one frame slot: record i is drawn
// with texture i. A record that does not fit is dropped; later, smaller ones may still fit.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"

#include <span>

namespace kelvara::app {

class SpriteSink {
public:
    SpriteSink(RecordRun<SpriteInstance> run, std::span<GpuTextureId> textures, int first = 0)
        : run_(run)
        , textures_(textures)
        , first_(first)
    {
    }

    // m maps the picture's pixels to points.
    bool put(const Affine& m, const ArtPicture& picture, Float4 tint)
    {
        return push(sprites::record(m, picture.width, picture.height, tint), picture.texture);
    }
    // A picture of w × h points centred on (x, y) after m, turned by θ about its centre.
    bool putCentred(const Affine& m, double x, double y, double radians, double w, double h,
        const ArtPicture& picture, float alpha)
    {
        return put(sprites::then(m, sprites::centredBox(x, y, radians, w, h, picture.width, picture.height)),
            picture, { 1, 1, 1, alpha });
    }
    // An untextured record covering the box (x, y, w, h) in points.
    bool putBox(double x, double y, double w, double h)
    {
        return push(sprites::record({ w, 0, 0, h, x, y }, 1, 1, { 0, 0, 0, 0 }), 0);
    }

    int count() const { return first_ + run_.count(); }
    bool hasRoom() const { return run_.hasRoom(); }

private:
    bool push(const SpriteInstance& record, GpuTextureId texture)
    {
        if (!run_.hasRoom())
            return false;
        textures_[static_cast<std::size_t>(count())] = texture;
        return run_.push(record);
    }

    RecordRun<SpriteInstance> run_;
    std::span<GpuTextureId> textures_;
    int first_;
};

} // namespace kelvara::app
