#pragma once
// Plain values describing the desktop as one read sees it. All rectangles are in the root window's space:
// pixels, origin at the top-left of the whole desktop, y down.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::platform {

struct DesktopRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    bool intersects(const DesktopRect& other) const;
    bool contains(const DesktopRect& other) const;
    bool operator==(const DesktopRect&) const = default;
};

// Geometry from outside is never trusted: every value becomes finite and lies within ±32768,
// and sizes are never negative.
double clampCoordinate(double value);
DesktopRect clampRect(const DesktopRect& rect);
// The smallest rectangle holding both.
DesktopRect unionRect(const DesktopRect& a, const DesktopRect& b);

// One attached monitor. `id` is stable while the monitor stays connected; `name` is the connector name.
struct Monitor {
    std::uint32_t id = 0;
    std::string name;
    DesktopRect bounds;
    bool operator==(const Monitor&) const = default;
};

// At most this many monitors take part in a read.
inline constexpr std::size_t maxMonitors = 16;

// Window layers, from back to front. Desktop-type windows are not listed at all.
namespace WindowLayer {
inline constexpr int below = -1; // kept below normal windows (the aurora window, desktop helpers)
inline constexpr int normal = 0; // normal windows, dialogs, full-screen windows
inline constexpr int floating = 3; // utility windows, toolbars, menus, windows kept above
inline constexpr int dock = 20; // docks and panels
inline constexpr int notification = 25; // notifications and on-screen displays
} // namespace WindowLayer

// One window of the current workspace (or sticky), mapped and not minimised. Geometry only.
struct DesktopWindow {
    std::uint32_t id = 0;
    DesktopRect frame; // the decorated frame, without client-side shadows
    int layer = WindowLayer::normal;
    std::int32_t ownerPid = 0; // 0 when the owner is unknown
    std::optional<double> alpha; // 0…1; none when the window sets no opacity
    bool fullScreen = false;
    bool operator==(const DesktopWindow&) const = default;
};

// Where the docks sit. A dock is a dock-type window; "bottom" ones touch a monitor's bottom edge.
struct DockFacts {
    // Per monitor id: the union of the bottom docks on that monitor.
    std::map<std::uint32_t, DesktopRect> bottomDocks;
    // Per monitor id: the height the docks reserve at the monitor's bottom edge (struts).
    std::map<std::uint32_t, double> bottomReserved;
    // Per monitor id: the top edge (root y) of a panel that spans the monitor's bottom. Such a monitor has
    // no bottom dock and reserves nothing there: the panel is its floor.
    std::map<std::uint32_t, double> bottomFloors;
    // The edge the docks keep to: "bottom", "top", "left" or "right" ("bottom" when there is none).
    std::string orientation = "bottom";
    bool operator==(const DockFacts&) const = default;
};

// What the caller tells a read about itself.
struct DesktopReadRequest {
    std::int32_t ownPid = 0;
    std::vector<std::uint32_t> ownWindowIds; // windows this process created
    bool askWorkspaces = false; // also answer which monitors show a full-screen window
};

// One read of the desktop.
struct DesktopReading {
    double timestamp = 0; // monotonic seconds at the start of the read
    double duration = 0; // seconds the read took
    std::vector<Monitor> monitors; // at most `maxMonitors`, primary first
    std::vector<DesktopWindow> windows; // front to back
    bool workspacesAsked = false;
    // Per monitor id: whether a full-screen window of the current workspace fills it. None when not asked
    // or when the window manager does not say which workspace is current.
    std::optional<std::map<std::uint32_t, bool>> fullScreenByMonitor;
    DockFacts dock;
};

// The outcome of one read: a reading, or no answer with the reason.
struct DesktopAnswer {
    std::optional<DesktopReading> reading;
    std::string error;
};

} // namespace kelvara::platform
