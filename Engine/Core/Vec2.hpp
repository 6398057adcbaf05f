#pragma once

namespace kelvara {

// A 2-vector in points (or points per second).
struct Vec2 {
    double x = 0;
    double y = 0;

    bool operator==(const Vec2&) const = default;
};

} // namespace kelvara
