/*
 * Rectangle arithmetic in which the far edges are derived from origin plus size.
 */
#include "Platform/DesktopTypes.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::platform {

namespace {
constexpr double coordinateLimit = 32768.0;
}

bool DesktopRect::intersects(const DesktopRect& other) const
{
    // Strict comparisons, so rectangles that only share an edge do not intersect: x spans 0 to 10
    // and 10 to 20 give false.
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
}

bool DesktopRect::contains(const DesktopRect& other) const
{
    return minX() <= other.minX() && minY() <= other.minY() && other.maxX() <= maxX()
        && other.maxY() <= maxY();
}

double clampCoordinate(double value)
{
    // NaN fails every comparison, so std::clamp would hand it back unchanged; infinities are
    // caught by the clamp.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -coordinateLimit, coordinateLimit);
}

DesktopRect clampRect(const DesktopRect& rect)
{
    DesktopRect out;
    out.x = clampCoordinate(rect.x);
    out.y = clampCoordinate(rect.y);
    // Origin and size are limited separately, so maxX can still reach 65536.
    out.width = std::max(0.0, clampCoordinate(rect.width));
    out.height = std::max(0.0, clampCoordinate(rect.height));
    return out;
}

DesktopRect unionRect(const DesktopRect& a, const DesktopRect& b)
{
    const double minX = std::min(a.minX(), b.minX());
    const double minY = std::min(a.minY(), b.minY());
    return { minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY };
}

} // namespace kelvara::platform
