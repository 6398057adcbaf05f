/*
 * Works out the dock's rectangle for one screen, from the desktop's report where that is usable
 * and from the dock's settings where it is not. dockScreen and sourceDockRect first turn root
 * pixels into points, and the other functions count in points. measuredDockRect then answers with
 * a verdict: a rectangle, keep, estimate or none; estimatedDockRect computes the substitute. The
 * one thing remembered between calls is the magnifier's time, which the caller owns and must pass
 * in again each time.
 */
#include "Kelvara/Overlay/DockGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace kelvara::app::DockGeometry {

namespace {

constexpr double magnifiedReach = 30;
constexpr double magnifiedSideReach = 80;
// Taken off the screen's width in total, so a dock of the greatest length, once centred, leaves 4
// points at each side.
constexpr double screenMargin = 8;
const std::string finder = "com.apple.finder";

// Measured and estimated rectangles both pass through here, so they carry the same window ID and
// flags.
WindowRect dockWindowRect(const Rect& local)
{
    return { dockWindowID, local.x, local.y, local.width, local.height, true, true, true };
}

} // namespace

std::optional<double> bottomDockGap(const DockScreen& screen, const platform::DockPreferences& prefs)
{
    const double gap = screen.bottomReserved;
    // The finite test is needed for NaN, which is not below the minimum and would otherwise pass
    // as a gap.
    if (!std::isfinite(gap) || gap < minimumGap || prefs.orientation != "bottom")
        return std::nullopt;
    return gap;
}

std::optional<Rect> acceptedDockRect(const std::optional<Rect>& rect)
{
    if (!rect)
        return std::nullopt;
    const Rect& r = *rect;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return std::nullopt;
    if (r.width <= 20 || r.height <= 20 || r.width >= 20000)
        return std::nullopt;
    return platform::clampRect(r);
}

DockReading measuredDockRect(const DockScreen& screen, const std::optional<Rect>& dockRect,
    const platform::DockPreferences& prefs, Vec2 pointer, double now, DockMagnifier& magnifier)
{
    using Kind = DockReading::Kind;
    const auto gap = bottomDockGap(screen, prefs);
    if (!gap)
        return { Kind::none, {} };
    if (!dockRect)
        return { Kind::estimate, {} };
    const Rect& display = screen.bounds;
    const Rect& dock = *dockRect;
    if (!dock.intersects(display))
        return { Kind::none, {} };
    // With a gap of 70, a dock 78 high is off by 8 and gives keep, while one 74 high goes on to
    // the next test.
    if (std::abs(dock.height - *gap) > heightMismatch)
        return { Kind::keep, {} };
    if (prefs.magnification) {
        // With a gap of 70 and a large size of 128 the pointer counts as over the dock up to 158
        // points above the bottom edge.
        const double reach = std::max(*gap, prefs.largeSize) + magnifiedReach;
        const bool overDock = pointer.y <= display.maxY() && pointer.y >= display.maxY() - reach
            && pointer.x >= dock.minX() - magnifiedSideReach && pointer.x <= dock.maxX() + magnifiedSideReach;
        if (overDock)
            magnifier.lastMagnifiedAt = now;
        // Just after the line above the difference is 0, so a pointer over the dock gives keep at
        // once. The starting value of minus infinity makes the difference infinite, so nothing is
        // held before the first magnifying.
        if (now - magnifier.lastMagnifiedAt < magnifiedHold)
            return { Kind::keep, {} };
    }
    // Down to the screen's bottom edge, in the screen's own points.
    const Rect local = platform::clampRect({ dock.minX() - display.minX(), dock.minY() - display.minY(),
        dock.width, display.maxY() - dock.minY() });
    return { Kind::rect, dockWindowRect(local) };
}

// Counts tiles and multiplies by their size. Five kept apps, two others running, recents shown and
// no count of other items give 6 + 2 + 1 = 9 tiles and 2 dividers; at size 48 that is 48 * (9 +
// 0.2 + 0.92) = 485.76 points.
double estimatedDockLength(const platform::DockPreferences& prefs, const std::vector<std::string>& running)
{
    const std::set<std::string> runningApps(running.begin(), running.end());
    double tiles = 0;
    int dividers = 1;
    if (prefs.staticOnly) {
        tiles = static_cast<double>(std::max<std::size_t>(runningApps.size(), 1)) + 1;
    } else {
        double persistent = 1; // the file manager's own tile
        std::set<std::string> persistentApps;
        for (const auto& tile : prefs.persistentApps) {
            if (tile.tileType == "small-spacer-tile") {
                persistent += 0.5;
                continue;
            }
            persistent += 1;
            // A tile without an identifier still takes room, but it cannot be matched with a
            // running app.
            if (!tile.bundleIdentifier.empty() && tile.bundleIdentifier != finder)
                persistentApps.insert(tile.bundleIdentifier);
        }
        // A set, so an app both running and recent adds one tile.
        std::set<std::string> extra;
        for (const auto& app : runningApps)
            if (!persistentApps.count(app) && app != finder)
                extra.insert(app);
        if (prefs.showRecents)
            for (const auto& app : prefs.recentApps)
                if (!app.empty() && !persistentApps.count(app) && app != finder)
                    extra.insert(app);
        const double others
            = prefs.persistentOthersCount ? static_cast<double>(*prefs.persistentOthersCount) + 1 : 1;
        tiles = persistent + static_cast<double>(extra.size()) + others;
        dividers = prefs.showRecents && !extra.empty() ? 2 : 1;
    }
    return prefs.tileSize * (tiles + 0.2 + 0.46 * dividers);
}

std::optional<WindowRect> estimatedDockRect(
    const DockScreen& screen, const platform::DockPreferences& prefs, const std::vector<std::string>& running)
{
    const auto gap = bottomDockGap(screen, prefs);
    if (!gap)
        return std::nullopt;
    const Rect& frame = screen.bounds;
    // The outer max keeps the length from going negative on a frame narrower than the margin.
    const double length
        = std::max(0.0, std::min(estimatedDockLength(prefs, running), frame.width - screenMargin));
    return dockWindowRect(
        platform::clampRect({ (frame.width - length) * 0.5, frame.height - *gap, length, *gap }));
}

bool dockAwayFrom(const DockScreen& screen, const std::vector<DockScreen>& screens,
    const std::optional<Rect>& dockRect, const platform::DockPreferences& prefs)
{
    if (prefs.orientation != "bottom" || prefs.autohide)
        return true;
    if (!dockRect)
        return false;
    // Touching this screen settles it, even if the rectangle reaches onto another one too.
    if (dockRect->intersects(screen.bounds))
        return false;
    return std::any_of(screens.begin(), screens.end(), [&](const DockScreen& other) {
        return other.displayId != screen.displayId && dockRect->intersects(other.bounds);
    });
}

DockScreen dockScreen(
    const platform::DockSource& source, std::uint32_t displayId, const Rect& boundsInPoints, double scale)
{
    const double factor = scale > 0 ? 1.0 / scale : 1.0;
    return { displayId, boundsInPoints,
        platform::clampCoordinate(source.bottomReserved(displayId) * factor) };
}

std::optional<Rect> sourceDockRect(const platform::DockSource& source, std::uint32_t displayId, double scale)
{
    const auto raw = source.dockRect(displayId);
    if (!raw)
        return std::nullopt;
    // Scaling comes before the plausibility test, whose limits are in points: 36 pixels at scale 2
    // are 18 points and are refused. A scale of 0 or less counts as 1.
    const double factor = scale > 0 ? 1.0 / scale : 1.0;
    return acceptedDockRect(
        Rect { raw->x * factor, raw->y * factor, raw->width * factor, raw->height * factor });
}

} // namespace kelvara::app::DockGeometry
