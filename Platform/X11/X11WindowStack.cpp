#include "Platform/X11/X11WindowStack.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kelvara::platform {

namespace {

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t restackAtom(xcb_connection_t* connection)
{
    static constexpr std::string_view name = "_NET_RESTACK_WINDOW";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree
        = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (tree == nullptr)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = tree->root;
    std::free(tree);
    return root;
}

// Asks the window manager to put a managed window just above its sibling (source: a pager-like tool,
// which window managers obey more readily than applications).
void requestRestack(
    xcb_connection_t* connection, xcb_atom_t restack, xcb_window_t window, xcb_window_t sibling)
{
    const xcb_window_t root = rootOf(connection, window);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = restack;
    message.data.data32[0] = 2;
    message.data.data32[1] = sibling;
    message.data.data32[2] = XCB_STACK_MODE_ABOVE;
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
}

// Keeps the order without a desktop to apply it to.
class DetachedWindowStack final : public WindowStack {
protected:
    void apply(const std::vector<StackEntry>&) override { }
};

} // namespace

void X11WindowStack::apply(const std::vector<StackEntry>& bottomUp)
{
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr)
        return;
    const xcb_atom_t restack = restackAtom(connection);
    xcb_window_t managedBelow = XCB_WINDOW_NONE;
    for (const StackEntry& entry : bottomUp) {
        const auto window = static_cast<xcb_window_t>(entry.window);
        if (entry.kind == StackKind::overrideRedirect) {
            const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
            continue;
        }
        if (managedBelow != XCB_WINDOW_NONE && restack != XCB_ATOM_NONE)
            requestRestack(connection, restack, window, managedBelow);
        managedBelow = window;
    }
    xcb_flush(connection);
}

WindowStack& processWindowStack()
{
    static X11WindowStack x11;
    static DetachedWindowStack detached;
    if (qtConnection() != nullptr)
        return x11;
    return detached;
}

} // namespace kelvara::platform
