#pragma once

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Core/Vec2.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvara {

// A tree's outline: for hit tests, spacing, footing and cover checks. Points; fractions are of the
// height measured from the tip.
struct TreeShape {
    double height = 0;
    double width = 0; // full width of the branches
    double branchesEnd = 0; // below it lie trunk and pot
    double widestHalf = 0;
    double widestAt = 0;
    double potHalfWidth = 0; // the hit width below the branches and the footprint that must stand on snow

    // The nominal outline of a size.
    explicit TreeShape(ChristmasTree::Size size);
    // The outline of the height's size, lengths scaled to the height.
    explicit TreeShape(double treeHeight);

    // The branches' half width at a fraction from the tip: growing to the widest point, then narrowing by
    // 35 % to the branches' end and staying there below it.
    double halfWidth(double fraction) const;
};

// Where a tree's decorations sit, in its own frame (nominal points, x from the trunk axis, y from the
// foot of the pot, negative upward). Depends only on the size, the seed and the decorations chosen: the
// same inputs give the same layout bit for bit, so saved trees keep their look. Every chosen kind that
// hangs at a spot gets one before any kind gets a second, so none is crowded out where one fits; kinds
// not chosen take no room. Built on demand; callers cache it.
struct TreeLayout {
    struct Spot {
        double x = 0;
        double y = 0;
        int variant = 0;
        bool operator==(const Spot&) const = default;
    };
    static constexpr int garlandPoints = 9;
    using Garland = std::array<Vec2, garlandPoints>;

    std::vector<Spot> baubles; // variant: one of three colours
    std::vector<Spot> candyCanes;
    std::vector<Spot> bells;
    std::vector<Spot> gingerbread;
    std::vector<Spot> bows;
    std::vector<Spot> stars;
    std::vector<Spot> bulbs; // along sagging strings; variant: one of four colours
    std::vector<Garland> garlands;
    std::vector<Spot> snowSpots; // where snow patches show; variant 0...2
    Vec2 tip; // (0, −nominal height)
    double topperHeight = 0;
    double ornamentHeight = 0;

    TreeLayout(ChristmasTree::Size size, std::uint32_t seed,
        ChristmasTree::Ornaments chosen = ChristmasTree::Ornaments { 0xFF });
    // The layout a tree shows.
    explicit TreeLayout(const ChristmasTree& tree);
};

} // namespace kelvara
