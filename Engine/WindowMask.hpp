#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvara {

// Whether particles show in front of windows: hidden, a light sprinkle, or fully.
enum class SnowOverWindows : int { none = 0, light = 1, full = 2 };

// Which windows hide or dim particles in front of them. This holds what the world's landing test needs:
// the rectangles, the mode and behindWindows. The per-point exposure grid comes with the drawers.
class WindowMask {
public:
    static constexpr std::size_t maxRects = 160;

    struct Rect {
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;

        static Rect make(double x, double y, double width, double height)
        {
            return { x, y, x + width, y + height };
        }
        bool operator==(const Rect&) const = default;
    };

    WindowMask() { rects.reserve(maxRects); }

    SnowOverWindows mode = SnowOverWindows::light;
    bool behindWindows = false; // snow falls behind every window, whatever the mode
    std::vector<Rect> rects;

    // Replaces the rectangles; empty ones and those past the 160th are dropped.
    void update(std::span<const Rect> windows, double width, double height);

    // Whether the mask can hide anything at all.
    bool isActive() const { return !rects.empty() && (mode != SnowOverWindows::full || behindWindows); }
};

} // namespace kelvara
