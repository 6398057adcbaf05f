#pragma once
// The pictures of Santa's visit besides the bells and the sleigh: the gift set (parachute, lid,
// ribbons, tag, open box and the items inside), the wish scroll and star, and six white glows drawn in
// code that the scene tints into glints, flashes, rays, confetti and halos.

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <QImage>

#include <array>
#include <string_view>

namespace kelvara::app {

struct GiftArt {
    enum Name {
        parachuteOpen,
        parachuteFolded,
        boxOpen,
        lid,
        lidTilted,
        bow,
        ribbon1,
        ribbon2,
        tag,
        itemLetter,
        itemWish,
        itemCard
    };
    static constexpr std::array<std::string_view, 12> pictureNames { "parachute-open", "parachute-folded",
        "gift-box-open", "gift-lid", "gift-lid-tilted", "gift-bow", "gift-ribbon-1", "gift-ribbon-2",
        "gift-tag", "item-letter", "item-wish", "item-card" };

    std::array<ArtPicture, pictureNames.size()> pictures {};

    const ArtPicture& operator[](Name name) const { return pictures[static_cast<std::size_t>(name)]; }
    static GiftArt load(ArtLoader& loader);
};

struct WishArt {
    ArtPicture scroll;
    ArtPicture star;

    static WishArt load(ArtLoader& loader);
};

// White pictures whose only information is their alpha.
struct GlowArt {
    ArtPicture sparkle; // 64²: a soft glow, a thin four-pointed star, a bright centre
    ArtPicture ring; // 128²: a thin circle
    ArtPicture band; // 16 × 128: a soft stripe, brightest along its middle row
    ArtPicture beam; // 64 × 128: a cone of light, narrow and bright at the bottom
    ArtPicture paper; // 24²: a small square, its lower part light grey
    ArtPicture halo; // 128²: a round glow fading from the centre

    static GlowArt load(ArtLoader& loader);

    static QImage drawSparkle();
    static QImage drawRing();
    static QImage drawBand();
    static QImage drawBeam();
    static QImage drawPaper();
    static QImage drawHalo();
};

} // namespace kelvara::app
