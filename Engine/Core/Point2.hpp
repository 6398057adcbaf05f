#pragma once

namespace kelvara {

// A point or offset in a plane: points, rig pixels or card points, as its user says.
struct Point2 {
    double x = 0;
    double y = 0;

    bool operator==(const Point2&) const = default;
};

} // namespace kelvara
