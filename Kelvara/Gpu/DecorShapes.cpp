/*
 * Cuts lines, discs, ellipses and tails into triangles and collects their corners in a vertex
 * array of fixed room. Curves are fans around a centre, and a tail is a chain of overlapping
 * ellipses. Order matters when room runs short, since what comes later is left out.
 */
#include "Kelvara/Gpu/DecorShapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
void DecorShapes::triangle(Vec2 a, Float4 ca, Vec2 b, Float4 cb, Vec2 c, Float4 cc)
{
    // A triangle that does not fit whole is dropped, so the array never ends in a partial one.
    if (count_ + 3 > static_cast<int>(vertices_.size()))
        return;
    for (auto [p, colour] : { std::pair { a, ca }, { b, cb }, { c, cc } })
        vertices_[static_cast<std::size_t>(count_++)]
            = { scaled(colour, shapeAlpha), { static_cast<float>(p.x), static_cast<float>(p.y) }, { 0, 0 } };
}

void DecorShapes::thickLine(Vec2 p, Vec2 q, double width, Float4 colour)
{
    const Vec2 d = q - p;
    const double lengthSquared = d.x * d.x + d.y * d.y;
    // Written as a negation so that NaN is turned away along with zero length, before the
    // division.
    if (!(lengthSquared > 0))
        return;
    // The normal is half the width long: for d = (3, 4) and width 2 it is (-0.8, 0.6).
    const Vec2 n = Vec2 { -d.y, d.x } * (width / 2 / std::sqrt(lengthSquared));
    triangle(p - n, p + n, q + n, colour);
    triangle(p - n, q + n, q - n, colour);
}

void DecorShapes::disc(Vec2 centre, double radius, Float4 colour)
{
    for (int k = 0; k < 14; ++k) {
        const double a0 = 2 * std::numbers::pi * k / 14;
        const double a1 = 2 * std::numbers::pi * (k + 1) / 14;
        triangle(centre, centre + Vec2 { std::cos(a0), std::sin(a0) } * radius,
            centre + Vec2 { std::cos(a1), std::sin(a1) } * radius, colour);
    }
}

void DecorShapes::ellipse(
    Vec2 centre, double radiusX, double radiusY, double angle, Float4 top, Float4 bottom)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    auto rim = [&](double theta) {
        const double ex = radiusX * std::cos(theta);
        const double ey = radiusY * std::sin(theta);
        return centre + Vec2 { ex * c - ey * s, ex * s + ey * c };
    };
    // The blend follows the angle before rotation, so the shading turns with the ellipse.
    auto colourAt = [&](double theta) { return mixed(top, bottom, (std::sin(theta) + 1) / 2); };
    const Float4 middle = mixed(top, bottom, 0.5);
    for (int j = 1; j <= 16; ++j) {
        const double t0 = 2 * std::numbers::pi * (j - 1) / 16;
        const double t1 = 2 * std::numbers::pi * j / 16;
        triangle(centre, middle, rim(t0), colourAt(t0), rim(t1), colourAt(t1));
    }
}

void DecorShapes::tail(Vec2 p0, Vec2 p1, Vec2 p2, double thick, double thin, Float4 furTop, Float4 furBottom,
    Float4 tipTop, Float4 tipBottom)
{
    for (int i = 0; i <= 10; ++i) {
        const double u = i / 10.0;
        const Vec2 at = p0 * ((1 - u) * (1 - u)) + p1 * (2 * u * (1 - u)) + p2 * (u * u);
        // The width starts at `thin`, swells to nearly `thick` around u = 0.43 and is back at
        // `thin` from about 0.87 on.
        const double w = thin + (thick - thin) * std::sin(std::min(1.15 * u, 1.0) * std::numbers::pi);
        // True for the last three of the eleven ellipses, u = 0.8 to 1.
        const bool tip = u > 0.72;
        ellipse(at, 3 * w, 2.76 * w, 0, tip ? tipTop : furTop, tip ? tipBottom : furBottom);
    }
}

} // namespace kelvara::app
