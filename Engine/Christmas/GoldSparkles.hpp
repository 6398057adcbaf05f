#pragma once

#include <cstddef>

namespace kelvara {

// One small golden sparkle of the world's shared pool: rises, drifts, slows down and fades.
// Screen points with y down, pt/s, seconds; size in points, phase in radians.
struct GoldSparkle {
    static constexpr std::size_t poolLimit = 160; // per world

    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double age = 0;
    double life = 0;
    double size = 0;
    double phase = 0;

    // For drawing, 0...1: a quick rise over the first eighth of the life, a fade over the last third and a
    // fast twinkle; 0 at birth and at the end of the life.
    double brightness() const;
};

} // namespace kelvara
