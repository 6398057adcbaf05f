#pragma once
// The children of the root window as the window stack sees them, read through one connection with the
// requests pipelined.

#include "Platform/WindowStack.hpp"

#include <xcb/xcb.h>

#include <vector>

namespace kelvara::platform {

// The children of the root, bottom to top: mapped or not, override-redirect or not, and for each top-level
// holding one of the managed windows of `entries`, the highest tier it holds. Empty when the tree cannot
// be read.
std::vector<TopLevel> readTopLevels(
    xcb_connection_t* connection, xcb_window_t root, const std::vector<StackEntry>& entries);

} // namespace kelvara::platform
