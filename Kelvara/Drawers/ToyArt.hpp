#pragma once
// The holders of the snow-play toys' pictures: the plough (pictures sized by their description in
// design units, plus a glow drawn in code), the slingshot (four pictures plus an aim dot and a
// target ring drawn in code), the snowmen (seventeen pictures with their content boxes) and the
// snow chunks of a burst (the plough's two sprays).

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <array>
#include <cstdint>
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

// A snowman picture: its size in picture pixels and the visible part centred in it, which all
// sizes and pivots are measured on.
struct ContentPicture : SizedPicture {
    double contentWidth = 0;
    double contentHeight = 0;
};

struct SnowmanArt {
    enum Name {
        ball1,
        ball2,
        ball3,
        ball4,
        faceHappy,
        faceSurprised,
        faceScared,
        faceDizzy,
        carrot,
        scarfWrap,
        scarfTail,
        armLeft,
        armRight,
        button,
        hatSanta,
        hatTop,
        hatBeanie,
    };
    static constexpr std::array<std::string_view, 17> pictureNames { "ball-1", "ball-2", "ball-3", "ball-4",
        "face-happy", "face-surprised", "face-scared", "face-dizzy", "carrot", "scarf-wrap", "scarf-tail",
        "arm-left", "arm-right", "button", "hat-santa", "hat-top", "hat-beanie" };

    std::array<ContentPicture, pictureNames.size()> pictures {};

    const ContentPicture& operator[](Name name) const { return pictures[static_cast<std::size_t>(name)]; }
    // The ball picture of a ball id: its low two bits.
    const ContentPicture& ball(std::uint32_t id) const { return pictures[id % 4]; }
    static SnowmanArt load(ArtLoader& loader);
};

struct SnowChunkArt {
    ArtPicture big; // "spray-big"
    ArtPicture small; // "spray"

    static SnowChunkArt load(ArtLoader& loader);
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
