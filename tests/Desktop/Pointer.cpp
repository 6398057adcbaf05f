/*
 * Walks down the window tree a level at a time, asking each window which child holds the pointer,
 * until a reply names none or fails; the starting root is left out.
 */
#include "tests/Desktop/Pointer.hpp"

#include <cstdlib>

namespace kelvara::testing {

std::vector<std::uint32_t> windowsUnderPointer(xcb_connection_t* connection)
{
    std::vector<std::uint32_t> windows;
    xcb_window_t window = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    while (window != 0) {
        auto* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr);
        window = pointer != nullptr ? pointer->child : 0;
        std::free(pointer);
        if (window != 0)
            windows.push_back(window);
    }
    return windows;
}

} // namespace kelvara::testing
