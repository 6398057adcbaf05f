/*
 * Works out where a bubble's window goes, as pure arithmetic on the values passed in. place() ties
 * the steps together: it measures the bubble, finds the screen, settles the direction, then
 * derives the origin and from that the arrow shift. The order matters, since the shift makes up
 * for whatever the origin's clamp moved.
 */
#include "Kelvara/Tips/TipGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app::TipGeometry {

std::optional<Screen> screenAt(std::span<const Screen> screens, Vec2 point)
{
    for (const Screen& screen : screens)
        if (screen.frame.contains(point.x, point.y))
            return screen;
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

Vec2 defaultPoint(std::span<const Screen> screens)
{
    if (screens.empty())
        return {};
    const Screen& first = screens.front();
    // Centred on the whole screen but dropped below the panels: a 1920 wide screen at 0 whose
    // available area starts at 30 gives (960, 36).
    return { first.frame.x + first.frame.width / 2, first.available.minY() + 6 };
}

Vec2 raised(Vec2 point, double by)
{
    return { point.x, point.y - by };
}

Vec2 underIcon(const Rect& icon)
{
    return { icon.x + icon.width / 2, icon.maxY() + 2 };
}

Vec2 overIcon(const Rect& icon)
{
    return { icon.x + icon.width / 2, icon.y - 2 };
}

Vec2 origin(Pointing pointing, Size size, Vec2 point, const std::optional<Screen>& screen)
{
    double x = point.x - size.width / 2;
    if (screen) {
        x = std::max(x, screen->frame.minX() - edgeSlack);
        // For a window 358 wide and a point at x 1880 on a screen ending at 1920, x goes from 1701
        // to 1568; arrowShift() then returns 1880 - 1747 = 133.
        x = std::min(x, screen->frame.maxX() - size.width + edgeSlack);
    }
    // Pointing down, the arrow's tip sits margin above the window's bottom edge; otherwise the
    // drawn bubble's top sits margin below the window's top edge.
    const double y = pointing == Pointing::down ? point.y + margin - size.height : point.y - margin;
    return { x, y };
}

double arrowShift(Vec2 windowOrigin, Size size, Vec2 point)
{
    const double shift = point.x - (windowOrigin.x + size.width / 2);
    return std::abs(shift) > shiftThreshold ? shift : 0;
}

double arrowTipX(double left, double width, double shift)
{
    // A body 330 wide allows 165 - 14 - 9 - 2 = 140 either way. The floor of 0 keeps a narrow
    // body's arrow centred and the clamp's bounds in order, which std::clamp requires.
    const double maxShift = std::max(0.0, width / 2 - margin - arrow - 2);
    return left + width / 2 + std::clamp(shift, -maxShift, maxShift);
}

Placement place(Pointing pointing, Vec2 point, const std::function<Size(Pointing)>& measure,
    std::span<const Screen> screens)
{
    Placement placement;
    placement.pointing = pointing;
    placement.size = measure(pointing);
    const std::optional<Screen> screen = screenAt(screens, point);
    // A point at y 80 with a bubble 101 high would put the window's top at -7, so with the
    // available area starting at 0 it turns up and starts at 66. With no screen the direction
    // stays.
    if (pointing == Pointing::down && screen
        && point.y + margin - placement.size.height < screen->available.minY()) {
        placement.pointing = Pointing::up;
        placement.size = measure(Pointing::up);
    }
    placement.origin = origin(placement.pointing, placement.size, point, screen);
    placement.arrowShift = arrowShift(placement.origin, placement.size, point);
    return placement;
}

bool clearOfWindows(const Rect& bubble, Vec2 point, std::span<const Rect> windows)
{
    return std::none_of(windows.begin(), windows.end(),
        [&](const Rect& window) { return window.intersects(bubble) || window.contains(point.x, point.y); });
}

} // namespace kelvara::app::TipGeometry
