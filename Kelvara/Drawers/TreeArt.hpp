#pragma once
// The Christmas tree pictures: the four trees, the six toppers, the ornaments and the lights' glow,
// drawn in code. All or nothing: without it no tree is drawn, and no tree is offered.

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <QImage>
#include <QStringList>

#include <array>

namespace kelvara::app {

struct TreeArt {
    std::array<ArtPicture, 4> trees; // by ChristmasTree::Size
    std::array<ArtPicture, 6> toppers; // by ChristmasTree::Topper
    std::array<ArtPicture, 3> baubles; // red, gold, silver: a falling bauble's colour
    ArtPicture bulb;
    ArtPicture tinsel;
    ArtPicture candyCane;
    ArtPicture bell;
    ArtPicture gingerbread;
    ArtPicture bow;
    ArtPicture star;
    ArtPicture glow;

    static constexpr int glowSize = 64;

    // Every picture file the set reads, in loading order.
    static QStringList pictureNames();
    static TreeArt load(ArtLoader& loader);
    // The warm halo behind each bulb: premultiplied sRGB, fading out at the edge.
    static QImage drawGlow();
};

} // namespace kelvara::app
