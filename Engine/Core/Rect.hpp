#pragma once

namespace kelvara {

// A rectangle in points, origin top-left, y down. Empty when width or height is not positive.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    bool isEmpty() const { return !(width > 0 && height > 0); }

    // True when the two share some area; an empty rectangle intersects nothing.
    bool intersects(const Rect& other) const
    {
        if (isEmpty() || other.isEmpty())
            return false;
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY()
            && other.minY() < maxY();
    }

    // Half-open: a point on the right or bottom edge belongs to the neighbour.
    bool contains(double px, double py) const
    {
        return px >= minX() && px < maxX() && py >= minY() && py < maxY();
    }

    bool operator==(const Rect&) const = default;
};

} // namespace kelvara
