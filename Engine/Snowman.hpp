#pragma once

#include <cstdint>

namespace kelvara {

// A standing snowman. Declared with what the world's step and the fox read; the rest comes with the snowmen.
struct Snowman {
    std::uint32_t id = 0;
    double hatOffFor = 0; // seconds its hat stays off
    double carrotOffFor = 0;
    bool selfBuilt = false;
    double lastTouched = 0; // world time
};

// A snowman walking in to its spot. Declared for the world's arrivals list only.
struct SnowmanArrival {
    std::uint32_t snowmanID = 0;
};

} // namespace kelvara
