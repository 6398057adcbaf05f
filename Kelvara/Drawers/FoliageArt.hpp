#pragma once
// The leaves', petals' and blossoms' pictures: one atlas texture and each picture's cell in it,
// grouped by kind. All or nothing: one picture missing and no leaf or petal is drawn at all (the
// weathers still run); the reason goes to the log once.

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvara::app {

struct FoliagePicture {
    Float4 cell; // u, v, width, height as fractions of the atlas
    float aspect = 1; // width over height
};

struct FoliageArt {
    // In the order of the model's leaf shapes.
    static constexpr std::array<std::string_view, 7> leafKinds { "maple", "oak", "birch", "ginkgo",
        "japanese-maple", "beech", "sweetgum" };

    ArtPicture atlas;
    std::array<std::array<FoliagePicture, 4>, leafKinds.size()> leaves {};
    std::array<FoliagePicture, 6> petals {};
    std::array<FoliagePicture, 3> blossoms {};

    // Picture variant mod 4 of a leaf shape; shapes past the last kind take the last kind.
    const FoliagePicture& leafPicture(int shape, std::uint8_t variant) const;
    const FoliagePicture& petalPicture(std::uint8_t variant, bool blossom) const;

    static FoliageArt load(ArtLoader& loader);
};

} // namespace kelvara::app
