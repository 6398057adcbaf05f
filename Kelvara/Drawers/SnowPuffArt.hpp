#pragma once
// The soft snow puff drawn in code: snow gathered on a tree, a ball's splash on it, snow on the fox's
// coat. Bright towards the upper left, fading to clear at its edge.

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <QImage>

namespace kelvara::app {

struct SnowPuffArt {
    static constexpr int size = 64;
    ArtPicture puff;

    static SnowPuffArt load(ArtLoader& loader);
    static QImage drawPuff();
};

} // namespace kelvara::app
