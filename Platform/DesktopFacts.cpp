/*
 * Works out from plain rectangles where docks sit and which monitors are filled by a full-screen
 * window. docks() first gathers, per monitor, the frames touching the bottom and the height
 * reserved by struts, then moves monitors whose bottom is nearly covered from docks to floors.
 * Both public passes over windows fill maps keyed by monitor id, and monitorMostCovered ties a
 * single frame to one monitor. Nothing is kept between calls.
 */
#include "Platform/DesktopFacts.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace kelvara::platform::DesktopFacts {

namespace {

constexpr double touchSlack = 1;

// Strict comparisons: monitors at 0 to 1920 and 1920 to 3840 share an edge but do not overlap.
bool overlapsHorizontally(const DesktopRect& a, const DesktopRect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX();
}

double overlapArea(const DesktopRect& a, const DesktopRect& b)
{
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Both sides must be checked before multiplying, as two negative ones would give a positive
    // area.
    return w > 0 && h > 0 ? w * h : 0;
}

// On equal areas the earlier monitor wins; a frame outside them all gives null. The pointer leads
// into the caller's vector.
const Monitor* monitorMostCovered(const DesktopRect& frame, const std::vector<Monitor>& monitors)
{
    const Monitor* best = nullptr;
    double bestArea = 0;
    for (const auto& monitor : monitors) {
        const double area = overlapArea(frame, monitor.bounds);
        if (area > bestArea) {
            bestArea = area;
            best = &monitor;
        }
    }
    return best;
}

std::string edgeOf(const DesktopRect& dock, const std::vector<Monitor>& monitors)
{
    const Monitor* monitor = monitorMostCovered(dock, monitors);
    if (!monitor)
        return "bottom";
    const DesktopRect& m = monitor->bounds;
    // A wide panel keeps to the top or the bottom, a tall one to a side: whichever edge is nearer.
    if (dock.width >= dock.height)
        return dock.minY() - m.minY() < m.maxY() - dock.maxY() ? "top" : "bottom";
    return dock.minX() - m.minX() <= m.maxX() - dock.maxX() ? "left" : "right";
}

// How much of the monitor's width the frames cover together, overlaps counted once.
double coveredWidth(std::vector<DesktopRect> frames, const DesktopRect& monitor)
{
    std::sort(frames.begin(), frames.end(),
        [](const DesktopRect& a, const DesktopRect& b) { return a.minX() < b.minX(); });
    double covered = 0;
    // Everything left of reach is already counted. On a monitor from 0 to 1000, frames 0 to 600
    // and 400 to 1000 add 600, then 400. This relies on the sort by left edge.
    double reach = monitor.minX();
    for (const DesktopRect& frame : frames) {
        const double from = std::max(frame.minX(), reach);
        const double to = std::min(frame.maxX(), monitor.maxX());
        if (to > from) {
            covered += to - from;
            reach = to;
        }
    }
    return covered;
}

} // namespace

double reservedAtBottom(
    const std::vector<std::uint32_t>& strut, const DesktopRect& root, const DesktopRect& monitor)
{
    if (strut.size() < 4 || strut[3] == 0)
        return 0;
    // The plain form names no start or end, so its band spans the whole root width.
    DesktopRect band { root.minX(), root.maxY() - strut[3], root.width, double(strut[3]) };
    if (strut.size() >= 12) {
        band.x = strut[10];
        // The end is inclusive: 0 to 1919 is 1920 wide. Subtracting as doubles avoids unsigned
        // wrap-around.
        band.width = double(strut[11]) - strut[10] + 1;
    }
    if (!overlapsHorizontally(band, monitor))
        return 0;
    // With the root ending at 1440 and the monitor at 1080, a strut of 400 starts at 1040 and
    // keeps 40 free; one of 300 starts at 1140 and gives 0.
    return std::clamp(monitor.maxY() - band.minY(), 0.0, monitor.height);
}

DockFacts docks(
    const std::vector<DockWindow>& docks, const std::vector<Monitor>& monitors, const DesktopRect& root)
{
    DockFacts facts;
    std::map<std::uint32_t, std::vector<DesktopRect>> alongBottom;
    for (const auto& dock : docks) {
        const DesktopRect& frame = dock.frame;
        for (const auto& monitor : monitors) {
            const DesktopRect& m = monitor.bounds;
            const bool touchesBottom = std::abs(frame.maxY() - m.maxY()) <= touchSlack
                && overlapsHorizontally(frame, m) && frame.minY() >= m.minY() - touchSlack;
            if (touchesBottom) {
                // Several docks on one monitor merge into a single enclosing frame, while
                // alongBottom keeps them apart so that gaps do not count as covered.
                auto [slot, fresh] = facts.bottomDocks.try_emplace(monitor.id, frame);
                if (!fresh)
                    slot->second = unionRect(slot->second, frame);
                alongBottom[monitor.id].push_back(frame);
            }
            const double reserved = reservedAtBottom(dock.strut, root, m);
            // The tallest strut counts, not the sum; a new entry starts at 0.
            if (reserved > 0)
                facts.bottomReserved[monitor.id] = std::max(facts.bottomReserved[monitor.id], reserved);
        }
    }
    // A panel across the bottom is the floor the snow lies on, not a dock beside it.
    for (const auto& monitor : monitors) {
        const auto along = alongBottom.find(monitor.id);
        if (along == alongBottom.end()
            || coveredWidth(along->second, monitor.bounds) < floorCoverage * monitor.bounds.width)
            continue;
        // The floor is the top of the merged frame, so it must be read before the erase.
        facts.bottomFloors[monitor.id] = facts.bottomDocks.at(monitor.id).minY();
        facts.bottomDocks.erase(monitor.id);
        facts.bottomReserved.erase(monitor.id);
    }
    // Decided by the first dock alone, and only when no bottom dock is left after floors are taken
    // out.
    if (facts.bottomDocks.empty() && !docks.empty())
        facts.orientation = edgeOf(docks.front().frame, monitors);
    return facts;
}

std::map<std::uint32_t, bool> fullScreenMonitors(
    const std::vector<DesktopWindow>& windows, const std::vector<Monitor>& monitors, std::int32_t ownPid)
{
    std::map<std::uint32_t, bool> full;
    // Entered up front so that monitors without a full-screen window are in the result too.
    for (const auto& monitor : monitors)
        full[monitor.id] = false;
    for (const auto& window : windows) {
        if (!window.fullScreen || (ownPid != 0 && window.ownerPid == ownPid))
            continue;
        if (const Monitor* monitor = monitorMostCovered(window.frame, monitors))
            full[monitor->id] = true;
    }
    return full;
}

} // namespace kelvara::platform::DesktopFacts
