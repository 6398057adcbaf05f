#pragma once
// The debugging outline of the surfaces on which snow settles: a green line along each surface's spans,
// one along the screen-bottom pile, and a label with the window's id at each surface's left end.
// DebugLayerDrawing draws it.

#include "Engine/World/SurfaceBuilder.hpp"
#include "Engine/World/WindowRect.hpp"

#include <span>
#include <string>
#include <vector>

namespace kelvara::app {

// A line in view points, y down.
struct DebugLine {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool operator==(const DebugLine&) const = default;
};

struct SurfaceLabel {
    std::string text;
    double x = 0; // the label's left edge, view points
    double bottom = 0; // the label's lower edge, view points, y down
    double scale = 2; // pixels per point of its text
    bool hidden = true;
};

class SurfaceDebugLayer {
public:
    static constexpr double lineWidth = 2;
    static constexpr double labelGap = 3; // between a label and its line, points

    // Rebuilds the lines and labels from the latest surfaces, the ground pile's spans, the view's height
    // and the window's backing scale. Labels are reused; those beyond the surface count are hidden.
    void update(
        const SurfaceBuilder& builder, std::span<const Span> groundSpans, double height, double scale);

    bool hidden = true;
    std::vector<DebugLine> lines;
    std::vector<SurfaceLabel> labels; // grows, never shrinks
};

} // namespace kelvara::app
