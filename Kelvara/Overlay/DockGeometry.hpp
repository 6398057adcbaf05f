#pragma once
// Where the dock lies on a screen, so that snow can settle on it. The dock's rectangle as the desktop
// reports it is checked against the space the dock keeps free at the screen's bottom; when the desktop
// gives no usable rectangle, one is estimated from the dock's settings.
// Screens and the dock rectangle are in global points (origin top-left of the desktop, y down); the
// rectangle handed to a world is in that screen's own points.
#include "Engine/Core/Vec2.hpp"
#include "Engine/World/WindowRect.hpp"
#include "Platform/DockSource.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {

using Rect = platform::DesktopRect;

struct DockScreen {
    std::uint32_t displayId = 0;
    Rect bounds; // global points
    double bottomReserved = 0; // points the dock keeps free at the bottom edge
};

struct DockReading {
    enum class Kind { rect, keep, estimate, none };
    Kind kind = Kind::none;
    WindowRect rect; // for Kind::rect: the dock pile's rectangle in the screen's own points
    bool operator==(const DockReading&) const = default;
};

// While the pointer is over a magnified dock, and for a moment after, the rectangle is not trusted.
struct DockMagnifier {
    double lastMagnifiedAt = -std::numeric_limits<double>::infinity();
};

namespace DockGeometry {

inline constexpr double minimumGap = 20;
inline constexpr double heightMismatch = 6;
inline constexpr double magnifiedHold = 0.6;

// The gap the dock leaves at the bottom of the screen; none when it is under 20 points or the dock
// keeps to another edge.
std::optional<double> bottomDockGap(const DockScreen& screen, const platform::DockPreferences& prefs);
// The dock rectangle when it is plausible: finite, over 20 points each way and under 20000 wide.
std::optional<Rect> acceptedDockRect(const std::optional<Rect>& rect);
DockReading measuredDockRect(const DockScreen& screen, const std::optional<Rect>& dockRect,
    const platform::DockPreferences& prefs, Vec2 pointer, double now, DockMagnifier& magnifier);
double estimatedDockLength(const platform::DockPreferences& prefs, const std::vector<std::string>& running);
std::optional<WindowRect> estimatedDockRect(const DockScreen& screen, const platform::DockPreferences& prefs,
    const std::vector<std::string>& running);
// Whether the dock is somewhere snow on this screen's dock pile cannot follow it: at another edge,
// hiding itself, or on another screen.
bool dockAwayFrom(const DockScreen& screen, const std::vector<DockScreen>& screens,
    const std::optional<Rect>& dockRect, const platform::DockPreferences& prefs);

// The same questions asked of a dock source, which answers in root pixels (`scale` pixels per point).
DockScreen dockScreen(
    const platform::DockSource& source, std::uint32_t displayId, const Rect& boundsInPoints, double scale);
std::optional<Rect> sourceDockRect(const platform::DockSource& source, std::uint32_t displayId, double scale);

} // namespace DockGeometry

} // namespace kelvara::app
