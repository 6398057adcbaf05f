#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelvara {

// One blob or droplet of a splat, relative to its centre.
struct SplatPart {
    double dx = 0;
    double dy = 0;
    double size = 0;
};

// A snowball's splat on a window: it slides a little down the glass and fades.
struct Splat {
    static constexpr std::size_t maxCount = 16;
    static constexpr double life = 2.6;
    static constexpr double slideTime = 2.0;
    static constexpr double fadeTime = 1.4;
    static constexpr double maxOpacity = 0.55;
    static constexpr std::size_t maxParts = 6;

    std::uint32_t windowID = 0;
    double offsetX = 0; // centre from the window's origin at the hit
    double offsetY = 0;
    double windowX = 0; // the window's current origin
    double windowY = 0;
    double radius = 0; // half the ball's radius
    double age = 0;
    double slide = 0; // how far it slides down over its first 2 s
    std::array<SplatPart, maxParts> parts {};
    std::size_t partCount = 0; // 5 or 6
    bool hidden = false; // covered by a window nearer the viewer, or its window is gone

    double x() const { return windowX + offsetX; }
    double y() const
    {
        const double rest = 1 - std::min(age / slideTime, 1.0);
        return windowY + offsetY + slide * (1 - rest * rest);
    }
    double opacity() const { return maxOpacity * std::clamp((life - age) / fadeTime, 0.0, 1.0); }
};

} // namespace kelvara
