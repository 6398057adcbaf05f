#pragma once
// The children of the root window as the window stack sees them, read through one connection with the
// requests pipelined.

#include "Platform/DesktopTypes.hpp"
#include "Platform/WindowStack.hpp"

#include <xcb/xcb.h>

#include <vector>

namespace kelvara::platform {

// The children of the root, bottom to top: mapped or not, override-redirect or not, and for each top-level
// holding one of the managed windows of `entries`, the highest tier it holds. Empty when the tree cannot
// be read.
std::vector<TopLevel> readTopLevels(
    xcb_connection_t* connection, xcb_window_t root, const std::vector<StackEntry>& entries);

// Where the frames (children of the root) lie over the window, in the window's own pixels.
std::vector<DesktopRect> boxesOver(
    xcb_connection_t* connection, xcb_window_t window, const std::vector<std::uintptr_t>& frames);
// Gives the window the bounding shape of its whole area less the boxes (its whole area when there are none).
// Its input is cut away there too: the server takes input only inside the bounding shape.
void cutAway(xcb_connection_t* connection, xcb_window_t window, const std::vector<DesktopRect>& boxes);

} // namespace kelvara::platform
