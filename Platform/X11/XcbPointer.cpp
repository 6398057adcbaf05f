/*
 * Takes one snapshot of the mouse per call by a blocking round trip to the X server; without a
 * connection, a screen or a reply, the caller gets a default-constructed state.
 */
#include "Platform/X11/XcbPointer.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace kelvara::platform {

PointerState XcbPointer::query()
{
    PointerState state;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return state;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return state;
    xcb_query_pointer_reply_t* reply
        = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (reply == nullptr)
        return state;
    state.known = reply->same_screen != 0;
    // Root coordinates are X pixels: with a scale of 2, root_x 300 becomes 150.
    state.x = reply->root_x / scale_;
    state.y = reply->root_y / scale_;
    if ((reply->mask & XCB_BUTTON_MASK_1) != 0)
        state.buttons |= 1u;
    // X counts the middle button as 2 and the right one as 3, so these bits do not follow X's
    // order.
    if ((reply->mask & XCB_BUTTON_MASK_3) != 0)
        state.buttons |= 2u; // right
    if ((reply->mask & XCB_BUTTON_MASK_2) != 0)
        state.buttons |= 4u; // middle
    std::free(reply);
    return state;
}

} // namespace kelvara::platform
