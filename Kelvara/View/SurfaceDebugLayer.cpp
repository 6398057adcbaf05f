/*
 * Turns the latest surfaces into outline lines, rebuilt from nothing each time, and into labels
 * that keep their slots, label i belonging to surface i.
 */
#include "Kelvara/View/SurfaceDebugLayer.hpp"

namespace kelvara::app {

void SurfaceDebugLayer::update(
    const SurfaceBuilder& builder, std::span<const Span> groundSpans, double height, double scale)
{
    lines.clear();
    // The screen-bottom pile has a line 1 point above the bottom and no label.
    for (const Span& span : groundSpans)
        lines.push_back({ span.minX, height - 1, span.maxX, height - 1 });
    for (const Surface& surface : builder.surfaces) {
        for (const Span& span : builder.spansOf(surface))
            lines.push_back({ span.minX, surface.y, span.maxX, surface.y });
    }

    const std::size_t count = builder.surfaces.size();
    if (labels.size() < count)
        labels.resize(count);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SurfaceLabel& label = labels[i];
        // Going from five surfaces to three hides labels 3 and 4 but keeps them for reuse, so
        // readers must check the hidden flag.
        if (i >= count) {
            label.hidden = true;
            continue;
        }
        const Surface& surface = builder.surfaces[i];
        label.text
            = surface.windowID == dockWindowID ? " Dock " : " " + std::to_string(surface.windowID) + " ";
        label.scale = scale;
        const std::span<const Span> spans = builder.spansOf(surface);
        // A surface without spans has no line; its label goes to the left edge.
        label.x = spans.empty() ? 0 : spans.front().minX;
        label.bottom = surface.y - labelGap;
        label.hidden = false;
    }
}

} // namespace kelvara::app
