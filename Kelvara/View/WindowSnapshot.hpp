#pragma once
// One read of the desktop turned into what the overlays use: the windows snow can settle on and the
// others in front of the desktop, the monitors a dock or a full-screen window covers, and the rectangles
// that hide falling snow. Plain rules over plain values: the read itself happens in the platform layer.
// Rectangles are in points (root pixels ÷ scale), origin at the top-left of the desktop, y down.
#include "Platform/DesktopTypes.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvara::app {

using Rect = platform::DesktopRect;

struct TrackedWindow {
    std::uint32_t id = 0;
    Rect frame; // for own inset windows and widgets, the inset rectangle
    bool holdsSnow
        = false; // exactly when the layer is 0 (after own windows are moved off it), and for widgets
    int layer = 0;
    std::int32_t ownerPid = 0;
    bool isWidget = false;
    bool liveDrag = false; // a widget being dragged right now
    bool operator==(const TrackedWindow&) const = default;
};

struct WidgetWindow {
    TrackedWindow window;
    bool onScreen = false;
    bool atRest = false; // at desktop level and wholly inside one monitor
    bool operator==(const WidgetWindow&) const = default;
};

struct ActiveDisplay {
    std::uint32_t id = 0;
    Rect bounds;
};

// A window as the full-screen test sees it.
struct CoverageWindow {
    Rect frame;
    std::int32_t pid = 0;
};
// Whether the windows fill `display` as a full-screen app does, with `topTolerance` points of slack at
// the top. Supplied by the desktop rules.
using CoverageTest = std::function<bool(
    const std::vector<CoverageWindow>& windows, const Rect& display, double topTolerance)>;
// Whether process `pid` is a screen-capture helper whose windows must be ignored.
using ScreenCaptureTest = std::function<bool(std::int32_t pid)>;

namespace WindowSnapshotRules {
// The desktop rules' full-screen test: full-height columns of at most two processes across the display.
CoverageTest fullScreenLayoutCoverage();
} // namespace WindowSnapshotRules

struct SnapshotInputs {
    std::int32_t ownPid = 0;
    std::map<std::uint32_t, double> insets; // own windows to track, by id, with their inset in points
    double scale = 1; // root pixels per point
    CoverageTest coverage = WindowSnapshotRules::fullScreenLayoutCoverage(); // none: no full-screen displays
    ScreenCaptureTest isScreenCapture; // none: no process is a screen-capture helper
};

struct WindowSnapshot {
    std::vector<TrackedWindow> windows; // front to back
    double duration = 0;
    double timestamp = 0;
    std::vector<std::uint32_t> dockDisplays; // one entry per dock-layer window covering a display
    // Per display: the top of the panel spanning its bottom (global points), its floor.
    std::map<std::uint32_t, double> floors;
    std::vector<std::uint32_t> fullScreenDisplays;
    std::vector<std::uint32_t> coveringDisplays; // those of fullScreenDisplays also filled from the very top
    std::vector<Rect> contentRects; // every window that hides falling snow, in list order
    std::optional<std::map<std::uint32_t, bool>> spaces; // per display: shows a full-screen workspace
    bool spacesAsked = false;

    static WindowSnapshot take(const platform::DesktopReading& reading, const SnapshotInputs& inputs);
};

namespace WindowSnapshotRules {

inline constexpr int layerSkipped = 500;
inline constexpr int cursorLayer = 2147483630;
inline constexpr double widgetTopTolerance = 50;

// The monitors of a reading in points, at most 16, in the reading's order.
std::vector<ActiveDisplay> activeDisplays(const platform::DesktopReading& reading, double scale);
// A root rectangle in points, clamped.
Rect toPoints(const Rect& pixels, double scale);

// The ids of `windowIDs` that, display by display, fill a display as full-screen windows do. Empty for
// fewer than 1 or more than 8 ids. `windows` holds the windows as read now.
std::vector<std::uint32_t> windowsFillingDisplays(const std::vector<std::uint32_t>& windowIDs,
    const std::vector<TrackedWindow>& windows, const std::vector<ActiveDisplay>& displays,
    const CoverageTest& coverage);

// The desktop's widget settings; all widgets show when the desktop has none.
struct WidgetSettings {
    std::optional<bool> stageManagerOn;
    std::optional<bool> hideInStandard;
    std::optional<bool> hideInStageManager;
};
// A window as the widget read sees it: every window, off-screen ones too.
struct WidgetCandidate {
    platform::DesktopWindow window; // frame in points
    bool onScreen = false;
};
std::vector<WidgetWindow> readWidgets(const std::vector<WidgetCandidate>& all, const WidgetSettings& settings,
    std::int32_t ownPid, const std::set<std::uint32_t>& knownIDs, int desktopLayer,
    const std::vector<ActiveDisplay>& displays);
// A widget's snow-bearing rectangle inside its window bounds.
Rect widgetInset(const Rect& bounds);

// A screen-capture test against a list of process names; an empty list never asks for a name.
ScreenCaptureTest screenCaptureByName(
    std::vector<std::string> names, std::function<std::string(std::int32_t pid)> nameOf);

} // namespace WindowSnapshotRules

} // namespace kelvara::app
