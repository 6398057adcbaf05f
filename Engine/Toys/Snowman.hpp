#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kelvara {

// A standing snowman: three stacked balls of the world's list named by id, and its character.
struct Snowman {
    enum class Hat : int { noHat, beanie, topHat };
    // In the drawer's face order.
    enum class Mood : int { happy, surprised, scared, dizzy };

    static constexpr double hopDuration = 0.32;
    static constexpr double hopHeight = 9;
    static constexpr double waveDuration = 1.4;
    static constexpr double growTime = 0.4;

    std::uint32_t id = 0;
    std::uint32_t bottomID = 0;
    std::uint32_t middleID = 0;
    std::uint32_t topID = 0;
    double age = 0; // seconds standing whole
    double facing = 1; // +1 right, −1 left
    double born = 0; // world time
    double lastTouched = 0; // world time
    bool selfBuilt = false;
    double hopTime = -1; // −1: not hopping
    Hat hat = Hat::noHat;
    double surprisedFor = 0;
    double dizzyFor = 0;
    double hatOffFor = 0; // seconds its hat stays off
    double carrotOffFor = 0;
    double waveFor = 0;

    double hopOffset() const
    {
        if (hopTime >= 0 && hopTime < hopDuration)
            return std::sin(hopTime / hopDuration * std::numbers::pi) * hopHeight;
        return 0;
    }
    double grownFraction() const { return std::clamp(age / growTime, 0.0, 1.0); }
    bool contains(std::uint32_t ballID) const
    {
        return ballID == bottomID || ballID == middleID || ballID == topID;
    }
};

// A summoned snowman walking in along the ground to its spot; the walk moves its held bottom ball.
struct SnowmanArrival {
    std::uint32_t snowmanID = 0;
    std::uint32_t bottomID = 0;
    double x = 0; // the bottom ball's x so far (starts off screen)
    double toX = 0; // where it stops
    double direction = 1; // +1 walking right (came in from the left), −1 walking left
    double delay = 0; // seconds before it sets out
    double t = 0; // seconds walked; drives the hops
};

} // namespace kelvara
