#pragma once

#include <cstdint>

namespace kelvara {

// Window ids are the desktop's window numbers; two values are reserved for the piles that are not windows.
inline constexpr std::uint32_t dockWindowID = 0xFFFFFFFFu;
inline constexpr std::uint32_t groundWindowID = 0xFFFFFFFEu;

// The widest window the model lays snow on; wider values from other programs are cut to it.
inline constexpr double maxWindowWidth = 32768;

// One tracked window in the screen's points (origin top-left, y down).
struct WindowRect {
    std::uint32_t id = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool holdsSnow = true; // snow may settle on the top edge
    bool throwsSnow = true; // its snow falls when it disappears while on screen
    bool shakesSnow = true; // moving it fast throws snow off it

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }

    // shakesSnow follows throwsSnow unless given.
    static WindowRect make(
        std::uint32_t id, double x, double y, double width, double height, bool holdsSnow, bool throwsSnow)
    {
        return { id, x, y, width, height, holdsSnow, throwsSnow, throwsSnow };
    }

    bool operator==(const WindowRect&) const = default;
};

// A half-open stretch [minX, maxX) of x.
struct Span {
    double minX = 0;
    double maxX = 0;

    double width() const { return maxX - minX; }
    bool contains(double x) const { return minX <= x && x < maxX; }
    bool operator==(const Span&) const = default;
};

} // namespace kelvara
