#pragma once

#include "Engine/Toys/SavedSnowman.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvara {

// A tree's size class and the ornament on its tip, by the names the snow-play file stores.
enum class TreeSize : int { bonsai, small, medium, large };
enum class TreeTopper : int { star, snowflake, bow, bell, heart, spire };

std::string_view treeSizeName(TreeSize size);
std::optional<TreeSize> treeSizeNamed(std::string_view name);
std::string_view treeTopperName(TreeTopper topper);
std::optional<TreeTopper> treeTopperNamed(std::string_view name);

// The stored form of one Christmas tree in the snow-play file. The file carries it as it stands; what the
// values mean is the trees' business.
struct SavedTree {
    SavedSnowman::Place place;
    double x = 0;
    double offset = 0; // along its pile, from the pile's originX
    std::optional<double> windowWidth; // for a window place: the window's width when saved
    TreeSize size = TreeSize::small;
    std::optional<double> height;
    std::optional<bool> behindDock;
    std::optional<TreeTopper> topper; // none: no topper
    int ornaments = 0; // the raw value of the ornament set
    std::uint32_t seed = 0;

    bool operator==(const SavedTree&) const = default;
};

} // namespace kelvara
