#pragma once

#include <cstdint>
#include <optional>

namespace kelvara {

// A fight between two snowmen. Declared for the world's optional field only.
struct SnowballFight {
    std::uint32_t firstID = 0;
    std::uint32_t secondID = 0;
};

// A ball thrown in a fight, or flicked by the fox.
struct FightBall {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double age = 0;
    bool fromFox = false;
    std::optional<std::uint32_t> targetID;
    double flight = 0; // seconds to the target
};

} // namespace kelvara
