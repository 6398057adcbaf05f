/*
 * Asks the X server who owns a selection or what the root window carries, and turns those
 * questions into waits with a deadline. Most waits poll through waitUntil; waitForTakeAfter
 * instead subscribes to XFixes events before it runs the change. A broken connection ends a wait
 * early and counts as failure, so a dead server does not cost the full time.
 */
#include "tests/Desktop/Selections.hpp"

#include <xcb/xfixes.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvara::testing {

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create a missing atom, so a name that no client has used yet can
    // still be watched for.
    auto* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    std::free(reply);
    return atom;
}

} // namespace

std::uint32_t selectionOwner(xcb_connection_t* connection, const char* selection)
{
    const xcb_atom_t atom = atomNamed(connection, selection);
    if (atom == XCB_ATOM_NONE)
        return 0;
    auto* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr);
    const std::uint32_t window = owner != nullptr ? owner->owner : 0;
    std::free(owner);
    return window;
}

bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    // The condition is looked at before the clock, so one that already holds succeeds even with
    // zero seconds.
    while (!condition()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::uint32_t waitForNewOwner(xcb_connection_t* connection, const char* selection, std::uint32_t previous,
    double seconds, const std::function<bool()>& alive)
{
    std::uint32_t owner = 0;
    waitUntil(
        [&] {
            // True here only stops the waiting; the owner keeps the value of the last look, which
            // was 0 or the previous one.
            if (xcb_connection_has_error(connection) != 0 || (alive && !alive()))
                return true;
            owner = selectionOwner(connection, selection);
            return owner != 0 && owner != previous;
        },
        seconds);
    // After a timeout the last look may still show the previous owner, which must come back as 0.
    return owner != previous ? owner : 0;
}

bool waitForRootProperty(xcb_connection_t* connection, const char* property, double seconds)
{
    const xcb_atom_t atom = atomNamed(connection, property);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return waitUntil(
               [&] {
                   // A length of zero fetches no data: the reply's type alone tells whether the
                   // property exists.
                   auto* reply = xcb_get_property_reply(connection,
                       xcb_get_property(connection, 0, root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
                   const bool there = reply != nullptr && reply->type != XCB_ATOM_NONE;
                   std::free(reply);
                   return there || xcb_connection_has_error(connection) != 0;
               },
               seconds)
        && xcb_connection_has_error(connection) == 0;
}

bool waitForTakeAfter(
    xcb_connection_t* connection, const char* selection, const std::function<void()>& change, double seconds)
{
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (fixes == nullptr || fixes->present == 0)
        return false;
    // XFixes expects a client to announce its version before it makes other requests of the
    // extension.
    std::free(xcb_xfixes_query_version_reply(connection,
        xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A window of our own to hear about the selection on.
    const xcb_window_t listener = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, listener, root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(connection, listener, atomNamed(connection, selection),
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    // The server handles a connection's requests in order, so this reply proves that the
    // subscription is in place. Without the round trip, a take made by another client during the
    // change could be missed.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    change();
    const auto taken = [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The mask drops the bit that marks events sent by clients. A notice with no owner
            // tells of a release, not a take, and is passed over.
            const bool take
                = (event->response_type & 0x7f) == fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY
                && reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->owner != XCB_NONE;
            std::free(event);
            if (take)
                return true;
        }
        return xcb_connection_has_error(connection) != 0;
    };
    const bool took = waitUntil(taken, seconds) && xcb_connection_has_error(connection) == 0;
    xcb_destroy_window(connection, listener);
    xcb_flush(connection);
    return took;
}

} // namespace kelvara::testing
