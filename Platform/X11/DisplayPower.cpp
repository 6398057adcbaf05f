#include "Platform/X11/DisplayPower.hpp"

#include <xcb/dpms.h>

#include <cstdlib>
#include <memory>

namespace kelvara::platform {

bool displayPoweredDown(xcb_connection_t* connection)
{
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return false;
    // Asking a server without the extension would fail the request; ask whether it is there first.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_dpms_id);
    if (extension == nullptr || extension->present == 0)
        return false;
    const std::unique_ptr<xcb_dpms_info_reply_t, decltype(&std::free)> info(
        xcb_dpms_info_reply(connection, xcb_dpms_info(connection), nullptr), &std::free);
    if (!info || info->state == 0)
        return false;
    return info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

} // namespace kelvara::platform
