/*
 * Computes panel origins from an anchor, a panel size and an optional visible frame, without
 * keeping state. Both placement functions first pick a wanted origin, then pass it through
 * clampOrigin.
 */
#include "Kelvara/Floating/FloatingPlacement.hpp"

#include <algorithm>

namespace kelvara::app::FloatingPlacement {

namespace {

kelvara::Rect around(const kelvara::Rect& anchor)
{
    return { anchor.x - unboundedReach, anchor.y - unboundedReach, anchor.width + 2 * unboundedReach,
        anchor.height + 2 * unboundedReach };
}

} // namespace

Vec2 clampOrigin(Vec2 wanted, PanelSize size, const kelvara::Rect& bounds)
{
    // Not std::clamp: the upper bound must win when the bounds are narrower than the panel.
    const double x
        = std::min(std::max(wanted.x, bounds.minX() + edgeMargin), bounds.maxX() - size.width - edgeMargin);
    const double y
        = std::min(std::max(wanted.y, bounds.minY() + edgeMargin), bounds.maxY() - size.height - edgeMargin);
    return { x, y };
}

Vec2 quoteCardOrigin(Vec2 point, const std::optional<kelvara::Rect>& visibleFrame, PanelSize size)
{
    const Vec2 wanted { point.x - size.width / 2, point.y + quoteCardLift };
    return clampOrigin(wanted, size, visibleFrame.value_or(around(kelvara::Rect { point.x, point.y, 0, 0 })));
}

Vec2 treePanelOrigin(
    const std::optional<kelvara::Rect>& visibleFrame, PanelSize size, const kelvara::Rect& tree)
{
    const kelvara::Rect bounds = visibleFrame.value_or(around(tree));
    double x = tree.maxX() + treePanelGap;
    // The test ignores the margin: with bounds to 1920, a 200-wide panel at 1718 stays on the
    // right and is clamped to 1714, while one at 1725 moves left.
    if (x + size.width > bounds.maxX())
        x = tree.minX() - treePanelGap - size.width;
    return clampOrigin({ x, tree.maxY() - size.height }, size, bounds);
}

} // namespace kelvara::app::FloatingPlacement
