#pragma once

#include "Engine/World/Particles.hpp"
#include "Engine/World/SnowOverWindows.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvara {

// Which windows hide or dim particles in front of them. Points, origin top-left, y down.
// A coarse grid of 32-point cells records per cell whether it is clear, wholly inside a window, or near a
// few listed windows, so that most particles cost one lookup.
class WindowMask {
public:
    static constexpr double falloffDistance = 12; // the soft edge around a window
    static constexpr double sprinkleShare = 0.08;
    static constexpr double sprinkleAlpha = 0.5;
    static constexpr double sprinkleScale = 0.8;
    static constexpr std::size_t maxRects = 160;
    static constexpr double minWindowWidth = 40;
    static constexpr double minWindowHeight = 30;
    static constexpr std::array<int, 4> skippedLayers { 20, 24, 25, 500 };
    static constexpr double cellSize = 32;
    static constexpr int listSlots = 6; // rectangles listed per cell before it counts as crowded

    // Cell states.
    static constexpr std::uint8_t cellClear = 0; // no window, widened by the soft edge, reaches it
    static constexpr std::uint8_t cellCovered = 1; // it lies wholly inside a window
    static constexpr std::uint8_t cellEdge = 2; // the windows that reach it are listed
    static constexpr std::uint8_t cellCrowded = 3; // too many to list: every window is measured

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

    // The factors by which a drawer multiplies a particle's opacity and size.
    struct Visibility {
        double alpha = 1;
        double scale = 1;

        bool operator==(const Visibility&) const = default;
    };

    WindowMask() { rects.reserve(maxRects); }

    SnowOverWindows mode = SnowOverWindows::light;
    bool behindWindows = false; // snow falls behind every window, whatever the mode
    std::vector<Rect> rects;
    int cols = 0;
    int rows = 0;
    std::vector<std::uint8_t> state; // per cell, row by row
    std::vector<std::uint8_t> count; // rectangles listed per cell
    std::vector<std::int16_t> list; // listSlots indices into rects per cell
    double clearShare = 1; // share of clear cells

    // Replaces the rectangles (empty ones and those past the 160th are dropped) and rebuilds the grid for a
    // screen of width × height. The grid's storage is reallocated only when its size in cells changes.
    void update(std::span<const Rect> windows, double width, double height);

    // 0 inside a window, 1 clear of every window by the soft edge or more, eased in between.
    double exposure(double x, double y) const;
    // The particle's visibility at (x, y); key stays constant while the particle lives.
    Visibility visibility(double x, double y, Depth depth, double key, bool alwaysVisible) const;
    // The same from an exposure already computed.
    static Visibility appearance(Depth depth, bool alwaysVisible, SnowOverWindows mode, bool behindWindows,
        double exposure, double key);
    // Whether a point shows fully: where bursts and meteors may start.
    bool isVisible(double x, double y) const;
    // Whether the mask can hide anything at all.
    bool isActive() const { return !rects.empty() && (mode != SnowOverWindows::full || behindWindows); }

    // The soft edge: 0 at distance 0 or less, 1 at falloffDistance or more, smooth in between.
    static double falloff(double distance);
    // Whether a particle key is one of the few that stay visible over windows in light mode.
    static bool sprinkles(double key);
    // Whether a listed window should hide snow: large enough, of a layer that counts, and for layers
    // other than normal windows not as large as a display.
    static bool countsWindow(int layer, std::span<const Rect> displays, const Rect& frame);
    // Whether a frame is as large as one of the displays (within a point), wherever it lies.
    static bool coversDisplay(std::span<const Rect> displays, const Rect& frame);

private:
    void rebuildGrid(double width, double height);
    // The distance to the nearest rectangle, 0 inside one.
    double nearestDistance(double x, double y) const;
};

} // namespace kelvara
