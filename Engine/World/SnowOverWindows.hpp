#pragma once

#include <cstdint>

namespace kelvara {

// How much weather is drawn in front of other windows.
enum class SnowOverWindows { none, light, full };

// Stored as 0, 1 or 2; any other number reads as light.
inline SnowOverWindows snowOverWindowsFromStored(std::int64_t stored)
{
    if (stored == 0)
        return SnowOverWindows::none;
    if (stored == 2)
        return SnowOverWindows::full;
    return SnowOverWindows::light;
}

inline std::int64_t storedValue(SnowOverWindows value)
{
    switch (value) {
    case SnowOverWindows::none:
        return 0;
    case SnowOverWindows::light:
        return 1;
    case SnowOverWindows::full:
        return 2;
    }
    return 1;
}

} // namespace kelvara
