/*
 * Asks the X server for its RandR outputs over a connection opened for this one call and closed on
 * return. It finds the root window of the display's default screen, takes the output list the
 * server holds, then fetches name and EDID output by output. A failure on the way to the list
 * gives an empty result, while an output whose details cannot be read is skipped.
 */
#include "Platform/X11/RandrOutputs.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvara::platform {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb replies are allocated with malloc, hence free; a null reply is held as null and tests false.
template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t edidAtom(xcb_connection_t* connection)
{
    constexpr const char* name = "EDID";
    // The 1 asks only for an existing atom: on a server where nothing has used EDID the answer is
    // XCB_ATOM_NONE.
    auto reply = owned(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    return reply->atom;
}

std::string outputEdid(xcb_connection_t* connection, xcb_randr_output_t output, xcb_atom_t atom)
{
    if (atom == XCB_ATOM_NONE)
        return {};
    // An EDID block is 128 bytes with up to a few extensions; 4096 bytes (in 32-bit units) is plenty.
    auto reply = owned(xcb_randr_get_output_property_reply(connection,
        xcb_randr_get_output_property(connection, output, atom, XCB_ATOM_ANY, 0, 1024, 0, 0), nullptr));
    // Format 8 means plain bytes; a missing property comes back with format 0 and ends here too.
    if (!reply || reply->format != 8)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.get()));
    const int length = xcb_randr_get_output_property_data_length(reply.get());
    return length > 0 ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::vector<RandrOutput> readRandrOutputs()
{
    if (std::getenv("DISPLAY") == nullptr)
        return {};
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    // xcb_connect returns an object even when it fails, which must be asked for its error and
    // still be disconnected.
    if (xcb_connection_has_error(c) != 0)
        return {};
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0)
        return {};

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return {};
    // The current variant returns what the server already knows, without making it probe the
    // hardware.
    auto resources = owned(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, screens.data->root), nullptr));
    if (!resources)
        return {};

    const xcb_atom_t atom = edidAtom(c);
    const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    std::vector<RandrOutput> outputs;
    for (int i = 0; i < count; ++i) {
        auto info = owned(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, ids[i], resources->config_timestamp), nullptr));
        if (!info)
            continue;
        // The name comes with a length and no closing NUL, so the length bounds the copy.
        const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        const int nameLength = xcb_randr_get_output_info_name_length(info.get());
        outputs.push_back(
            RandrOutput { ids[i], std::string(name, static_cast<std::size_t>(std::max(nameLength, 0))),
                outputEdid(c, ids[i], atom) });
    }
    return outputs;
}

} // namespace kelvara::platform
