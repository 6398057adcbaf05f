#pragma once
// Sprite records from affine chains. A chain written P · Q applies Q first (then(P, Q) below); the
// record maps picture pixels to points: corner (u, v) lands at col0·u·w + col1·v·h + origin.

#include "Engine/Core/Affine.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <cmath>

namespace kelvara::app::sprites {

inline Affine translate(double x, double y)
{
    return Affine::translation(x, y);
}
inline Affine scale(double sx, double sy)
{
    return Affine::scale(sx, sy);
}
// Turns +x towards +y: clockwise on screen for positive angles.
inline Affine rotate(double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return { c, s, -s, c, 0, 0 };
}
// P · Q: Q first, then P.
inline Affine then(const Affine& p, const Affine& q)
{
    return q.concatenating(p);
}
template <class... More> Affine then(const Affine& p, const Affine& q, const More&... more)
{
    return then(p, then(q, more...));
}

// A square picture of side n pixels, s points wide, centred on (x, y).
inline Affine centred(double x, double y, double s, double n)
{
    return then(translate(x - s / 2, y - s / 2), scale(s / n, s / n));
}
// A w × h picture turned by θ about its pivot (fx·w, fy·h), scaled by k, the pivot placed on (x, y).
inline Affine pivoted(double x, double y, double radians, double k, double fx, double fy, double w, double h)
{
    return then(translate(x, y), rotate(radians), scale(k, k), translate(-fx * w, -fy * h));
}

// A W × H pixel picture drawn w × h points, centred on (x, y) and turned by θ about its centre.
inline Affine centredBox(
    double x, double y, double radians, double w, double h, double pixelsW, double pixelsH)
{
    return then(translate(x, y), rotate(radians), translate(-w / 2, -h / 2), scale(w / pixelsW, h / pixelsH));
}

inline SpriteInstance record(const Affine& m, double width, double height, Float4 tint)
{
    auto f = [](double v) { return static_cast<float>(v); };
    return { { f(m.a), f(m.b) }, { f(m.c), f(m.d) }, { f(m.tx), f(m.ty) }, { f(width), f(height) }, tint };
}

} // namespace kelvara::app::sprites
