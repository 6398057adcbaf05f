#pragma once
// Where the X server gives the pointer: the windows under it, input shapes counted.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace kelvara::testing {

// The windows under the pointer as it is now, from the root's child (the top level) down to the deepest;
// empty when it is over the bare root or the server does not answer.
std::vector<std::uint32_t> windowsUnderPointer(xcb_connection_t* connection);

} // namespace kelvara::testing
