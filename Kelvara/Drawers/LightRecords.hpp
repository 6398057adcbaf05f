#pragma once
// Builders of the untextured light records (glows and trail segments) that the weather drawers share.

#include "Engine/Core/WeatherColor.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <cmath>

namespace kelvara::app::lights {

inline Float4 premultiplied(Rgb color, double alpha)
{
    const auto a = static_cast<float>(alpha);
    return { color.red * a, color.green * a, color.blue * a, a };
}

inline GlowInstance glow(double x, double y, double size, double white, Float4 color)
{
    return { { static_cast<float>(x), static_cast<float>(y) }, static_cast<float>(size),
        static_cast<float>(white), color };
}

inline TrailInstance segment(double x0, double y0, double x1, double y1, Float4 color, double width)
{
    return { { static_cast<float>(x0), static_cast<float>(y0) },
        { static_cast<float>(x1), static_cast<float>(y1) }, color, static_cast<float>(width), 0, 0, 0 };
}

// The trail shader lengthens each quad by half a unit at both ends; a segment longer than 1.01 points
// is shortened by as much so that neighbours meet without overlapping.
inline TrailInstance shortenedSegment(double x0, double y0, double x1, double y1, Float4 color, double width)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    if (length > 1.01) {
        const double ex = 0.5 * dx / length;
        const double ey = 0.5 * dy / length;
        return segment(x0 + ex, y0 + ey, x1 - ex, y1 - ey, color, width);
    }
    return segment(x0, y0, x1, y1, color, width);
}

} // namespace kelvara::app::lights
