/*
 * Judges whether a display is covered by a full-screen app, in two ways that the caller can
 * combine. The geometric way groups windows into columns per process, keeps those of full height,
 * and then checks the number of owners, the width covered and that no other process has a window
 * there. The other way records what the system reports for each workspace and falls back on the
 * geometric answer where the report is missing or does not tell displays apart.
 */
#include "Engine/Rules/FullScreen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kelvara {

namespace FullScreenLayout {

namespace {

constexpr double edgeTolerance = 1; // windows may overhang the display this much
constexpr double columnTolerance = 1; // windows of one column line up this closely
constexpr double stackGap = 4; // gap bridged between windows stacked in a column
constexpr double bottomTolerance = 1;
constexpr double columnGap = 12; // gap bridged between columns, and before the first

// Windows of one process with the same left and right edges, one above the other. Each span is the
// top and bottom of one window, so there is at least one.
struct Column {
    double minX = 0;
    double maxX = 0;
    std::int32_t pid = 0;
    std::vector<std::pair<double, double>> spans;
};

std::vector<Column> buildColumns(std::span<const Window> windows, const Rect& display)
{
    std::vector<Column> columns;
    for (const Window& window : windows) {
        const Rect& frame = window.frame;
        // Only the horizontal edges are tested. A window that sticks out too far sideways forms no
        // column, but coverage still counts it when it looks for windows of other processes.
        const bool within = frame.minX() >= display.minX() - edgeTolerance
            && frame.maxX() <= display.maxX() + edgeTolerance;
        if (!within || !frame.intersects(display))
            continue;
        // Edges are compared with those of the column's first window, which never change, so small
        // offsets cannot add up from window to window.
        const auto match = std::find_if(columns.begin(), columns.end(), [&](const Column& column) {
            return column.pid == window.pid && std::fabs(column.minX - frame.minX()) <= columnTolerance
                && std::fabs(column.maxX - frame.maxX()) <= columnTolerance;
        });
        if (match != columns.end()) {
            match->spans.emplace_back(frame.minY(), frame.maxY());
            continue;
        }
        columns.push_back({ frame.minX(), frame.maxX(), window.pid, { { frame.minY(), frame.maxY() } } });
    }
    return columns;
}

// spans sorted by start.
bool isFullHeight(const Column& column, const Rect& display, double topSlack)
{
    const double firstStart = column.spans.front().first;
    if (!(display.minY() + topSlack >= firstStart))
        return false;
    double reach = firstStart;
    for (const auto& [start, end] : column.spans) {
        // A span inside the part already covered leaves the reach alone, and one that starts after
        // too wide a gap is passed over. With spans 0 to 50 and 53 to 900 the reach goes from 0 to
        // 50 and then, as 53 <= 54, to 900.
        if (start <= reach + stackGap && end >= reach)
            reach = end;
    }
    return reach >= display.maxY() - bottomTolerance;
}

} // namespace

bool coverage(std::span<const Window> windows, const Rect& display, double topSlack)
{
    std::vector<Column> full = buildColumns(windows, display);
    for (Column& column : full) {
        // isFullHeight walks the spans once from the top, so they must be in order before the
        // filter below runs.
        std::stable_sort(column.spans.begin(), column.spans.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::erase_if(full, [&](const Column& column) { return !isFullHeight(column, display, topSlack); });
    if (full.empty())
        return false;

    // A full-screen app, or two sharing the screen side by side.
    std::array<std::int32_t, 2> owners {};
    std::size_t ownerCount = 0;
    const auto isOwner = [&](std::int32_t pid) {
        return std::find(owners.begin(), owners.begin() + ownerCount, pid) != owners.begin() + ownerCount;
    };
    for (const Column& column : full) {
        if (isOwner(column.pid))
            continue;
        // A third process with a full-height column rules out both a single app and a shared
        // screen.
        if (ownerCount == owners.size())
            return false;
        owners[ownerCount++] = column.pid;
    }

    std::stable_sort(
        full.begin(), full.end(), [](const Column& a, const Column& b) { return a.minX < b.minX; });
    // The reach runs one gap ahead of the covered edge. On a display from 0 to 1000 it starts at
    // 12; a column from 0 to 496 moves it to 508, and one from 504 to 1000 starts within that and
    // moves it to 1012, which covers the width.
    double reach = display.minX() + columnGap;
    for (const Column& column : full) {
        if (column.minX <= reach && column.maxX + columnGap >= reach)
            reach = column.maxX + columnGap;
    }
    if (reach < display.maxX())
        return false;

    // Owners may have further windows of whatever size on the display, but one window of another
    // process that touches it is enough to refuse.
    return std::all_of(windows.begin(), windows.end(),
        [&](const Window& window) { return !window.frame.intersects(display) || isOwner(window.pid); });
}

} // namespace FullScreenLayout

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<FullScreenSpaces> FullScreenSpaces::make(
    std::span<const Space> spaces, std::span<const Display> displays)
{
    if (spaces.empty())
        return std::nullopt;
    FullScreenSpaces result;
    for (const Space& space : spaces) {
        const bool isFull = space.type == fullScreenType;
        const auto display = std::find_if(displays.begin(), displays.end(), [&](const Display& candidate) {
            return equalIgnoringCase(candidate.screenKey, space.displayIdentifier);
        });
        // A matching screen key goes before the shared identifier, and a workspace that matches
        // neither is dropped.
        if (display != displays.end())
            result.byDisplay[display->number] = isFull;
        else if (space.displayIdentifier == sharedIdentifier)
            result.shared = isFull;
    }
    return result;
}

bool FullScreenSpaces::isFullScreen(std::uint32_t display, bool measured, bool forced) const
{
    // The display's own entry outranks the geometry: measured plays no part here.
    if (const auto entry = byDisplay.find(display); entry != byDisplay.end())
        return forced || entry->second;
    if (!shared)
        return measured;
    // The shared workspace does not say which display the app fills, so the geometric answer must
    // agree unless forced is set.
    return forced || (*shared && measured);
}

} // namespace kelvara
