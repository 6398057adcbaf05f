#pragma once

#include <cmath>
#include <optional>

namespace kelvara {

// Geometry comes from other programs: every double that becomes an index or a size goes through here,
// so NaN, infinities and huge values never reach an integer conversion.

// floor(value) when it lies in [0, count), else none.
inline std::optional<int> floorIndex(double value, int count)
{
    if (!(value >= 0) || !(value < static_cast<double>(count)))
        return std::nullopt;
    return static_cast<int>(value);
}

// The value clamped to [lo, hi]; NaN becomes lo.
inline double clampFinite(double value, double lo, double hi)
{
    if (!(value >= lo))
        return lo;
    if (value > hi)
        return hi;
    return value;
}

} // namespace kelvara
