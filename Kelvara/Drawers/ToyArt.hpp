#pragma once
// The holders of the snow-play toys' pictures: the plough (pictures sized by their description in
// design units, plus a glow drawn in code) and the slingshot (four pictures plus an aim dot and a
// target ring drawn in code).

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <array>
#include <string_view>

namespace kelvara::app {

// A picture with its size in the drawing's own units.
struct SizedPicture {
    ArtPicture picture;
    double width = 0;
    double height = 0;
};

struct PloughArt {
    enum Name { body, wheel, blade, beaconOff, beaconOn, armUp, armDown, puff, puffBig, spray, sprayBig };
    static constexpr std::array<std::string_view, 11> pictureNames { "body", "wheel", "blade", "beacon-off",
        "beacon-on", "arm-up", "arm-down", "puff", "puff-big", "spray", "spray-big" };

    std::array<SizedPicture, pictureNames.size()> pictures {};
    ArtPicture glow; // 64 × 64, drawn in code

    const SizedPicture& operator[](Name name) const { return pictures[static_cast<std::size_t>(name)]; }
    static PloughArt load(ArtLoader& loader);
};

struct SlingshotArt {
    ArtPicture frame;
    ArtPicture pouch;
    ArtPicture pouchPulled;
    ArtPicture band;
    ArtPicture dot; // 32 × 32, drawn in code
    ArtPicture ring; // 64 × 64, drawn in code

    static SlingshotArt load(ArtLoader& loader);
};

namespace drawn_art {
// A white radial glow: alpha 0.9 at the centre, 0.35 at 0.35 of the radius, clear at the edge.
QImage ploughGlow();
// A soft white dot: opaque out to 0.4 of its radius, clear at the edge.
QImage aimDot();
// A white ring stroked 5 px wide at alpha 0.9 inside (6, 6, 52, 52).
QImage targetRing();
} // namespace drawn_art

} // namespace kelvara::app
