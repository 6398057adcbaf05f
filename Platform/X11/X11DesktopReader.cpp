#include "Platform/X11/X11DesktopReader.hpp"

#include "Platform/DesktopFacts.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace kelvara::platform::x11 {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;

enum class Atom : std::size_t {
    clientListStacking,
    currentDesktop,
    wmDesktop,
    wmState,
    stateHidden,
    stateFullScreen,
    stateAbove,
    stateBelow,
    windowType,
    typeDesktop,
    typeDock,
    typeNormal,
    typeDialog,
    typeUtility,
    typeToolbar,
    typeMenu,
    typeNotification,
    typeOnScreenDisplay,
    frameExtents,
    gtkFrameExtents,
    opacity,
    pid,
    strutPartial,
    strut,
    count
};

constexpr std::array<const char*, static_cast<std::size_t>(Atom::count)> atomNames = {
    "_NET_CLIENT_LIST_STACKING",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_KDE_NET_WM_WINDOW_TYPE_ON_SCREEN_DISPLAY",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_PID",
    "_NET_WM_STRUT_PARTIAL",
    "_NET_WM_STRUT",
};

enum class Wait { reply, failed, timedOut };

// Replies trickle in as the server works through a batch; reading each trickle costs a system call.
constexpr std::chrono::microseconds gather { 150 };

struct Failure {
    std::string message;
};

// Replies are owned by xcb's malloc; this frees them.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply) / 4;
    return std::vector<std::uint32_t>(values, values + std::max(length, 0));
}

// The per-window answers of one read.
struct WindowRequests {
    xcb_window_t id = 0;
    xcb_get_window_attributes_cookie_t attributes {};
    xcb_get_geometry_cookie_t geometry {};
    xcb_translate_coordinates_cookie_t origin {};
    std::array<xcb_get_property_cookie_t, 7> properties {};
};

enum Property : std::size_t { desktop, state, type, frame, gtkFrame, opacity, pid };

struct ReadWindow {
    DesktopWindow window;
    bool isDock = false;
};

} // namespace

struct X11DesktopReader::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    std::array<xcb_atom_t, static_cast<std::size_t>(Atom::count)> atoms {};
    bool monitorsAvailable = false;
    std::map<xcb_atom_t, std::string> atomNameCache;
    double deadline = 0;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(Atom which) const { return atoms[static_cast<std::size_t>(which)]; }

    Wait wait(unsigned int sequence, void** reply)
    {
        *reply = nullptr;
        for (;;) {
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(c, sequence, reply, &error)) {
                if (error) {
                    std::free(error);
                    return Wait::failed;
                }
                if (!*reply)
                    throw Failure { "the connection to the X server was lost" };
                return Wait::reply;
            }
            if (xcb_connection_has_error(c))
                throw Failure { "the connection to the X server was lost" };
            const double remaining = deadline - monotonicSeconds();
            if (remaining <= 0)
                return Wait::timedOut;
            pollfd descriptor { xcb_get_file_descriptor(c), POLLIN, 0 };
            if (::poll(&descriptor, 1, std::max(1, static_cast<int>(remaining * 1000))) > 0)
                std::this_thread::sleep_for(gather); // let the server write more before reading
        }
    }

    // The reply, or null when the request failed (a window that has just gone, say). A server that does
    // not answer in time ends the read.
    template <class T> Reply<T> get(unsigned int sequence)
    {
        void* raw = nullptr;
        const Wait result = wait(sequence, &raw);
        if (result == Wait::timedOut)
            throw Failure { "the X server did not answer in time" };
        return Reply<T>(static_cast<T*>(raw));
    }

    Reply<xcb_get_property_reply_t> property(xcb_get_property_cookie_t cookie)
    {
        return get<xcb_get_property_reply_t>(cookie.sequence);
    }

    void setUp(const std::string& displayName)
    {
        int screenNumber = 0;
        c = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
        if (!c || xcb_connection_has_error(c))
            throw Failure { "cannot connect to the X server" };
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            throw Failure { "the X server has no such screen" };
        root = screens.data->root;

        // Asked first and answered before the atoms, so that looking the extension up never waits on the
        // server outside this read's deadline.
        xcb_prefetch_extension_data(c, &xcb_randr_id);
        std::array<xcb_intern_atom_cookie_t, static_cast<std::size_t>(Atom::count)> cookies {};
        for (std::size_t i = 0; i < cookies.size(); ++i)
            cookies[i]
                = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(atomNames[i])), atomNames[i]);
        xcb_flush(c);
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            auto reply = get<xcb_intern_atom_reply_t>(cookies[i].sequence);
            if (!reply)
                throw Failure { "the X server refused to name an atom" };
            atoms[i] = reply->atom;
        }
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
        if (!randr || !randr->present)
            return;
        const auto version = xcb_randr_query_version(c, 1, 5);
        xcb_flush(c);
        auto reply = get<xcb_randr_query_version_reply_t>(version.sequence);
        monitorsAvailable
            = reply && (reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 5));
    }

    xcb_get_property_cookie_t askProperty(
        xcb_window_t window, Atom name, xcb_atom_t type, std::uint32_t length)
    {
        return xcb_get_property(c, 0, window, atom(name), type, 0, length);
    }

    DesktopReading read(const DesktopReadRequest& request);
    std::vector<Monitor> readMonitors(xcb_randr_get_monitors_cookie_t cookie, const DesktopRect& rootRect);
    std::optional<ReadWindow> collect(WindowRequests& asked, std::optional<std::uint32_t> currentDesktop,
        const DesktopReadRequest& request);
};

std::vector<Monitor> X11DesktopReader::Connection::readMonitors(
    xcb_randr_get_monitors_cookie_t cookie, const DesktopRect& rootRect)
{
    std::vector<Monitor> monitors;
    std::vector<bool> primary;
    if (monitorsAvailable) {
        auto reply = get<xcb_randr_get_monitors_reply_t>(cookie.sequence);
        if (reply) {
            std::vector<std::tuple<std::size_t, xcb_atom_t, xcb_get_atom_name_cookie_t>> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* info = it.data;
                Monitor monitor;
                const int outputs = xcb_randr_monitor_info_outputs_length(info);
                monitor.id = outputs > 0 ? xcb_randr_monitor_info_outputs(info)[0] : info->name;
                monitor.bounds = clampRect(
                    { double(info->x), double(info->y), double(info->width), double(info->height) });
                if (auto known = atomNameCache.find(info->name); known != atomNameCache.end())
                    monitor.name = known->second;
                else if (info->name != XCB_ATOM_NONE)
                    names.emplace_back(monitors.size(), info->name, xcb_get_atom_name(c, info->name));
                monitors.push_back(monitor);
                primary.push_back(info->primary != 0);
            }
            if (!names.empty()) {
                xcb_flush(c);
                for (auto& [index, atomName, nameCookie] : names) {
                    auto name = get<xcb_get_atom_name_reply_t>(nameCookie.sequence);
                    if (!name)
                        continue;
                    monitors[index].name.assign(xcb_get_atom_name_name(name.get()),
                        static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
                    atomNameCache[atomName] = monitors[index].name;
                }
            }
        }
    }
    if (monitors.empty())
        return { Monitor { 0, "screen", rootRect } };
    // Primary first, the rest in the server's order.
    std::vector<Monitor> ordered;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (primary[i] == (pass == 0))
                ordered.push_back(monitors[i]);
    if (ordered.size() > maxMonitors)
        ordered.resize(maxMonitors);
    return ordered;
}

std::optional<ReadWindow> X11DesktopReader::Connection::collect(
    WindowRequests& asked, std::optional<std::uint32_t> currentDesktop, const DesktopReadRequest& request)
{
    // Every answer is taken, even for a window already left out, so none stays queued.
    auto attributes = get<xcb_get_window_attributes_reply_t>(asked.attributes.sequence);
    auto geometry = get<xcb_get_geometry_reply_t>(asked.geometry.sequence);
    auto origin = get<xcb_translate_coordinates_reply_t>(asked.origin.sequence);
    std::array<Reply<xcb_get_property_reply_t>, 7> properties;
    for (std::size_t i = 0; i < properties.size(); ++i)
        properties[i] = property(asked.properties[i]);

    if (!attributes || !geometry || !origin)
        return std::nullopt; // the window went away during the read
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt; // minimised, or on a workspace not shown
    // KWin and mutter keep the windows of other workspaces mapped while compositing: their workspace
    // tells where they are.
    const auto desktopValues = cardinals(properties[desktop].get());
    if (currentDesktop && !desktopValues.empty() && desktopValues[0] != allDesktops
        && desktopValues[0] != *currentDesktop)
        return std::nullopt;

    std::set<xcb_atom_t> states;
    if (auto* reply = properties[state].get(); reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.insert(values, values + xcb_get_property_value_length(reply) / 4);
    }
    if (states.count(atom(Atom::stateHidden)))
        return std::nullopt;

    ReadWindow out;
    DesktopWindow& window = out.window;
    window.id = asked.id;
    window.fullScreen = states.count(atom(Atom::stateFullScreen)) > 0;

    int layer = WindowLayer::normal;
    bool typed = false;
    if (auto* reply = properties[type].get(); reply && reply->format == 32) {
        const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        // The first type this program knows decides, as the window manager would have it.
        for (int i = 0; i < count && !typed; ++i) {
            const xcb_atom_t t = types[i];
            typed = true;
            if (t == atom(Atom::typeDesktop))
                return std::nullopt;
            if (t == atom(Atom::typeDock)) {
                layer = WindowLayer::dock;
                out.isDock = true;
            } else if (t == atom(Atom::typeNotification) || t == atom(Atom::typeOnScreenDisplay)) {
                layer = WindowLayer::notification;
            } else if (t == atom(Atom::typeUtility) || t == atom(Atom::typeToolbar)
                || t == atom(Atom::typeMenu)) {
                layer = WindowLayer::floating;
            } else if (t == atom(Atom::typeNormal) || t == atom(Atom::typeDialog)) {
                layer = WindowLayer::normal;
            } else {
                typed = false;
            }
        }
    }
    if (!out.isDock && layer != WindowLayer::notification) {
        if (window.fullScreen)
            layer = WindowLayer::normal;
        else if (states.count(atom(Atom::stateAbove)))
            layer = WindowLayer::floating;
        else if (states.count(atom(Atom::stateBelow)))
            layer = WindowLayer::below;
    }
    window.layer = layer;

    DesktopRect frame { double(origin->dst_x), double(origin->dst_y), double(geometry->width),
        double(geometry->height) };
    if (auto extents = cardinals(properties[Property::frame].get()); extents.size() >= 4) {
        frame.x -= extents[0];
        frame.y -= extents[2];
        frame.width += double(extents[0]) + extents[1];
        frame.height += double(extents[2]) + extents[3];
    }
    if (auto shadows = cardinals(properties[gtkFrame].get()); shadows.size() >= 4) {
        frame.x += shadows[0];
        frame.y += shadows[2];
        frame.width -= double(shadows[0]) + shadows[1];
        frame.height -= double(shadows[2]) + shadows[3];
    }
    window.frame = clampRect(frame);

    if (auto values = cardinals(properties[Property::opacity].get()); !values.empty())
        window.alpha = double(values[0]) / double(0xFFFFFFFFu);
    const bool own = std::find(request.ownWindowIds.begin(), request.ownWindowIds.end(), asked.id)
        != request.ownWindowIds.end();
    if (own) {
        window.ownerPid = request.ownPid;
    } else if (auto values = cardinals(properties[Property::pid].get()); !values.empty()) {
        window.ownerPid = static_cast<std::int32_t>(std::min<std::uint32_t>(values[0], 0x7FFFFFFF));
    }
    return out;
}

DesktopReading X11DesktopReader::Connection::read(const DesktopReadRequest& request)
{
    DesktopReading reading;
    reading.timestamp = monotonicSeconds();

    // First round: the stacking list, the workspace and the monitors.
    auto stackingCookie = askProperty(root, Atom::clientListStacking, XCB_ATOM_WINDOW, 65536);
    auto desktopCookie = askProperty(root, Atom::currentDesktop, XCB_ATOM_CARDINAL, 1);
    auto rootCookie = xcb_get_geometry(c, root);
    xcb_randr_get_monitors_cookie_t monitorsCookie {};
    if (monitorsAvailable)
        monitorsCookie = xcb_randr_get_monitors(c, root, 1);
    xcb_flush(c);
    auto stacking = property(stackingCookie);
    auto desktopReply = property(desktopCookie);
    auto rootGeometry = get<xcb_get_geometry_reply_t>(rootCookie.sequence);
    if (!rootGeometry)
        throw Failure { "the root window cannot be read" };
    const DesktopRect rootRect { 0, 0, double(rootGeometry->width), double(rootGeometry->height) };
    reading.monitors = readMonitors(monitorsCookie, rootRect);

    std::optional<std::uint32_t> currentDesktop;
    if (auto values = cardinals(desktopReply.get()); !values.empty())
        currentDesktop = values[0];

    // Second round: every window's geometry and properties, all asked before any answer is awaited.
    std::vector<xcb_window_t> clients;
    if (stacking && stacking->format == 32 && stacking->type == XCB_ATOM_WINDOW) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(stacking.get()));
        clients.assign(ids, ids + xcb_get_property_value_length(stacking.get()) / 4);
    }
    std::reverse(clients.begin(), clients.end()); // front to back
    std::vector<WindowRequests> asked(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const xcb_window_t w = clients[i];
        WindowRequests& r = asked[i];
        r.id = w;
        r.attributes = xcb_get_window_attributes(c, w);
        r.geometry = xcb_get_geometry(c, w);
        r.origin = xcb_translate_coordinates(c, w, root, 0, 0);
        r.properties[desktop] = askProperty(w, Atom::wmDesktop, XCB_ATOM_CARDINAL, 1);
        r.properties[state] = askProperty(w, Atom::wmState, XCB_ATOM_ATOM, 32);
        r.properties[type] = askProperty(w, Atom::windowType, XCB_ATOM_ATOM, 16);
        r.properties[frame] = askProperty(w, Atom::frameExtents, XCB_ATOM_CARDINAL, 4);
        r.properties[gtkFrame] = askProperty(w, Atom::gtkFrameExtents, XCB_ATOM_CARDINAL, 4);
        r.properties[opacity] = askProperty(w, Atom::opacity, XCB_ATOM_CARDINAL, 1);
        r.properties[pid] = askProperty(w, Atom::pid, XCB_ATOM_CARDINAL, 1);
    }
    xcb_flush(c);

    // Third round, only when there are docks: what they keep free.
    std::vector<DesktopFacts::DockWindow> docks;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> struts;
    reading.windows.reserve(asked.size());
    for (auto& r : asked) {
        auto read = collect(r, currentDesktop, request);
        if (!read)
            continue;
        if (read->isDock) {
            docks.push_back({ read->window.frame, {} });
            struts.emplace_back(askProperty(r.id, Atom::strutPartial, XCB_ATOM_CARDINAL, 12),
                askProperty(r.id, Atom::strut, XCB_ATOM_CARDINAL, 4));
        }
        reading.windows.push_back(read->window);
    }
    if (!struts.empty()) {
        xcb_flush(c);
        for (std::size_t i = 0; i < struts.size(); ++i) {
            auto partial = cardinals(property(struts[i].first).get());
            auto plain = cardinals(property(struts[i].second).get());
            docks[i].strut = partial.size() >= 12 ? std::move(partial) : std::move(plain);
        }
    }
    reading.dock = DesktopFacts::docks(docks, reading.monitors, rootRect);

    reading.workspacesAsked = request.askWorkspaces;
    if (request.askWorkspaces && currentDesktop)
        reading.fullScreenByMonitor
            = DesktopFacts::fullScreenMonitors(reading.windows, reading.monitors, request.ownPid);
    reading.duration = monotonicSeconds() - reading.timestamp;
    return reading;
}

X11DesktopReader::X11DesktopReader(std::string displayName)
    : displayName_(std::move(displayName))
{
}

X11DesktopReader::~X11DesktopReader() = default;

DesktopAnswer X11DesktopReader::read(const DesktopReadRequest& request, double timeoutSeconds)
{
    DesktopAnswer answer;
    try {
        if (!connection_) {
            auto fresh = std::make_unique<Connection>();
            fresh->deadline = monotonicSeconds() + timeoutSeconds;
            fresh->setUp(displayName_);
            connection_ = std::move(fresh);
        }
        connection_->deadline = monotonicSeconds() + timeoutSeconds;
        answer.reading = connection_->read(request);
    } catch (const Failure& failure) {
        // Replies still owed would arrive out of step with the next read: start afresh.
        connection_.reset();
        answer.error = failure.message;
    } catch (const std::exception& error) {
        connection_.reset();
        answer.error = error.what();
    }
    return answer;
}

} // namespace kelvara::platform::x11
