#pragma once

#include <array>

namespace kelvara {

struct PointerSample {
    double time = 0;
    double x = 0;
    double y = 0;
};

// The pointer as the world last saw it: where it is, how fast it moves, and the recent samples a thrown
// ball's speed is read from.
struct PointerTrack {
    double x = 0;
    double y = 0;
    bool present = false;
    double vx = 0;
    double vy = 0;
    std::array<PointerSample, 16> history {};
    int historyNext = 0;
    int historyCount = 0;
    double clock = 0;
    // Distance moved over the ground snow since the last track was pressed.
    double trackDistance = 0;
};

} // namespace kelvara
