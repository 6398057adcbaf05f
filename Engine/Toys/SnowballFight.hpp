#pragma once

#include <cstdint>

namespace kelvara {

// Two snowmen throwing small balls at each other in turn; at most one fight runs in a world.
struct SnowballFight {
    std::uint32_t a = 0; // snowman ids
    std::uint32_t b = 0;
    double timeLeft = 0;
    double nextThrow = 0;
    bool aThrows = true; // fighter a throws next
};

// A small ball thrown in a fight, or flicked at a snowman by the fox. It never collides on the way.
struct FightBall {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    std::uint32_t targetID = 0; // the snowman aimed at
    double flight = 0; // seconds from the throw to the landing
    bool fromFox = false;
    double age = 0;
};

} // namespace kelvara
