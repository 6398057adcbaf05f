#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

// The snow plough on its trip through one screen: left along the bottom of the screen, over the Dock to
// the right and out past the right edge. Points with y down, seconds; y is the line it drives on.
struct Plough {
    enum class Leg : int { bottom = 0, dock = 1, exit = 2 };

    static constexpr double startOffset = 46; // starts this far past the right edge
    static constexpr double edgeMargin = 85; // a leg ends this far past a screen edge
    static constexpr double driveSpeed = 140; // pt/s
    static constexpr double maxLoadSize = 48;
    static constexpr double bladeReach = 27; // blade ahead of x
    static constexpr double gravity = 1400; // pt/s² while it drops onto or off the Dock

    Leg leg = Leg::bottom;
    double x = 0;
    double y = 0;
    double direction = -1; // −1 left, +1 right
    double collected = 0; // pt² of snow gathered: each cleared column adds 4 × its height
    double age = 0; // s since the start
    double vy = 0; // pt/s while airborne
    bool airborne = false;
    double speed = driveSpeed;

    double bladeX() const { return x + bladeReach * direction; }
    // The size of the heap in front of the blade.
    static double loadSizeFor(double collected)
    {
        return std::min(1.2 * std::sqrt(std::max(collected, 0.0)), maxLoadSize);
    }
    double loadSize() const { return loadSizeFor(collected); }
    // Lit in the first half of every half second.
    bool beaconOn() const { return std::fmod(age, 0.5) < 0.25; }
    // The driver waves at the start and while passing the middle of the screen.
    bool isWaving(double screenWidth) const
    {
        return age < 1.6 || (leg == Leg::bottom && std::fabs(x - screenWidth / 2) < 110);
    }
    // A bob of 3 per second on the ground.
    double bounce() const { return airborne ? 0.0 : std::sin(2 * std::numbers::pi * 3 * age); }
};

} // namespace kelvara
