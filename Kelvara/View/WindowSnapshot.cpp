/*
 * Turns one reading of the desktop into a snapshot in points: the windows that matter to the snow,
 * the rectangles that hide it, and the displays that are covered. take filters windows one by one,
 * then judges the displays from the windows it kept, so the coverage step must come last. Process
 * and coverage questions go through functions handed in by the caller, and an empty one switches
 * its step off. The rules below also work on their own, to find windows that fill a display and to
 * pick out desktop widgets.
 */
#include "Kelvara/View/WindowSnapshot.hpp"

#include "Engine/Rules/FullScreen.hpp"
#include "Engine/World/WindowMask.hpp"

#include <algorithm>

namespace kelvara::app {

namespace {

using platform::DesktopWindow;

// A window at or below this opacity is treated as invisible.
constexpr double hiddenAlpha = 0.05;
constexpr double coverSlack = 1;
// The looser tolerance accepts a gap at the top of a full-screen layout; the tight one below asks
// for cover right up to the edge.
constexpr double fullScreenTopTolerance = 50;
constexpr double coveringTopTolerance = 1;
// With more candidates than this, windowsFillingDisplays gives an empty answer instead of testing
// them.
constexpr std::size_t maxFilledCandidates = 8;

WindowMask::Rect maskRect(const Rect& rect)
{
    return WindowMask::Rect::make(rect.x, rect.y, rect.width, rect.height);
}

std::vector<WindowMask::Rect> maskRectsOf(const std::vector<ActiveDisplay>& displays)
{
    std::vector<WindowMask::Rect> out;
    out.reserve(displays.size());
    for (const auto& display : displays)
        out.push_back(maskRect(display.bounds));
    return out;
}

// Insets like a rectangle shrunk on all four sides; a rectangle thinner than twice the inset keeps its
// centre and collapses to nothing rather than turning inside out.
Rect insetBy(const Rect& rect, double inset)
{
    Rect out = rect;
    out.x += inset;
    out.y += inset;
    out.width -= 2 * inset;
    out.height -= 2 * inset;
    // Shrinking a width of 10 by 8 on both sides gives -6, so x moves to the middle, 5 from the
    // left, and the width becomes 0. Each axis collapses separately.
    if (out.width < 0) {
        out.x = rect.x + rect.width / 2;
        out.width = 0;
    }
    if (out.height < 0) {
        out.y = rect.y + rect.height / 2;
        out.height = 0;
    }
    return out;
}

// Each edge may fall short by the slack, and a frame reaching beyond the display covers it too.
bool coversWithin(const Rect& frame, const Rect& display, double slack)
{
    return frame.minX() <= display.minX() + slack && frame.minY() <= display.minY() + slack
        && frame.maxX() >= display.maxX() - slack && frame.maxY() >= display.maxY() - slack;
}

// Applies the size limits for the window's layer: 120 by 60 at layer 0, 20 by 20 below the Dock's
// layer, and 20 by 60 from there up. Above layer 0, a window that covers a display is refused as
// well. It also adds to dockDisplays, so it is more than a plain test.
bool passesSizeTests(int layer, const Rect& frame, const std::vector<ActiveDisplay>& displays,
    const std::vector<WindowMask::Rect>& displayBounds, std::vector<std::uint32_t>& dockDisplays)
{
    if (layer == 0)
        return frame.width >= 120 && frame.height >= 60;
    if (layer < platform::WindowLayer::dock)
        return frame.width >= 20 && frame.height >= 20
            && !WindowMask::coversDisplay(displayBounds, maskRect(frame));
    if (frame.width < 20 || frame.height < 60)
        return false;
    for (const auto& display : displays) {
        if (!coversWithin(frame, display.bounds, coverSlack))
            continue;
        // A display-sized window at the Dock's layer is remembered by its display and is not
        // tracked itself. take later leaves that display out of the full-screen test.
        if (layer == platform::WindowLayer::dock)
            dockDisplays.push_back(display.id);
        return false;
    }
    return !WindowMask::coversDisplay(displayBounds, maskRect(frame));
}

bool listed(const std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Builds the snapshot in two passes, windows first and displays second. The cheap tests on layer,
// owner and opacity come before the process question, which may cost more.
WindowSnapshot WindowSnapshot::take(const platform::DesktopReading& reading, const SnapshotInputs& inputs)
{
    using namespace WindowSnapshotRules;
    WindowSnapshot snapshot;
    snapshot.timestamp = reading.timestamp;
    snapshot.duration = reading.duration;
    const std::vector<ActiveDisplay> displays = activeDisplays(reading, inputs.scale);
    const std::vector<WindowMask::Rect> displayBounds = maskRectsOf(displays);
    snapshot.windows.reserve(reading.windows.size());
    std::map<std::int32_t, bool> captureByPid; // each process is asked once per read

    for (const DesktopWindow& window : reading.windows) {
        int layer = window.layer;
        if (layer < 0)
            continue;
        // An ownPid of 0 means no process counts as the program's own.
        const bool own = inputs.ownPid != 0 && window.ownerPid == inputs.ownPid;
        std::optional<double> inset;
        if (own) {
            // An own window listed in the insets is kept at any layer that is not negative; an
            // unlisted one is kept only at layer 0.
            if (auto found = inputs.insets.find(window.id); found != inputs.insets.end())
                inset = found->second;
            else if (layer != 0)
                continue;
        }
        // A window that reports no opacity counts as visible.
        if (window.alpha && *window.alpha <= hiddenAlpha)
            continue;
        // Insets are in points, so the frame is converted before it is shrunk.
        Rect frame = toPoints(window.frame, inputs.scale);
        if (inset) {
            frame = insetBy(frame, *inset);
            if (layer == 0)
                layer = 1; // an own window never holds snow
        }
        if (layer == layerSkipped || layer >= cursorLayer)
            continue;
        if (!own && inputs.isScreenCapture) {
            // The placeholder false is replaced right away when the process is new; later windows
            // of the same process reuse the stored answer.
            auto [found, fresh] = captureByPid.try_emplace(window.ownerPid, false);
            if (fresh)
                found->second = inputs.isScreenCapture(window.ownerPid);
            if (found->second)
                continue;
        }
        // A window can hide falling snow without being one that snow settles on.
        if (WindowMask::countsWindow(layer, displayBounds, maskRect(frame)))
            snapshot.contentRects.push_back(frame);
        if (!passesSizeTests(layer, frame, displays, displayBounds, snapshot.dockDisplays))
            continue;
        snapshot.windows.push_back({ window.id, frame, layer == 0, layer, window.ownerPid, false, false });
    }

    if (inputs.coverage) {
        std::vector<CoverageWindow> others;
        // Only windows that hold snow and belong to other processes can make a display full
        // screen, so the program's own windows cannot trigger it.
        for (const auto& tracked : snapshot.windows)
            if (tracked.holdsSnow && (inputs.ownPid == 0 || tracked.ownerPid != inputs.ownPid))
                others.push_back({ tracked.frame, tracked.ownerPid });
        for (const auto& display : displays) {
            if (listed(snapshot.dockDisplays, display.id))
                continue;
            if (!inputs.coverage(others, display.bounds, fullScreenTopTolerance))
                continue;
            snapshot.fullScreenDisplays.push_back(display.id);
            // Asked only after the looser test passes, so coveringDisplays is always a subset of
            // fullScreenDisplays.
            if (inputs.coverage(others, display.bounds, coveringTopTolerance))
                snapshot.coveringDisplays.push_back(display.id);
        }
    }

    // The flag lets a reader tell an empty answer from a question that was not asked.
    snapshot.spacesAsked = reading.workspacesAsked;
    if (reading.workspacesAsked)
        snapshot.spaces = reading.fullScreenByMonitor;
    return snapshot;
}

namespace WindowSnapshotRules {

// At scale 2, 3000 pixels become 1500 points; a scale of 0 or less leaves sizes as they are. The
// second clamp matters because a scale below 1 enlarges the numbers again.
Rect toPoints(const Rect& pixels, double scale)
{
    const double factor = scale > 0 ? 1.0 / scale : 1.0;
    const Rect clamped = platform::clampRect(pixels);
    return platform::clampRect(
        { clamped.x * factor, clamped.y * factor, clamped.width * factor, clamped.height * factor });
}

std::vector<ActiveDisplay> activeDisplays(const platform::DesktopReading& reading, double scale)
{
    std::vector<ActiveDisplay> out;
    // Monitors beyond the limit are left out, and the rest keep the reading's order.
    const std::size_t count = std::min(reading.monitors.size(), platform::maxMonitors);
    out.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        out.push_back({ reading.monitors[index].id, toPoints(reading.monitors[index].bounds, scale) });
    return out;
}

// Adapts the layout rule to the types used here, so that callers depend on the function type
// alone.
CoverageTest fullScreenLayoutCoverage()
{
    return [](const std::vector<CoverageWindow>& windows, const Rect& display, double topTolerance) {
        std::vector<FullScreenLayout::Window> converted;
        converted.reserve(windows.size());
        for (const auto& window : windows)
            converted.push_back(
                { { window.frame.x, window.frame.y, window.frame.width, window.frame.height }, window.pid });
        return FullScreenLayout::coverage(
            converted, kelvara::Rect { display.x, display.y, display.width, display.height }, topTolerance);
    };
}

// Tests the candidates together on each display, so two windows side by side can fill it jointly,
// and then both ids are returned. An id appears twice if its window meets two filled displays. Ids
// without a matching window are ignored.
std::vector<std::uint32_t> windowsFillingDisplays(const std::vector<std::uint32_t>& windowIDs,
    const std::vector<TrackedWindow>& windows, const std::vector<ActiveDisplay>& displays,
    const CoverageTest& coverage)
{
    std::vector<std::uint32_t> out;
    if (windowIDs.empty() || windowIDs.size() > maxFilledCandidates || !coverage)
        return out;
    std::vector<const TrackedWindow*> read;
    for (std::uint32_t id : windowIDs) {
        auto found = std::find_if(windows.begin(), windows.end(), [id](const auto& w) { return w.id == id; });
        if (found != windows.end())
            read.push_back(&*found);
    }
    for (const auto& display : displays) {
        std::vector<CoverageWindow> meeting;
        std::vector<std::uint32_t> ids;
        for (const TrackedWindow* window : read) {
            if (!window->frame.intersects(display.bounds))
                continue;
            meeting.push_back({ window->frame, window->ownerPid });
            ids.push_back(window->id);
        }
        if (!meeting.empty() && coverage(meeting, display.bounds, fullScreenTopTolerance))
            out.insert(out.end(), ids.begin(), ids.end());
    }
    return out;
}

// Trims 17 from the left and right and 5 from the top and bottom. A 200 by 150 widget at (100,
// 100) becomes 166 by 140 at (117, 105). One narrower than 34 gets width 0, not a negative one.
Rect widgetInset(const Rect& bounds)
{
    return { bounds.x + 17, bounds.y + 5, std::max(0.0, bounds.width - 34),
        std::max(0.0, bounds.height - 10) };
}

std::vector<WidgetWindow> readWidgets(const std::vector<WidgetCandidate>& all, const WidgetSettings& settings,
    std::int32_t ownPid, const std::set<std::uint32_t>& knownIDs, int desktopLayer,
    const std::vector<ActiveDisplay>& displays)
{
    std::vector<WidgetWindow> out;
    // Stage Manager's state picks which hide setting applies. An unset value counts as off, so
    // widgets are shown by default.
    const bool shown = settings.stageManagerOn.value_or(false) ? !settings.hideInStageManager.value_or(false)
                                                               : !settings.hideInStandard.value_or(false);
    if (!shown)
        return out;
    for (const auto& candidate : all) {
        const DesktopWindow& window = candidate.window;
        if (window.ownerPid == ownPid)
            continue;
        const Rect& bounds = window.frame;
        // A widget at rest sits at one exact layer above the desktop's, with both sides from 120
        // to 1000.
        const bool resting = window.layer < 0 && window.layer == desktopLayer + 22 && bounds.width >= 120
            && bounds.width <= 1000 && bounds.height >= 120 && bounds.height <= 1000;
        // At a positive layer, size alone would let ordinary windows through, so the id must
        // already be known. There is no upper size limit here.
        const bool lifted = window.layer > 0 && knownIDs.count(window.id) > 0 && bounds.width >= 120
            && bounds.height >= 120;
        if (!resting && !lifted)
            continue;
        // One display must contain the whole frame as read, before the inset is taken off.
        const bool atRest = window.layer < 0
            && std::any_of(
                displays.begin(), displays.end(), [&](const auto& d) { return d.bounds.contains(bounds); });
        TrackedWindow record { window.id, widgetInset(bounds), true, window.layer, window.ownerPid, true,
            false };
        out.push_back({ record, candidate.onScreen, atRest });
    }
    return out;
}

// Matches the process name exactly against the list. The returned function owns both the list and
// the lookup, so it can outlive this call. A pid of 0 or less gives false without a lookup, and an
// empty name does not match.
ScreenCaptureTest screenCaptureByName(
    std::vector<std::string> names, std::function<std::string(std::int32_t pid)> nameOf)
{
    if (names.empty() || !nameOf)
        return [](std::int32_t) { return false; };
    return [names = std::move(names), nameOf = std::move(nameOf)](std::int32_t pid) {
        if (pid <= 0)
            return false;
        const std::string name = nameOf(pid);
        return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
    };
}

} // namespace WindowSnapshotRules

} // namespace kelvara::app
