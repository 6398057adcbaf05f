/*
 * Finds the stretches of each window's top edge that stay uncovered by the windows in front of it.
 * The build walks the list front to back, cuts a working span by each earlier window, and sends
 * what is left either to a surface or, for windows near the screen top, to a light edge. Both
 * paths share the same two scratch lists, and surfaces refer to spans by index, so each result set
 * lasts until the next build.
 */
#include "Engine/World/SurfaceBuilder.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

SurfaceBuilder::SurfaceBuilder(int capacity)
{
    const auto n = static_cast<std::size_t>(std::max(capacity, 0));
    surfaces.reserve(n);
    spans.reserve(4 * n);
    lightEdges.reserve(std::max<std::size_t>(n, 16));
    work.reserve(64);
    next.reserve(64);
}

double SurfaceBuilder::leftOf(const WindowRect& window) const
{
    // A NaN x passes through std::max, so it is caught below; rightOf then yields NaN and the
    // width test rejects the window.
    const double left = std::max(window.x + cornerInset, 0.0);
    return std::isnan(left) ? 0.0 : left;
}

double SurfaceBuilder::rightOf(const WindowRect& window, double screenWidth) const
{
    return std::min(window.x + window.width - cornerInset, screenWidth);
}

void SurfaceBuilder::build(std::span<const WindowRect> windows, double width, double height, double topInset)
{
    surfaces.clear();
    spans.clear();
    lightEdges.clear();
    // With a topInset of 24 the band ends at 32: a window at y 30 can only get a light edge, one
    // at 32 can hold snow.
    const double band = maximisedTolerance + topInset;
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        const WindowRect& w = windows[static_cast<std::size_t>(i)];
        if (!w.holdsSnow)
            continue;
        if (w.y < band) {
            if (w.y + w.height > topInset + 10 && w.y < height)
                addLightEdge(windows, i, topInset, width);
            continue;
        }
        // Also passes over a NaN y: the test above was false for it.
        if (!(w.y < height))
            continue;
        const double left = leftOf(w);
        const double right = rightOf(w, width);
        if (!(right - left >= minSpanWidth))
            continue;
        work.clear();
        work.push_back({ left, right });
        // Every window ahead in the list cuts, including those that hold no snow themselves.
        for (int k = 0; k < i && !work.empty(); ++k) {
            const WindowRect& front = windows[static_cast<std::size_t>(k)];
            // For an edge at 300, a front window spanning 100 to 285 cuts it, while one ending at
            // 280 leaves the 18-point clearance free.
            if (w.y >= front.y && front.y + front.height >= w.y - pileClearance)
                cut(work, next, front.x, front.x + front.width);
        }
        const int begin = static_cast<int>(spans.size());
        for (const Span& s : work) {
            if (s.width() >= minSpanWidth)
                spans.push_back(s);
        }
        const int end = static_cast<int>(spans.size());
        if (end > begin)
            surfaces.push_back({ w.id, i, w.y, begin, end });
    }
}

void SurfaceBuilder::addLightEdge(
    std::span<const WindowRect> windows, int index, double topInset, double screenWidth)
{
    const WindowRect& w = windows[static_cast<std::size_t>(index)];
    const double edgeY = w.y <= topInset ? topInset : w.y;
    const double left = leftOf(w);
    const double right = rightOf(w, screenWidth);
    if (!(right - left >= minSpanWidth && w.y > -w.height))
        return;
    work.clear();
    work.push_back({ left, right });
    for (int k = 0; k < index && !work.empty(); ++k) {
        const WindowRect& front = windows[static_cast<std::size_t>(k)];
        if (front.y <= edgeY + 10 && front.y + front.height >= edgeY)
            cut(work, next, front.x, front.x + front.width);
    }
    LightEdge edge { w.id, w.x + cornerInset, edgeY, {} };
    for (const Span& s : work) {
        // Cutting keeps the left-to-right order, so the leftmost four wide enough spans are kept
        // and the rest dropped.
        if (edge.spans.count == 4)
            break;
        if (s.width() >= minSpanWidth)
            edge.spans[edge.spans.count++] = s;
    }
    if (edge.spans.count > 0)
        lightEdges.push_back(edge);
}

// The two lists must be distinct, as next is cleared first. Cutting 40 to 60 out of a span 0 to
// 100 leaves 0 to 40 and 60 to 100.
void SurfaceBuilder::cut(std::vector<Span>& work, std::vector<Span>& next, double minX, double maxX)
{
    next.clear();
    for (const Span& s : work) {
        if (maxX <= s.minX || s.maxX <= minX) {
            next.push_back(s);
            continue;
        }
        if (s.minX < minX)
            next.push_back({ s.minX, minX });
        if (s.maxX > maxX)
            next.push_back({ maxX, s.maxX });
    }
    work.swap(next);
}

std::span<const Span> SurfaceBuilder::spansOf(const Surface& surface) const
{
    // Clamping turns stale indices into a shorter or empty view instead of an out-of-range one.
    const int size = static_cast<int>(spans.size());
    const int begin = std::clamp(surface.spanBegin, 0, size);
    const int end = std::clamp(surface.spanEnd, begin, size);
    return std::span<const Span>(spans).subspan(
        static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

} // namespace kelvara
