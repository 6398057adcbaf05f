#pragma once

#include <xcb/xcb.h>

namespace kelvara::platform {

// Whether DPMS has powered the display down (standby, suspend or off). A server without DPMS, with DPMS
// disabled or that does not answer counts as awake; blanked screens still count as awake.
bool displayPoweredDown(xcb_connection_t* connection);

} // namespace kelvara::platform
