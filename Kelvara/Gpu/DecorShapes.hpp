#pragma once
// Flat-coloured triangles for the fallback drawings: triangles, thick lines, discs, gradient
// ellipses and tapered tails, written into the decor triangle list. A triangle is written only when
// it fits whole; colours are premultiplied and scaled by the current shape alpha.

#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <span>

namespace kelvara::app {

class DecorShapes {
public:
    explicit DecorShapes(std::span<PileVertex> vertices)
        : vertices_(vertices)
    {
    }

    int count() const { return count_; }
    // Multiplies every colour component of the shapes that follow.
    double shapeAlpha = 1;

    void triangle(Vec2 a, Vec2 b, Vec2 c, Float4 colour) { triangle(a, colour, b, colour, c, colour); }
    void triangle(Vec2 a, Float4 ca, Vec2 b, Float4 cb, Vec2 c, Float4 cc);
    // Two triangles along P→Q; nothing when the ends coincide.
    void thickLine(Vec2 p, Vec2 q, double width, Float4 colour);
    // 14 triangles.
    void disc(Vec2 centre, double radius, Float4 colour);
    // 16 triangles: top colour c1 (smallest y) to bottom colour c2, rotated by angle (radians).
    void ellipse(Vec2 centre, double radiusX, double radiusY, double angle, Float4 top, Float4 bottom);
    // A quadratic Bézier tube of 11 ellipses, thickest at its middle, its last part in the tip colours.
    void tail(Vec2 p0, Vec2 p1, Vec2 p2, double thick, double thin, Float4 furTop, Float4 furBottom,
        Float4 tipTop, Float4 tipBottom);

private:
    std::span<PileVertex> vertices_;
    int count_ = 0;
};

} // namespace kelvara::app
