#pragma once
// Rules that turn the windows of one read into per-monitor facts: where the docks sit and what they
// keep free, and which monitors a full-screen window fills. Root coordinates, pixels, y down.
#include "Platform/DesktopTypes.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace kelvara::platform::DesktopFacts {

struct DockWindow {
    DesktopRect frame;
    // The dock's strut as the window manager reads it: 12 values of the partial form (left, right, top,
    // bottom, then the start and end of each band) or the 4 of the plain form; empty when it sets none.
    std::vector<std::uint32_t> strut;
};

// The share of a monitor's width that the docks along its bottom must cover to be a panel, not a dock.
inline constexpr double floorCoverage = 0.9;

// The docks touching each monitor's bottom edge (within 1 pixel), the height their struts keep free at
// each monitor's bottom, and the edge they keep to. Docks that together cover at least `floorCoverage`
// of a monitor's width are that monitor's floor instead. `root` is the whole desktop.

DockFacts docks(
    const std::vector<DockWindow>& docks, const std::vector<Monitor>& monitors, const DesktopRect& root);

// The height a strut keeps free at the bottom of `monitor`: struts count from the root window's bottom
// edge, so a monitor that ends above it is reached only by a strut taller than the gap.
double reservedAtBottom(
    const std::vector<std::uint32_t>& strut, const DesktopRect& root, const DesktopRect& monitor);

// Every monitor, marked when a full-screen window of `windows` covers it more than any other monitor.
// Windows of `ownPid` (when not 0) do not count.
std::map<std::uint32_t, bool> fullScreenMonitors(
    const std::vector<DesktopWindow>& windows, const std::vector<Monitor>& monitors, std::int32_t ownPid);

} // namespace kelvara::platform::DesktopFacts
