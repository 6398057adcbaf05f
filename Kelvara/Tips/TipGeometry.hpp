#pragma once

#include "Engine/Core/Rect.hpp"
#include "Engine/Core/Vec2.hpp"

#include <functional>
#include <optional>
#include <span>

// Where a tip bubble goes on the desktop. Everything here is in global desktop points with the
// origin at the top-left of the primary screen and y growing downward, as X11 and Qt have it; the
// tip scene hands its points over in the same frame, so no other code converts.
namespace kelvara::app::TipGeometry {

// Where the arrow is: up = on the top edge, bubble below the point; down = on the bottom edge,
// bubble above the point; none = no arrow.
enum class Pointing { up, down, none };

struct Screen {
    Rect frame; // the whole screen
    Rect available; // without panels and docks
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// The clear margin the bubble's view keeps on every side for its shadow.
constexpr double margin = 14;
// The arrow's height and half its base.
constexpr double arrow = 9;
// How close to a screen edge the window may come: the drawn bubble then stays margin - 6 inside.
constexpr double edgeSlack = 6;
// A clamp that moves the bubble by this much or less leaves the arrow centred.
constexpr double shiftThreshold = 0.5;

// The first screen that holds the point, else the first screen (the caller lists the primary first),
// else none.
std::optional<Screen> screenAt(std::span<const Screen> screens, Vec2 point);

// The spot at the top centre of the first screen, just under its panels; (0, 0) with no screen.
Vec2 defaultPoint(std::span<const Screen> screens);

// A scene point moved up on the screen by the given points.
Vec2 raised(Vec2 point, double by);

// The spot 2 points under the bottom centre of a tray icon's rectangle.
Vec2 underIcon(const Rect& icon);
// The spot 2 points over the top centre of a tray icon's rectangle (a tray along the bottom).
Vec2 overIcon(const Rect& icon);

// The window's top-left for a bubble of the given size whose arrow lands on the point, kept inside
// the screen horizontally (the right edge wins for a bubble wider than the screen).
Vec2 origin(Pointing pointing, Size size, Vec2 point, const std::optional<Screen>& screen);

// How far the arrow sits right of the bubble's centre so that it still meets the point.
double arrowShift(Vec2 windowOrigin, Size size, Vec2 point);

// The arrow tip's x inside a body of the given left and width: the shift is held back so the arrow's
// base stays 16 points from either side of the body.
double arrowTipX(double left, double width, double shift);

// Whether a bubble standing at `bubble` and pointing at `point` leaves the program's open windows (the
// tray panel, the floating windows, the settings window) alone: it covers none of them, and none of them
// covers the place it points at. Otherwise the tip waits until they go.
bool clearOfWindows(const Rect& bubble, Vec2 point, std::span<const Rect> windows);

struct Placement {
    Pointing pointing = Pointing::none;
    Size size;
    Vec2 origin;
    double arrowShift = 0;
    bool operator==(const Placement&) const = default;
};

// The whole placement: a bubble pointing down that would reach above the screen's available area
// turns to point up (measured again, as its arrow room moves), then the origin and the arrow shift.
Placement place(Pointing pointing, Vec2 point, const std::function<Size(Pointing)>& measure,
    std::span<const Screen> screens);

} // namespace kelvara::app::TipGeometry
