#pragma once
// The jingle bells' pictures: the bow, the big bell, two small bells and the ribbon, with each bell
// picture's traced body. When any picture is missing the whole set is drawn in code instead, so the
// bells are always there to ring.

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <QImage>

#include <array>

namespace kelvara::app {

struct BellsArt {
    // A bell picture's body and loop, as fractions: midX and radius of the width, midY and loopTop
    // of the height from the top.
    struct Geometry {
        double midX = 0;
        double midY = 0;
        double radius = 0;
        double loopTop = 0;
    };

    ArtPicture bow;
    ArtPicture big;
    ArtPicture smallLeft;
    ArtPicture smallRight;
    ArtPicture ribbon;
    std::array<float, 3> ribbonTint { 1, 1, 1 };
    std::array<Geometry, 3> shapes {}; // by bell: left, big, right
    bool drawnInCode = false;

    // Bell 1 is the big one, bell 2 the right small one, any other the left.
    const ArtPicture& bell(int index) const;

    static BellsArt load(ArtLoader& loader);

    // The set drawn in code.
    static QImage drawBell();
    static QImage drawBow();
    static QImage drawRibbon();
};

} // namespace kelvara::app
