#pragma once

#include "Engine/WindowMask.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

// How much a point shows past the mask's windows: 0 inside or on a window, 1 from 12 points away, a
// smooth step between. Measured against every rectangle, which is what the mask's grid answers too.
inline double maskExposure(const WindowMask& mask, double x, double y)
{
    if (mask.rects.empty() || !std::isfinite(x) || !std::isfinite(y))
        return 1;
    double nearest = HUGE_VAL;
    for (const WindowMask::Rect& r : mask.rects) {
        const double dx = std::max({ r.minX - x, x - r.maxX, 0.0 });
        const double dy = std::max({ r.minY - y, y - r.maxY, 0.0 });
        nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
        if (nearest <= 0)
            return 0;
    }
    if (nearest >= 12)
        return 1;
    const double t = nearest / 12;
    return (3 - 2 * t) * t * t;
}

// Whether a point shows fully: always when nothing can be hidden.
inline bool maskIsVisible(const WindowMask& mask, double x, double y)
{
    if (mask.rects.empty() || (mask.mode == SnowOverWindows::full && !mask.behindWindows))
        return true;
    return maskExposure(mask, x, y) >= 1;
}

} // namespace kelvara
