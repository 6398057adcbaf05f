#pragma once
// Readiness of the desktop's helpers, read from the selections they own (WM_S0 for the window
// manager, _NET_WM_CM_S0 for the compositor) over one open connection. A property left on the root
// window by an earlier window manager says nothing; a selection owner is gone with its client.

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

namespace kelvara::testing {

// The selection's owner window, 0 when none.
std::uint32_t selectionOwner(xcb_connection_t* connection, const char* selection);

// Waits up to `seconds` until the selection has an owner other than `previous` (0 for "any owner");
// returns that owner, or 0. `alive` (when given) is asked between looks: once false the wait ends.
std::uint32_t waitForNewOwner(xcb_connection_t* connection, const char* selection, std::uint32_t previous,
    double seconds, const std::function<bool()>& alive = {});

// Runs `change`, then waits up to `seconds` until a client takes the selection after it. The new
// owner's window may carry the same number as the old one (the server reuses a closed client's ids),
// so this listens for the take itself.
bool waitForTakeAfter(
    xcb_connection_t* connection, const char* selection, const std::function<void()>& change, double seconds);

// Waits up to `seconds` until the root window carries the property (on a fresh server, where no
// earlier client left it).
bool waitForRootProperty(xcb_connection_t* connection, const char* property, double seconds);

// Waits up to `seconds` until the condition holds, looking every few milliseconds.
bool waitUntil(const std::function<bool()>& condition, double seconds);

} // namespace kelvara::testing
