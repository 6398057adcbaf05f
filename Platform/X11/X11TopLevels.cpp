#include "Platform/X11/X11TopLevels.hpp"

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
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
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
        if (holder != XCB_WINDOW_NONE && found != result.end())
            found->holds = found->holds ? std::max(*found->holds, entry.tier) : entry.tier;
    }
    return result;
}

} // namespace kelvara::platform
