#include "Platform/X11/X11WindowStack.hpp"

#include "Platform/X11/X11StackWatch.hpp"
#include "Platform/X11/X11TopLevels.hpp"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace kelvara::platform {

namespace {

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The windows the window manager manages now (_NET_CLIENT_LIST on the root): only these may be named in
// a restack request. Openbox 3.6 dies (signal 11) on a _NET_RESTACK_WINDOW whose sibling it does not
// manage, such as a window whose map request it has not handled yet.
std::vector<xcb_window_t> managedWindows(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<xcb_window_t> result;
    const xcb_atom_t list = internAtom(connection, "_NET_CLIENT_LIST");
    if (list == XCB_ATOM_NONE)
        return result;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, list, XCB_ATOM_WINDOW, 0, 65536), nullptr);
    if (reply == nullptr)
        return result;
    if (reply->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        result.assign(windows, windows + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return result;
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
void requestRestack(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t restack, xcb_window_t window,
    xcb_window_t sibling)
{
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

// Whether the window manager names the atom among the hints it supports (_NET_SUPPORTED on the root).
bool supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t hint)
{
    const xcb_atom_t list = internAtom(connection, "_NET_SUPPORTED");
    if (list == XCB_ATOM_NONE || hint == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, list, XCB_ATOM_ATOM, 0, 65536), nullptr);
    if (reply == nullptr)
        return false;
    bool found = false;
    if (reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const auto* end = atoms + xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, end, hint) != end;
    }
    std::free(reply);
    return found;
}

// Puts framed managed windows in order, bottom to top. Through _NET_RESTACK_WINDOW where the window
// manager supports it; else (xfwm4) by configure requests (sent as ICCCM asks of a reparented window): each
// window just above the one under it, then, from the top, each just under the one above it, as a request to
// raise the window it raised last may be ignored.
void restackFramed(xcb_connection_t* connection, xcb_window_t root, const std::vector<xcb_window_t>& framed)
{
    const xcb_atom_t restack = internAtom(connection, "_NET_RESTACK_WINDOW");
    if (supported(connection, root, restack)) {
        for (std::size_t i = 1; i < framed.size(); ++i)
            requestRestack(connection, root, restack, framed[i], framed[i - 1]);
        return;
    }
    // Sent to the root as the window's own request: a plain ConfigureWindow may name only a sibling under
    // the same parent, and the window manager has put each window in a frame of its own.
    const auto configure = [connection, root](xcb_window_t window, xcb_window_t sibling, std::uint8_t mode) {
        xcb_configure_request_event_t request;
        std::memset(&request, 0, sizeof request);
        request.response_type = XCB_CONFIGURE_REQUEST;
        request.stack_mode = mode;
        request.parent = root;
        request.window = window;
        request.sibling = sibling;
        request.value_mask = XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
        xcb_send_event(connection, 0, root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&request));
    };
    for (std::size_t i = 1; i < framed.size(); ++i)
        configure(framed[i], framed[i - 1], XCB_STACK_MODE_ABOVE);
    for (std::size_t i = framed.size() - 1; i-- > 0;)
        configure(framed[i], framed[i + 1], XCB_STACK_MODE_BELOW);
}

// Keeps the order without a desktop to apply it to.
class DetachedWindowStack final : public WindowStack {
protected:
    void apply(const std::vector<StackEntry>&) override { }
};

// Restacks once a window the last restack left out is framed: when the window manager maps or
// reparents one of the process's windows, or changes its list of managed windows.
class FramedWatch final : public QAbstractNativeEventFilter {
public:
    explicit FramedWatch(X11WindowStack& stack)
        : stack_(stack)
    {
    }

    void listen()
    {
        if (application_ == qGuiApp)
            return;
        application_ = qGuiApp;
        qGuiApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !stack_.waitsForFrames())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
            stack_.restack();
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            xcb_connection_t* connection = qtConnection();
            if (connection != nullptr && change->atom == internAtom(connection, "_NET_CLIENT_LIST"))
                stack_.restack();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    X11WindowStack& stack_;
    QPointer<QCoreApplication> application_;
};

} // namespace

namespace {

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void X11WindowStack::apply(const std::vector<StackEntry>& bottomUp)
{
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr)
        return;
    std::vector<xcb_window_t> managed;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> framed;
    unframed_ = false;
    bool overrideRedirect = false;
    for (const StackEntry& entry : bottomUp) {
        const auto window = static_cast<xcb_window_t>(entry.window);
        if (entry.kind == StackKind::overrideRedirect) {
            overrideRedirect = true;
            continue;
        }
        if (root == XCB_WINDOW_NONE) {
            root = rootOf(connection, window);
            managed = managedWindows(connection, root);
        }
        // A window not managed yet (its map request still on its way) is left out; it is put in its
        // place once it is framed.
        if (std::find(managed.begin(), managed.end(), window) == managed.end()) {
            unframed_ = true;
            continue;
        }
        framed.push_back(window);
    }
    if (framed.size() > 1)
        restackFramed(connection, root, framed);
    if (overrideRedirect) {
        root_ = rootOf(connection, static_cast<xcb_window_t>(bottomUp.front().window));
        placeOverrideRedirect(readTopLevels(connection, root_, bottomUp));
        cutAwayOverlaps(readTopLevels(connection, root_, bottomUp));
        // Kept there from now on, whatever the window manager raises.
        watchRootStacking([this] { keepOnTop(); });
    }
    xcb_flush(connection);
    if (unframed_) {
        static auto* watch = new FramedWatch(*this); // lives as long as the process, as the stack does
        watch->listen();
    }
}

void X11WindowStack::placeOverrideRedirect(const std::vector<TopLevel>& rootChildren)
{
    xcb_connection_t* connection = qtConnection();
    for (const Placement& placement : overrideRedirectPlacements(order(), rootChildren)) {
        const std::uint32_t mode = placement.below ? XCB_STACK_MODE_BELOW : XCB_STACK_MODE_ABOVE;
        if (placement.sibling == 0) {
            xcb_configure_window(
                connection, static_cast<xcb_window_t>(placement.window), XCB_CONFIG_WINDOW_STACK_MODE, &mode);
            continue;
        }
        const std::uint32_t values[] = { static_cast<std::uint32_t>(placement.sibling), mode };
        xcb_configure_window(connection, static_cast<xcb_window_t>(placement.window),
            XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
}

void X11WindowStack::cutAwayOverlaps(const std::vector<TopLevel>& rootChildren)
{
    xcb_connection_t* connection = qtConnection();
    const std::vector<Overlap> overlaps = higherFramesUnder(order(), rootChildren);
    // Windows that left the stack are forgotten; a hidden one keeps its shape until it shows again.
    std::erase_if(cut_, [this](const auto& cut) {
        return std::none_of(order().begin(), order().end(),
            [&cut](const StackEntry& entry) { return entry.window == cut.first; });
    });
    for (const Overlap& overlap : overlaps) {
        const auto window = static_cast<xcb_window_t>(overlap.window);
        std::vector<DesktopRect> boxes = boxesOver(connection, window, overlap.framesUnder);
        const auto known = cut_.find(overlap.window);
        // A window never cut away keeps its whole shape untouched.
        if ((known == cut_.end() && boxes.empty()) || (known != cut_.end() && known->second == boxes))
            continue;
        cutAway(connection, window, boxes);
        cut_[overlap.window] = std::move(boxes);
    }
}

void X11WindowStack::keepOnTop()
{
    xcb_connection_t* connection = qtConnection();
    const bool anyOverrideRedirect = std::any_of(order().begin(), order().end(),
        [](const StackEntry& entry) { return entry.kind == StackKind::overrideRedirect; });
    if (connection == nullptr || retryArmed_ || root_ == XCB_WINDOW_NONE || !anyOverrideRedirect)
        return;
    const std::vector<TopLevel> rootChildren = readTopLevels(connection, root_, order());
    cutAwayOverlaps(rootChildren);
    if (!overrideRedirectCovered(order(), rootChildren)) {
        xcb_flush(connection);
        return;
    }
    const double now = secondsNow();
    if (budget_.spend(now)) {
        placeOverrideRedirect(rootChildren);
        xcb_flush(connection);
        return;
    }
    // Over budget: once more when it allows, with the stack as it is then.
    retryArmed_ = true;
    const int wait = static_cast<int>(std::ceil((budget_.nextAllowed(now) - now) * 1000));
    QTimer::singleShot(std::max(wait, 1), qGuiApp, [this] {
        retryArmed_ = false;
        keepOnTop();
    });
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
