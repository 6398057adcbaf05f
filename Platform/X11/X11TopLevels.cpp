/*
 * Reads the root's children over xcb and cuts a window's shape around some of them.
 * readTopLevels() describes the stack, boxesOver() turns chosen frames into boxes relative to a
 * window, and cutAway() takes such boxes out of the window's bounding shape. Boxes are a snapshot:
 * once the window or a frame has moved they must be worked out again. A window may vanish between
 * two requests, so a missing reply is an ordinary result here and not an error.
 */
#include "Platform/X11/X11TopLevels.hpp"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kelvara::platform {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The child of the root that holds the window (the window itself when the root is its parent); none when
// the window is gone.
xcb_window_t topLevelHolding(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    // A window manager nests a client a few levels deep at most; the bound only guards against a tree
    // that changes under the walk.
    for (int depth = 0; depth < 8 && window != XCB_WINDOW_NONE; ++depth) {
        const ReplyPointer<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        // For a client C in a decoration D in a frame F on the root, C, D and F are asked in turn,
        // and F is returned because its parent is the root. The root itself has no parent, which
        // ends the walk with none.
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

std::vector<TopLevel> readTopLevels(
    xcb_connection_t* connection, xcb_window_t root, const std::vector<StackEntry>& entries)
{
    std::vector<TopLevel> result;
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return result;
    // Points into the reply, so `tree` has to live as long as the children are used.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    // All requests go out before the first reply is awaited: 200 children cost about one round
    // trip instead of 200.
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(connection, children[i]));
    result.reserve(cookies.size());
    for (int i = 0; i < count; ++i) {
        TopLevel top;
        top.window = children[i];
        const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, cookies[static_cast<std::size_t>(i)], nullptr),
            &std::free);
        // A window gone meanwhile counts as unmapped.
        top.mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        top.overrideRedirect = attributes && attributes->override_redirect != 0;
        result.push_back(top);
    }
    for (const StackEntry& entry : entries) {
        if (entry.kind != StackKind::managed)
            continue;
        const xcb_window_t holder
            = topLevelHolding(connection, root, static_cast<xcb_window_t>(entry.window));
        const auto found = std::find_if(
            result.begin(), result.end(), [holder](const TopLevel& top) { return top.window == holder; });
        // The tree was read earlier, so a frame made since is not in the result and its entry is
        // passed over. Of several managed windows in one frame the first sets the tier, and a
        // later one can only raise it.
        if (holder != XCB_WINDOW_NONE && found != result.end())
            found->holds = found->holds ? std::max(*found->holds, entry.tier) : entry.tier;
    }
    return result;
}

std::vector<DesktopRect> boxesOver(
    xcb_connection_t* connection, xcb_window_t window, const std::vector<std::uintptr_t>& frames)
{
    std::vector<DesktopRect> boxes;
    const auto geometry = [connection](xcb_window_t id) {
        return ReplyPointer<xcb_get_geometry_reply_t>(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    };
    const auto own = geometry(window);
    if (!own)
        return boxes;
    // A frame that no longer answers is left out. The reported size excludes the border: with the
    // window at x 100, a frame at x 130, 200 wide with a border of 1, gives a box at x 30, 202
    // wide.
    for (const std::uintptr_t frame : frames) {
        // Children of the root: their places are in the root's coordinates, as the window's is.
        if (const auto box = geometry(static_cast<xcb_window_t>(frame)))
            boxes.push_back(DesktopRect { static_cast<double>(box->x - own->x),
                static_cast<double>(box->y - own->y), static_cast<double>(box->width + 2 * box->border_width),
                static_cast<double>(box->height + 2 * box->border_width) });
    }
    return boxes;
}

void cutAway(xcb_connection_t* connection, xcb_window_t window, const std::vector<DesktopRect>& boxes)
{
    // Regions came with version 2 of XFixes, and a client has to state its version before it uses
    // them. Without them the window keeps the shape it has.
    static const bool fixes = [connection] {
        const ReplyPointer<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(connection,
                xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
                nullptr),
            &std::free);
        return version && version->major_version >= 2;
    }();
    if (!fixes)
        return;
    if (boxes.empty()) {
        // No region takes the shape off altogether. A region of the present size would go on
        // clipping the window after it grew.
        xcb_xfixes_set_window_shape_region(
            connection, window, XCB_SHAPE_SK_BOUNDING, 0, 0, XCB_XFIXES_REGION_NONE);
        return;
    }
    const ReplyPointer<xcb_get_geometry_reply_t> own(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!own)
        return;
    const xcb_rectangle_t whole { 0, 0, own->width, own->height };
    std::vector<xcb_rectangle_t> holes;
    // The protocol's rectangles hold 16-bit numbers, and converting a double outside that range is
    // undefined. Two window places can lie further apart than a signed 16-bit number reaches,
    // hence the clamping.
    for (const DesktopRect& box : boxes)
        holes.push_back(xcb_rectangle_t { static_cast<std::int16_t>(std::clamp(box.x, -32768.0, 32767.0)),
            static_cast<std::int16_t>(std::clamp(box.y, -32768.0, 32767.0)),
            static_cast<std::uint16_t>(std::clamp(box.width, 0.0, 65535.0)),
            static_cast<std::uint16_t>(std::clamp(box.height, 0.0, 65535.0)) });
    const xcb_xfixes_region_t shape = xcb_generate_id(connection);
    const xcb_xfixes_region_t cut = xcb_generate_id(connection);
    xcb_xfixes_create_region(connection, shape, 1, &whole);
    xcb_xfixes_create_region(connection, cut, static_cast<std::uint32_t>(holes.size()), holes.data());
    // Boxes may overlap or reach past the window: from a window of 800 by 600, a box of 200 by 200
    // at 700, 500 takes just the corner of 100 by 100.
    xcb_xfixes_subtract_region(connection, shape, cut, shape);
    // Replaces the earlier shape, so holes of a former call that are not among the boxes close
    // again. Nothing is flushed here: the requests leave with the connection's next flush or
    // awaited reply.
    xcb_xfixes_set_window_shape_region(connection, window, XCB_SHAPE_SK_BOUNDING, 0, 0, shape);
    // The window's shape does not depend on the regions once it is set. Kept, they would pile up
    // on the server, two for each call.
    xcb_xfixes_destroy_region(connection, cut);
    xcb_xfixes_destroy_region(connection, shape);
}

} // namespace kelvara::platform
