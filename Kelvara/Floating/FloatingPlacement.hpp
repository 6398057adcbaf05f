#pragma once
// Where the floating panels stand. The rules work in a y-up space (origin at the bottom-left of the
// primary screen, y growing upward), in which a panel's origin is its bottom-left corner; `DesktopFlip`
// converts to and from Qt's y-down global space once, at the window's boundary.

#include "Engine/Core/Rect.hpp"
#include "Engine/Core/Vec2.hpp"

#include <optional>

namespace kelvara::app {

struct PanelSize {
    double width = 0;
    double height = 0;
    bool operator==(const PanelSize&) const = default;
};

namespace FloatingPlacement {

inline constexpr double edgeMargin = 6; // from the visible frame's edges
inline constexpr PanelSize quoteCardSize { 340, 222 };
inline constexpr double quoteCardLift = 12; // the card's bottom above its point
inline constexpr double treePanelGap = 10; // between the tree and its panel
// Bounds when no screen is known: far enough around the anchor that nothing is clamped.
inline constexpr double unboundedReach = 1000;

// Keeps the panel 6 pt inside the bounds: lower bounds first, upper bounds last, so on bounds too small
// for the panel it keeps its distance from the right and top edges.
Vec2 clampOrigin(Vec2 wanted, PanelSize size, const kelvara::Rect& bounds);
// The card centred on the point, its bottom 12 pt above it (a card grown for a long text too).
Vec2 quoteCardOrigin(
    Vec2 point, const std::optional<kelvara::Rect>& visibleFrame, PanelSize size = quoteCardSize);
// The panel right of the tree (left of it where the right side has no room), its top level with the
// tree's top.
Vec2 treePanelOrigin(
    const std::optional<kelvara::Rect>& visibleFrame, PanelSize size, const kelvara::Rect& tree);

} // namespace FloatingPlacement

// The mirror between Qt's global space (y down) and the rules' space (y up) about the primary screen's
// bottom edge; it is its own inverse.
struct DesktopFlip {
    double pivot = 0; // the primary screen's bottom edge in the y-down space

    Vec2 point(Vec2 p) const { return { p.x, pivot - p.y }; }
    kelvara::Rect rect(const kelvara::Rect& r) const { return { r.x, pivot - r.maxY(), r.width, r.height }; }
    // A window's top-left corner (y down) from its origin in the y-up space, or back.
    Vec2 windowCorner(Vec2 origin, PanelSize size) const
    {
        return { origin.x, pivot - origin.y - size.height };
    }
};

} // namespace kelvara::app
