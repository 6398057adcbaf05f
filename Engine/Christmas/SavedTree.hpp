#pragma once

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Toys/SavedSnowman.hpp"

#include <cstdint>
#include <optional>

namespace kelvara {

// The stored form of one Christmas tree in the snow-play file. The file carries it as it stands; what the
// values mean is the trees' business.
struct SavedTree {
    SavedSnowman::Place place;
    double x = 0;
    double offset = 0; // along its pile, from the pile's originX
    std::optional<double> windowWidth; // for a window place: the window's width when saved
    ChristmasTree::Size size = ChristmasTree::Size::small;
    std::optional<double> height;
    std::optional<bool> behindDock;
    std::optional<ChristmasTree::Topper> topper; // none: no topper
    int ornaments = 0; // the raw value of the ornament set
    std::uint32_t seed = 0;

    bool operator==(const SavedTree&) const = default;
};

} // namespace kelvara
