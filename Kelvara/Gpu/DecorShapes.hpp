#pragma once
// Flat-coloured triangles for the fallback drawings: triangles, thick lines, discs, gradient
// ellipses and tapered tails, written into the decor triangle list. A triangle is written only when
// it fits whole; colours are premultiplied and scaled by the current shape alpha.

#include "Kelvara/Gpu/GpuRecords.hpp"

#include <span>

namespace kelvara::app {

struct Point {
    double x = 0;
    double y = 0;
};

inline Point operator+(Point a, Point b)
{
    return { a.x + b.x, a.y + b.y };
}
inline Point operator-(Point a, Point b)
{
    return { a.x - b.x, a.y - b.y };
}
inline Point operator*(Point a, double k)
{
    return { a.x * k, a.y * k };
}

class DecorShapes {
public:
    explicit DecorShapes(std::span<PileVertex> vertices)
        : vertices_(vertices)
    {
    }

    int count() const { return count_; }
    // Multiplies every colour component of the shapes that follow.
    double shapeAlpha = 1;

    void triangle(Point a, Point b, Point c, Float4 colour) { triangle(a, colour, b, colour, c, colour); }
    void triangle(Point a, Float4 ca, Point b, Float4 cb, Point c, Float4 cc);
    // Two triangles along P→Q; nothing when the ends coincide.
    void thickLine(Point p, Point q, double width, Float4 colour);
    // 14 triangles.
    void disc(Point centre, double radius, Float4 colour);
    // 16 triangles: top colour c1 (smallest y) to bottom colour c2, rotated by angle (radians).
    void ellipse(Point centre, double radiusX, double radiusY, double angle, Float4 top, Float4 bottom);
    // A quadratic Bézier tube of 11 ellipses, thickest at its middle, its last part in the tip colours.
    void tail(Point p0, Point p1, Point p2, double thick, double thin, Float4 furTop, Float4 furBottom,
        Float4 tipTop, Float4 tipBottom);

private:
    std::span<PileVertex> vertices_;
    int count_ = 0;
};

} // namespace kelvara::app
