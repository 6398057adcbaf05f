#pragma once
// Ties tables indexed by an enum's raw value to the enum, so that a value added to the enum without its
// row fails to compile instead of reading past a table or into another value's row.

#include <array>
#include <cstddef>

namespace kelvara {

// How many values an enum numbered from 0 has, given its last value.
template <auto last> inline constexpr std::size_t enumCount = static_cast<std::size_t>(last) + 1;

// Whether a list of an enum's values holds each value at its own raw value's place.
template <typename Enum, std::size_t count> constexpr bool inEnumOrder(const std::array<Enum, count>& values)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(values[i]) != i)
            return false;
    }
    return true;
}

} // namespace kelvara
