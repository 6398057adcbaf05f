#pragma once
// An evening on a snowy screen, shared by the pixel tests and the benchmarks: fireflies and falling
// leaves at full strength and a decorated tree standing on the ground.

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/Weathers/Leaves.hpp"
#include "Engine/World/Simulation.hpp"

namespace kelvara::app::testing {

// Every ornament and a star on top, a little snow on the branches.
inline ChristmasTree decoratedTree(double x, double groundY, double height)
{
    ChristmasTree tree;
    tree.id = 1;
    tree.height = height;
    tree.x = x;
    tree.y = groundY;
    tree.seed = 11;
    tree.topper = ChristmasTree::Topper::star;
    tree.ornaments = ChristmasTree::Ornaments { 255 };
    tree.surfaceID = groundWindowID;
    tree.snow = 0.4;
    return tree;
}

// Fireflies on and leaves falling, both at full strength; they show after a few seconds' run.
inline void wakeTheEvening(Simulation& world)
{
    world.fireflies().amount = 1;
    world.fireflies().setOn(true);
    world.leaves().amount = 1;
    world.leaves().setFalling(true);
}

} // namespace kelvara::app::testing
