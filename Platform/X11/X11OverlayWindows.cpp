#include "Platform/X11/X11OverlayWindows.hpp"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvara::platform {

namespace {

struct Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int screen = 0;
};

Connection qtConnection()
{
    Connection result;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return result;
    result.connection = x11->connection();
    // Qt's display is opened on the default screen of DISPLAY.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr) {
        const std::string text(display);
        const auto dot = text.rfind('.');
        if (dot != std::string::npos && dot > text.rfind(':'))
            result.screen = std::atoi(text.c_str() + dot + 1);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(result.connection));
    for (int i = 0; it.rem > 0 && i < result.screen; ++i)
        xcb_screen_next(&it);
    if (it.rem > 0)
        result.root = it.data->root;
    return result;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(
        connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

std::vector<xcb_atom_t> overlayStates(xcb_connection_t* connection, OverlayLayer layer)
{
    // KWin's Alt+Tab switcher lists skip-taskbar windows unless they also carry its own skip-switcher
    // state; the other managers ignore the atom.
    return { atom(connection, "_NET_WM_STATE_STICKY"), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(connection, "_NET_WM_STATE_SKIP_PAGER"), atom(connection, "_KDE_NET_WM_STATE_SKIP_SWITCHER"),
        atom(connection, layer == OverlayLayer::above ? "_NET_WM_STATE_ABOVE" : "_NET_WM_STATE_BELOW") };
}

constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;
constexpr std::uint32_t stateAdd = 1;

// The first 32-bit value of a property of that type (CARDINAL, WINDOW).
std::optional<std::uint32_t> cardinal(
    xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type = XCB_ATOM_CARDINAL)
{
    const xcb_atom_t property = atom(connection, name);
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    std::optional<std::uint32_t> value;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// A client message about the window to the window manager, through the root window.
void sendToManager(
    const Connection& x, std::uintptr_t window, const char* type, std::array<std::uint32_t, 4> data)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atom(x.connection, type);
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(x.connection, 0, x.root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(x.connection);
}

} // namespace

void prepareOverlayWindow(std::uintptr_t window, OverlayLayer layer)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const std::vector<xcb_atom_t> states = overlayStates(x.connection, layer);
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, id, atom(x.connection, "_NET_WM_STATE"),
        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()), states.data());
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, id, atom(x.connection, "_NET_WM_DESKTOP"),
        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // No frame, and every window-manager function but maximizing: mutter maximizes a new window about
    // the size of its monitor when it may (seen now and then as the snow window was first mapped), and a
    // maximized window loses its place above the normal ones there.
    constexpr std::uint32_t functionsAndDecorations = 1 | 2;
    constexpr std::uint32_t allFunctionsBut = 1;
    constexpr std::uint32_t maximize = 16;
    const std::array<std::uint32_t, 5> motif { functionsAndDecorations, allFunctionsBut | maximize, 0, 0, 0 };
    const xcb_atom_t motifHints = atom(x.connection, "_MOTIF_WM_HINTS");
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, id, motifHints, motifHints, 32,
        static_cast<std::uint32_t>(motif.size()), motif.data());
    xcb_flush(x.connection);
}

void markUtilityWindow(std::uintptr_t window)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr)
        return;
    const xcb_atom_t utility = atom(x.connection, "_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
        atom(x.connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &utility);
    xcb_flush(x.connection);
}

void leaveWindowGroup(std::uintptr_t window)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x.connection,
        xcb_get_property(x.connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply == nullptr)
        return;
    // The nine 32-bit fields of WM_HINTS; the group flag says whether the last one names a group.
    std::array<std::uint32_t, 9> hints {};
    if (reply->format == 32) {
        const auto count = std::min<std::size_t>(hints.size(), xcb_get_property_value_length(reply) / 4);
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::copy(values, values + count, hints.begin());
    }
    std::free(reply);
    constexpr std::uint32_t groupHint = 1u << 6;
    if ((hints[0] & groupHint) == 0)
        return;
    hints[0] &= ~groupHint;
    hints[8] = 0;
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(x.connection);
}

void requestKeptAbove(std::uintptr_t window, bool above)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0)
        return;
    // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE of ABOVE, from a normal application.
    sendToManager(x, window, "_NET_WM_STATE",
        { above ? stateAdd : 0, atom(x.connection, "_NET_WM_STATE_ABOVE"), 0, 1 });
}

std::optional<std::uintptr_t> activeWindow()
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0)
        return std::nullopt;
    const std::optional<std::uint32_t> window
        = cardinal(x.connection, x.root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (!window || *window == 0)
        return std::nullopt;
    return *window;
}

namespace {

// Whether the window is mapped and viewable, and takes the keyboard: its WM_HINTS do not say input False.
// The snow and aurora windows say so, and a window manager asked to activate one of them (openbox
// 3.6 does it when asked by a pager) may take the focus from the user's window or worse.
bool wantsInput(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return false;
    xcb_get_property_reply_t* hints = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 2), nullptr);
    bool input = true;
    if (hints != nullptr && hints->format == 32 && xcb_get_property_value_length(hints) >= 8) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(hints));
        constexpr std::uint32_t inputHint = 1;
        if ((values[0] & inputHint) != 0)
            input = values[1] != 0;
    }
    std::free(hints);
    return input;
}

} // namespace

void requestActiveWindow(std::uintptr_t window)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0 || window == 0
        || !wantsInput(x.connection, static_cast<xcb_window_t>(window)))
        return;
    // As from a pager: the user asked for it, so the manager does not refuse it.
    sendToManager(x, window, "_NET_ACTIVE_WINDOW", { 2, XCB_CURRENT_TIME, 0, 0 });
}

void joinCurrentWorkspace(std::uintptr_t window, bool mapped)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0)
        return;
    const std::optional<std::uint32_t> current = cardinal(x.connection, x.root, "_NET_CURRENT_DESKTOP");
    if (!current)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t desktop = atom(x.connection, "_NET_WM_DESKTOP");
    if (!mapped) {
        xcb_change_property(
            x.connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &*current);
        xcb_flush(x.connection);
        return;
    }
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = desktop;
    event.data.data32[0] = *current;
    event.data.data32[1] = 1; // from a normal application
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_send_event(x.connection, 0, x.root, mask, reinterpret_cast<const char*>(&event));
    xcb_flush(x.connection);
}

namespace {

void sendOverlayStates(std::uintptr_t window, OverlayLayer layer)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0)
        return;
    for (const xcb_atom_t state : overlayStates(x.connection, layer))
        sendToManager(x, window, "_NET_WM_STATE", { stateAdd, state, 0, 1 }); // 1: from an application
    sendToManager(x, window, "_NET_WM_DESKTOP", { allDesktops, 1, 0, 0 });
}

bool fixesReady(xcb_connection_t* connection)
{
    static const bool ready = [connection] {
        auto cookie
            = xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
        xcb_xfixes_query_version_reply_t* reply = xcb_xfixes_query_version_reply(connection, cookie, nullptr);
        const bool ok = reply != nullptr && reply->major_version >= 2;
        std::free(reply);
        return ok;
    }();
    return ready;
}

void applyInputShape(xcb_connection_t* connection, xcb_window_t id, bool takesClicks)
{
    if (takesClicks) {
        // No region: the input shape goes back to the whole window.
        xcb_xfixes_set_window_shape_region(connection, id, XCB_SHAPE_SK_INPUT, 0, 0, XCB_XFIXES_REGION_NONE);
    } else {
        const xcb_xfixes_region_t region = xcb_generate_id(connection);
        xcb_xfixes_create_region(connection, region, 0, nullptr);
        xcb_xfixes_set_window_shape_region(connection, id, XCB_SHAPE_SK_INPUT, 0, 0, region);
        xcb_xfixes_destroy_region(connection, region);
    }
    xcb_flush(connection);
}

// The type of XFixes' selection notices on the connection; 0 without XFixes.
std::uint8_t selectionNotifyType(xcb_connection_t* connection)
{
    if (!fixesReady(connection))
        return 0;
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (fixes == nullptr || !fixes->present)
        return 0;
    return static_cast<std::uint8_t>(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
}

// Asks for a notice whenever the selection gains or loses its owner.
void listenToSelection(const Connection& x, xcb_atom_t selection)
{
    xcb_xfixes_select_selection_input(x.connection, x.root, selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(x.connection);
}

// The selection notice in the event, when it is one about the selection; null otherwise.
const xcb_xfixes_selection_notify_event_t* selectionNotice(
    const xcb_generic_event_t* event, std::uint8_t notifyType, xcb_atom_t selection)
{
    if (notifyType == 0 || (event->response_type & 0x7f) != notifyType)
        return nullptr;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    return notify->selection == selection ? notify : nullptr;
}

// A window manager copies a client's input shape onto its frame only when it hears of a change after
// it took the window: at manage time openbox reads the bounding shape alone, so a managed overlay window
// (the aurora) it manages late (busy, or restarted) keeps a frame that swallows every click. Each time the
// window manager reparents or maps an overlay window, its input shape is set once more (for the
// override-redirect snow window, which has no frame, that only repeats what the server holds). A window
// manager that takes a mapped window anew (restarted, or another one) may also put it in the normal layer,
// where the aurora window would cover every window: after the window manager changes (WM_S<n> changes hands),
// each overlay window the new one frames is asked its states again.
class OverlayKeeper final : public QAbstractNativeEventFilter {
public:
    static OverlayKeeper& onThisApplication()
    {
        static auto* keeper = new OverlayKeeper; // lives as long as the process
        if (keeper->application_ != qGuiApp) {
            keeper->application_ = qGuiApp;
            keeper->shapes_.clear();
            keeper->layers_.clear();
            keeper->unasked_.clear();
            qGuiApp->installNativeEventFilter(keeper);
            const Connection x = qtConnection();
            if (x.connection != nullptr && x.root != 0) {
                keeper->notifyType_ = selectionNotifyType(x.connection);
                keeper->managerSelection_ = atom(x.connection, ("WM_S" + std::to_string(x.screen)).c_str());
                if (keeper->notifyType_ != 0)
                    listenToSelection(x, keeper->managerSelection_);
            }
        }
        return *keeper;
    }

    void rememberShape(xcb_window_t window, bool takesClicks) { shapes_[window] = takesClicks; }
    void rememberLayer(xcb_window_t window, OverlayLayer layer) { layers_[window] = layer; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (const auto* notice = selectionNotice(event, notifyType_, managerSelection_)) {
            if (notice->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER)
                for (const auto& [window, layer] : layers_)
                    unasked_.insert(window);
            return false;
        }
        xcb_window_t window = XCB_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            window = reparent->window;
            // Into a frame of the new window manager (given back to the root it is not managed).
            const auto layer = layers_.find(window);
            if (layer != layers_.end() && reparent->parent != qtConnection().root
                && unasked_.erase(window) != 0)
                sendOverlayStates(window, layer->second);
            break;
        }
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_DESTROY_NOTIFY:
            window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            shapes_.erase(window);
            layers_.erase(window);
            unasked_.erase(window);
            return false;
        default:
            return false;
        }
        const auto wish = shapes_.find(window);
        if (wish == shapes_.end())
            return false;
        const Connection x = qtConnection();
        if (x.connection != nullptr)
            applyInputShape(x.connection, window, wish->second);
        return false;
    }

private:
    QPointer<QCoreApplication> application_;
    std::map<xcb_window_t, bool> shapes_;
    std::map<xcb_window_t, OverlayLayer> layers_;
    std::set<xcb_window_t> unasked_; // not yet asked their states of the new window manager
    std::uint8_t notifyType_ = 0;
    xcb_atom_t managerSelection_ = XCB_ATOM_NONE;
};

} // namespace

void requestOverlayStates(std::uintptr_t window, OverlayLayer layer)
{
    if (qtConnection().connection == nullptr)
        return;
    OverlayKeeper::onThisApplication().rememberLayer(static_cast<xcb_window_t>(window), layer);
    sendOverlayStates(window, layer);
}

void setOverlayInputShape(std::uintptr_t window, bool takesClicks)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || !fixesReady(x.connection))
        return;
    const auto id = static_cast<xcb_window_t>(window);
    OverlayKeeper::onThisApplication().rememberShape(id, takesClicks);
    applyInputShape(x.connection, id, takesClicks);
}

namespace {

// The 32-bit values of a property (ATOM, WINDOW) of the window; empty when it has none.
std::vector<std::uint32_t> values(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<std::uint32_t> result;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        result.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return result;
}

// A window the user works in: of no type or a normal, dialog or utility one, and not kept below.
bool ordinaryWindow(const Connection& x, xcb_window_t window)
{
    const auto holds = [](const std::vector<std::uint32_t>& list, xcb_atom_t value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    const std::vector<std::uint32_t> states
        = values(x.connection, window, atom(x.connection, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    if (holds(states, atom(x.connection, "_NET_WM_STATE_BELOW")))
        return false;
    const std::vector<std::uint32_t> types
        = values(x.connection, window, atom(x.connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    return types.empty() || holds(types, atom(x.connection, "_NET_WM_WINDOW_TYPE_NORMAL"))
        || holds(types, atom(x.connection, "_NET_WM_WINDOW_TYPE_DIALOG"))
        || holds(types, atom(x.connection, "_NET_WM_WINDOW_TYPE_UTILITY"));
}

} // namespace

bool keepUnderOrdinaryWindows(std::uintptr_t window)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    const std::vector<std::uint32_t> stacking
        = values(x.connection, x.root, atom(x.connection, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    const auto place = std::find(stacking.begin(), stacking.end(), id);
    if (place == stacking.end() || std::none_of(stacking.begin(), place, [&x](std::uint32_t under) {
            return ordinaryWindow(x, under);
        }))
        return false;
    // Taken off and put back: a manager that put the window in the wrong layer places it anew.
    const xcb_atom_t below = atom(x.connection, "_NET_WM_STATE_BELOW");
    sendToManager(x, window, "_NET_WM_STATE", { 0, below, 0, 1 });
    sendToManager(x, window, "_NET_WM_STATE", { stateAdd, below, 0, 1 });
    // Lowered to the bottom of its layer (no sibling), as a pager asks.
    sendToManager(x, window, "_NET_RESTACK_WINDOW", { 2, XCB_WINDOW_NONE, XCB_STACK_MODE_BELOW, 0 });
    return true;
}

std::optional<bool> overlayOnOtherWorkspace(std::uintptr_t window)
{
    const Connection x = qtConnection();
    if (x.connection == nullptr || x.root == 0)
        return std::nullopt;
    const std::optional<std::uint32_t> desktop
        = cardinal(x.connection, static_cast<xcb_window_t>(window), "_NET_WM_DESKTOP");
    if (!desktop)
        return std::nullopt;
    if (*desktop == allDesktops)
        return false;
    const std::optional<std::uint32_t> current = cardinal(x.connection, x.root, "_NET_CURRENT_DESKTOP");
    if (!current)
        return std::nullopt;
    return *desktop != *current;
}

namespace {

xcb_atom_t compositorSelection(const Connection& x)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(x.screen);
    return atom(x.connection, name.c_str());
}

// Hears the compositing selection change hands through XFixes, on Qt's connection: a compositor that
// quits, crashes or starts is known at once, whatever the overlay windows are doing.
class CompositorWatch final : public QAbstractNativeEventFilter {
public:
    static void start(std::function<void()> changed)
    {
        static auto* watch = new CompositorWatch; // lives as long as the process
        watch->changed_ = std::move(changed);
        if (watch->application_ == qGuiApp)
            return;
        const Connection x = qtConnection();
        if (x.connection == nullptr || x.root == 0)
            return;
        watch->notifyType_ = selectionNotifyType(x.connection);
        if (watch->notifyType_ == 0)
            return;
        watch->application_ = qGuiApp;
        watch->selection_ = compositorSelection(x);
        qGuiApp->installNativeEventFilter(watch);
        listenToSelection(x, watch->selection_);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t" && changed_
            && selectionNotice(static_cast<const xcb_generic_event_t*>(message), notifyType_, selection_)
                != nullptr)
            changed_();
        return false;
    }

private:
    QPointer<QCoreApplication> application_;
    std::function<void()> changed_;
    std::uint8_t notifyType_ = 0;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
};

} // namespace

void watchCompositor(std::function<void()> changed)
{
    CompositorWatch::start(std::move(changed));
}

bool compositorRunning()
{
    const Connection x = qtConnection();
    if (x.connection == nullptr)
        return false;
    const xcb_atom_t selection = compositorSelection(x);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        x.connection, xcb_get_selection_owner(x.connection, selection), nullptr);
    const bool owned = reply != nullptr && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace kelvara::platform
