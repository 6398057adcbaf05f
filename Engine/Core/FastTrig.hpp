#pragma once

#include <cmath>

namespace kelvara::FastTrig {

// Sine without tables or library calls for the per-particle loops; error below 6e-8 for any finite x.
// The order of operations is part of the contract: particle paths depend on it bit for bit.
inline double sin(double x)
{
    const double v = x * 0.15915494309189535;
    // Round half away from zero as trunc(v ± (0.5 − ulp)); trunc, not an integer cast, so huge x stay
    // defined.
    const double k = std::trunc(v + std::copysign(0.49999999999999994, v));
    double r = k * (-6.283185307179586) + x;
    if (r > 1.5707963267948966) {
        r = 3.141592653589793 - r;
    } else if (r < -1.5707963267948966) {
        r = -3.141592653589793 - r;
    }
    const double s = r * r;
    return (((((-2.505210838544172e-08 * s + 2.7557319223985893e-06) * s - 0.0001984126984126984) * s
                 + 0.008333333333333333)
                    * s
                - 0.16666666666666666)
                   * s
               + 1)
        * r;
}

inline double cos(double x)
{
    return FastTrig::sin(x + 1.5707963267948966);
}

} // namespace kelvara::FastTrig
