#pragma once

#include "Engine/World/WindowRect.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace kelvara {

// One window's snow-bearing top edge: its spans are builder.spans[spanBegin, spanEnd).
struct Surface {
    std::uint32_t windowID = 0;
    int windowIndex = 0; // position in the list given to build
    double y = 0;
    int spanBegin = 0;
    int spanEnd = 0;
};

// Up to four spans held inline.
struct Span1x4 {
    int count = 0;
    Span a, b, c, d;

    const Span& operator[](int i) const { return i == 0 ? a : i == 1 ? b : i == 2 ? c : d; }
    Span& operator[](int i) { return i == 0 ? a : i == 1 ? b : i == 2 ? c : d; }
    bool operator==(const Span1x4&) const = default;
};

// The top edge of a maximised snow-holding window: fairy lights hang there, no snow piles.
struct LightEdge {
    std::uint32_t windowID = 0;
    double originX = 0; // window x + cornerInset, not clamped to the screen
    double y = 0;
    Span1x4 spans;
};

// Turns a front-to-back window list into surfaces, spans and light edges. Reused between polls:
// results and scratch lists keep their storage, and grow past their reserve rather than drop windows.
class SurfaceBuilder {
public:
    explicit SurfaceBuilder(int capacity = 128);

    double cornerInset = 8;
    double maximisedTolerance = 8;
    double minSpanWidth = 12;
    double pileClearance = 18; // band above an edge in which a window in front cuts it

    std::vector<Surface> surfaces;
    std::vector<Span> spans;
    std::vector<LightEdge> lightEdges;

    void build(std::span<const WindowRect> windows, double width, double height, double topInset);

    std::span<const Span> spansOf(const Surface& surface) const;

    // Cuts [minX, maxX) out of work; pieces that only touch the cut survive.
    static void cut(std::vector<Span>& work, std::vector<Span>& next, double minX, double maxX);

private:
    void addLightEdge(std::span<const WindowRect> windows, int index, double topInset, double screenWidth);
    double leftOf(const WindowRect& window) const;
    double rightOf(const WindowRect& window, double screenWidth) const;

    std::vector<Span> work;
    std::vector<Span> next;
};

} // namespace kelvara
