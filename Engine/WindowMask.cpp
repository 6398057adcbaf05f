#include "Engine/WindowMask.hpp"

namespace kelvara {

void WindowMask::update(std::span<const Rect> windows, double, double)
{
    rects.clear();
    for (const Rect& r : windows) {
        if (rects.size() >= maxRects)
            break;
        // Written to drop NaN edges too.
        if (r.minX < r.maxX && r.minY < r.maxY)
            rects.push_back(r);
    }
}

} // namespace kelvara
