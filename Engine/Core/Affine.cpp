/*
 * Builds, chains and undoes transforms as new values, leaving the operands unchanged.
 */
#include "Engine/Core/Affine.hpp"

#include <cmath>
#include <numbers>

namespace kelvara {

Affine Affine::rotation(double degrees)
{
    const double r = degrees * std::numbers::pi / 180;
    const double cosine = std::cos(r);
    const double sine = std::sin(r);
    return { cosine, sine, -sine, cosine, 0, 0 };
}

Affine Affine::concatenating(const Affine& o) const
{
    return { a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
        tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty };
}

Affine Affine::inverted() const
{
    const double det = a * d - b * c;
    // The negated comparison also sends a NaN determinant to the identity.
    if (!(std::abs(det) > 1e-12))
        return identity();
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The old offset goes through the inverted linear part and is negated: scale 2 with tx 6 gives
    // tx -3.
    return { ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id) };
}

} // namespace kelvara
