#pragma once

namespace kelvara {

// A chunk of snow burst off by a hit. Declared for the world's list only.
struct SnowChunk {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
};

// A hat or carrot knocked off a snowman. Declared for the world's list only.
struct SnowmanProp {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
};

} // namespace kelvara
