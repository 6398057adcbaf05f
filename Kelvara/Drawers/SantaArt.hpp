#pragma once
// Santa's sleigh scene: fifteen pictures sized by their description "santa-art.json" in sleigh units
// (2.9 points each), with harness points, plus the rein strip drawn in code. All or nothing: without
// every picture Santa is neither drawn nor offered.

#include "Kelvara/Drawers/ArtLoader.hpp"

#include <QImage>

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace kelvara::app {

struct SantaArt {
    struct Picture {
        ArtPicture texture;
        double width = 0; // sleigh units
        double height = 0;
        double harnessX = 0; // from the top-left corner, y down; the centre unless described
        double harnessY = 0;
    };
    struct Pivot {
        double x = 0; // fractions of the picture, from the top left
        double y = 0;
    };

    static constexpr std::array<std::string_view, 15> pictureNames { "sleigh", "sleigh-gifts", "lantern-on",
        "santa", "santa-arm-reins", "santa-arm-wave-1", "santa-arm-wave-2", "santa-arm-wave-3", "reindeer-1",
        "reindeer-2", "reindeer-3", "reindeer-4", "gift", "gift-opening", "gift-open" };
    // The shoulder of each arm picture: reins, then the three waving frames.
    static constexpr std::array<Pivot, 4> armPivots { Pivot { 0.3, 0.9 }, Pivot { 0.4, 0.88 },
        Pivot { 0.62, 0.82 }, Pivot { 0.8, 0.78 } };

    std::map<std::string, Picture, std::less<>> pictures; // every entry of the description
    ArtPicture strip; // the reins, 4 × 8

    // The picture of that name, or null.
    const Picture* find(std::string_view name) const;

    static SantaArt load(ArtLoader& loader);
    // White rows across a 4 × 8 strip: half alpha on the edges, clear at top and bottom.
    static QImage drawStrip();
};

} // namespace kelvara::app
