#include "Platform/X11/X11DesktopReader.hpp"

#include "Platform/DesktopFacts.hpp"
#include "Platform/X11/X11WindowCache.hpp"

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
#include <thread>
#include <tuple>
#include <unordered_set>
#include <utility>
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
    clientList,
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
    "_NET_CLIENT_LIST",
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

// Replies to a large round trickle in as the server works through it; reading each trickle costs a
// system call, so after a round's first wake the server is given a moment to write more. A small round
// (a still desktop's) is answered at once.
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

// How each window property is asked for: its name, its type and how many 32-bit values are read.
struct PropertyAsk {
    Atom name;
    xcb_atom_t type;
    std::uint32_t length;
};
constexpr std::array<PropertyAsk, propertyCount> propertyAsks = { {
    { Atom::wmDesktop, XCB_ATOM_CARDINAL, 1 },
    { Atom::wmState, XCB_ATOM_ATOM, 32 },
    { Atom::windowType, XCB_ATOM_ATOM, 16 },
    { Atom::frameExtents, XCB_ATOM_CARDINAL, 4 },
    { Atom::gtkFrameExtents, XCB_ATOM_CARDINAL, 4 },
    { Atom::opacity, XCB_ATOM_CARDINAL, 1 },
    { Atom::pid, XCB_ATOM_CARDINAL, 1 },
    { Atom::strutPartial, XCB_ATOM_CARDINAL, 12 },
    { Atom::strut, XCB_ATOM_CARDINAL, 4 },
} };

// What a window must have answered to be known at all.
constexpr std::uint32_t placeAndState = Stale::mapState | Stale::size | Stale::origin;
constexpr std::uint32_t struts
    = Stale::property(WindowProperty::strutPartial) | Stale::property(WindowProperty::strut);
// Rounds in one read: the first asks what is stale, each further one walks one window up towards the root
// (and asks a dock's struts once its type is known, a window's place once the windows above it are watched).
constexpr std::size_t maxRounds = X11WindowCache::maxAncestors + 2;

// One window's requests in a round: only what is stale.
struct WindowRequests {
    xcb_window_t id = 0;
    std::uint32_t asked = 0;
    xcb_get_window_attributes_cookie_t attributes {};
    xcb_get_geometry_cookie_t geometry {};
    xcb_translate_coordinates_cookie_t origin {};
    xcb_query_tree_cookie_t tree {};
    bool treeOfItself = false; // the tree asked is the window's own, not its highest known ancestor's
    std::array<xcb_get_property_cookie_t, propertyCount> properties {};
};

bool holds(const std::vector<std::uint32_t>& values, std::uint32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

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
    std::optional<X11WindowCache> windows; // from the atoms on
    std::vector<xcb_window_t> listed; // front to back, as the last read found them
    double deadline = 0;
    bool wokenThisRound = false;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(Atom which) const { return atoms[static_cast<std::size_t>(which)]; }

    // Sends the requests asked so far: a new round, whose first answers are read as soon as they come.
    void send()
    {
        xcb_flush(c);
        wokenThisRound = false;
    }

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
            if (::poll(&descriptor, 1, std::max(1, static_cast<int>(remaining * 1000))) > 0
                && std::exchange(wokenThisRound, true))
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

    // Takes one answer when it was asked for; a missing one (the window has gone) clears `answered`.
    template <class T, class Keep> void takeInto(bool asked, unsigned int sequence, bool& answered, Keep keep)
    {
        if (!asked)
            return;
        auto reply = get<T>(sequence);
        answered = answered && reply;
        if (reply)
            keep(*reply);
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
        send();
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            auto reply = get<xcb_intern_atom_reply_t>(cookies[i].sequence);
            if (!reply)
                throw Failure { "the X server refused to name an atom" };
            atoms[i] = reply->atom;
        }
        std::array<xcb_atom_t, propertyCount> watched {};
        for (std::size_t i = 0; i < propertyCount; ++i)
            watched[i] = atom(propertyAsks[i].name);
        windows.emplace(watched);
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
        if (!randr || !randr->present)
            return;
        const auto version = xcb_randr_query_version(c, 1, 5);
        send();
        auto reply = get<xcb_randr_query_version_reply_t>(version.sequence);
        monitorsAvailable
            = reply && (reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 5));
    }

    xcb_get_property_cookie_t askProperty(
        xcb_window_t window, Atom name, xcb_atom_t type, std::uint32_t length)
    {
        return xcb_get_property(c, 0, window, atom(name), type, 0, length);
    }

    // Marks what the events received so far say has changed; `fromSocket` also reads what waits there.
    void takeEvents(bool fromSocket)
    {
        while (
            xcb_generic_event_t* event = fromSocket ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c)) {
            windows->apply(*event);
            std::free(event);
        }
    }

    DesktopReading read(const DesktopReadRequest& request);
    std::vector<Monitor> readMonitors(xcb_randr_get_monitors_cookie_t cookie, const DesktopRect& rootRect);
    void refresh(const std::vector<xcb_window_t>& clients, std::unordered_set<xcb_window_t>& gone);
    std::vector<WindowRequests> askStale(
        const std::vector<xcb_window_t>& clients, const std::unordered_set<xcb_window_t>& gone);
    void takeRound(const std::vector<WindowRequests>& asked, std::unordered_set<xcb_window_t>& gone);
    WindowRequests ask(xcb_window_t id, const CachedWindow& facts, std::uint32_t what);
    bool take(const WindowRequests& asked, CachedWindow& facts);
    std::optional<ReadWindow> describe(xcb_window_t id, const CachedWindow& facts,
        std::optional<std::uint32_t> currentDesktop, const DesktopReadRequest& request) const;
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
                send();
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

void X11DesktopReader::Connection::refresh(
    const std::vector<xcb_window_t>& clients, std::unordered_set<xcb_window_t>& gone)
{
    for (std::size_t round = 0; round < maxRounds; ++round) {
        const auto asked = askStale(clients, gone);
        if (asked.empty())
            break;
        send();
        takeRound(asked, gone);
    }
    send(); // windows no longer watched
}

std::vector<WindowRequests> X11DesktopReader::Connection::askStale(
    const std::vector<xcb_window_t>& clients, const std::unordered_set<xcb_window_t>& gone)
{
    for (const auto& [window, events] : windows->takeWatchChanges())
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
    std::vector<WindowRequests> asked;
    for (const xcb_window_t id : clients) {
        CachedWindow* facts = windows->find(id);
        if (!facts || gone.count(id))
            continue;
        std::uint32_t what = facts->stale;
        const auto& types = facts->properties[WindowProperty::type];
        if ((what & Stale::property(WindowProperty::type)) || !holds(types, atom(Atom::typeDock)))
            what &= ~struts; // only a dock's struts count
        if ((what & Stale::ancestry) && facts->ancestors.empty())
            what &= ~(Stale::origin | Stale::mapState); // asked once the windows above it are watched
        if (what == 0)
            continue;
        facts->stale &= ~what;
        asked.push_back(ask(id, *facts, what));
    }
    return asked;
}

void X11DesktopReader::Connection::takeRound(
    const std::vector<WindowRequests>& asked, std::unordered_set<xcb_window_t>& gone)
{
    for (const WindowRequests& r : asked) {
        CachedWindow* facts = windows->find(r.id);
        if (!take(r, *facts)) {
            windows->forget(r.id);
            gone.insert(r.id); // asked again on the next read, not in this one
        }
    }
}

WindowRequests X11DesktopReader::Connection::ask(
    xcb_window_t id, const CachedWindow& facts, std::uint32_t what)
{
    WindowRequests r;
    r.id = id;
    r.asked = what;
    if (what & Stale::mapState)
        r.attributes = xcb_get_window_attributes(c, id);
    if (what & Stale::size)
        r.geometry = xcb_get_geometry(c, id);
    if (what & Stale::origin)
        r.origin = xcb_translate_coordinates(c, id, root, 0, 0);
    if (what & Stale::ancestry) {
        r.treeOfItself = facts.ancestors.empty();
        r.tree = xcb_query_tree(c, r.treeOfItself ? id : facts.ancestors.back());
    }
    for (std::size_t i = 0; i < propertyCount; ++i)
        if (what & Stale::property(i))
            r.properties[i]
                = askProperty(id, propertyAsks[i].name, propertyAsks[i].type, propertyAsks[i].length);
    return r;
}

// Takes the answers into the window's facts; false when the window has gone.
bool X11DesktopReader::Connection::take(const WindowRequests& r, CachedWindow& facts)
{
    // Every answer is taken, even after one has failed, so none stays queued.
    bool answered = true;
    bool aboveAnswered = true;
    takeInto<xcb_get_window_attributes_reply_t>(r.asked & Stale::mapState, r.attributes.sequence, answered,
        [&](const auto& reply) { facts.viewable = reply.map_state == XCB_MAP_STATE_VIEWABLE; });
    takeInto<xcb_get_geometry_reply_t>(
        r.asked & Stale::size, r.geometry.sequence, answered, [&](const auto& reply) {
            facts.width = reply.width;
            facts.height = reply.height;
        });
    takeInto<xcb_translate_coordinates_reply_t>(
        r.asked & Stale::origin, r.origin.sequence, answered, [&](const auto& reply) {
            facts.x = reply.dst_x;
            facts.y = reply.dst_y;
        });
    takeInto<xcb_query_tree_reply_t>(r.asked & Stale::ancestry, r.tree.sequence,
        r.treeOfItself ? answered : aboveAnswered, [&](const auto& reply) {
            if (reply.parent != root && reply.parent != XCB_WINDOW_NONE)
                windows->addAncestor(r.id, reply.parent);
        });
    for (std::size_t i = 0; i < propertyCount; ++i)
        if (r.asked & Stale::property(i))
            facts.properties[i] = cardinals(property(r.properties[i]).get());
    if (answered && !(facts.stale & placeAndState))
        facts.known = true; // every part of it answered since it was last forgotten
    // A window above it has gone, as a frame does when the window manager frames the window anew: what
    // the window answered stands, and the way up is found again.
    if (answered && !aboveAnswered)
        windows->loseAncestors(r.id);
    return answered;
}

std::optional<ReadWindow> X11DesktopReader::Connection::describe(xcb_window_t id, const CachedWindow& facts,
    std::optional<std::uint32_t> currentDesktop, const DesktopReadRequest& request) const
{
    if (!facts.known)
        return std::nullopt; // the window went away during the read
    if (!facts.viewable)
        return std::nullopt; // minimised, or on a workspace not shown
    // KWin and mutter keep the windows of other workspaces mapped while compositing: their workspace
    // tells where they are.
    const auto& desktopValues = facts.properties[WindowProperty::desktop];
    if (currentDesktop && !desktopValues.empty() && desktopValues[0] != allDesktops
        && desktopValues[0] != *currentDesktop)
        return std::nullopt;

    const auto& states = facts.properties[WindowProperty::state];
    if (holds(states, atom(Atom::stateHidden)))
        return std::nullopt;

    ReadWindow out;
    DesktopWindow& window = out.window;
    window.id = id;
    window.fullScreen = holds(states, atom(Atom::stateFullScreen));

    int layer = WindowLayer::normal;
    bool typed = false;
    // The first type this program knows decides, as the window manager would have it.
    for (const xcb_atom_t t : facts.properties[WindowProperty::type]) {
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
        if (typed)
            break;
    }
    if (!out.isDock && layer != WindowLayer::notification) {
        if (window.fullScreen)
            layer = WindowLayer::normal;
        else if (holds(states, atom(Atom::stateAbove)))
            layer = WindowLayer::floating;
        else if (holds(states, atom(Atom::stateBelow)))
            layer = WindowLayer::below;
    }
    window.layer = layer;

    DesktopRect frame { double(facts.x), double(facts.y), double(facts.width), double(facts.height) };
    if (const auto& extents = facts.properties[WindowProperty::frame]; extents.size() >= 4) {
        frame.x -= extents[0];
        frame.y -= extents[2];
        frame.width += double(extents[0]) + extents[1];
        frame.height += double(extents[2]) + extents[3];
    }
    if (const auto& shadows = facts.properties[WindowProperty::gtkFrame]; shadows.size() >= 4) {
        frame.x += shadows[0];
        frame.y += shadows[2];
        frame.width -= double(shadows[0]) + shadows[1];
        frame.height -= double(shadows[2]) + shadows[3];
    }
    window.frame = clampRect(frame);

    if (const auto& values = facts.properties[WindowProperty::opacity]; !values.empty())
        window.alpha = double(values[0]) / double(0xFFFFFFFFu);
    if (holds(request.ownWindowIds, id)) {
        window.ownerPid = request.ownPid;
    } else if (const auto& values = facts.properties[WindowProperty::pid]; !values.empty()) {
        window.ownerPid = static_cast<std::int32_t>(std::min<std::uint32_t>(values[0], 0x7FFFFFFF));
    }
    return out;
}

DesktopReading X11DesktopReader::Connection::read(const DesktopReadRequest& request)
{
    DesktopReading reading;
    reading.timestamp = monotonicSeconds();

    // What the events that have come say has changed goes out with the first round.
    takeEvents(true);
    std::unordered_set<xcb_window_t> gone;
    const auto early = askStale(listed, gone);

    // First round: the stacking list, the workspace and the monitors. Its answers also mark how far the
    // server's events on the listed windows are in: every change made before this read was asked for.
    auto stackingCookie = askProperty(root, Atom::clientListStacking, XCB_ATOM_WINDOW, 65536);
    // xfwm4 writes its stacking list at its first restack: until then (a desktop with only a panel, say)
    // its list in the order of mapping stands in for it.
    auto clientsCookie = askProperty(root, Atom::clientList, XCB_ATOM_WINDOW, 65536);
    auto desktopCookie = askProperty(root, Atom::currentDesktop, XCB_ATOM_CARDINAL, 1);
    auto rootCookie = xcb_get_geometry(c, root);
    xcb_randr_get_monitors_cookie_t monitorsCookie {};
    if (monitorsAvailable)
        monitorsCookie = xcb_randr_get_monitors(c, root, 1);
    send();
    auto stacking = property(stackingCookie);
    auto clients = property(clientsCookie);
    if (!stacking || stacking->type != XCB_ATOM_WINDOW)
        stacking = std::move(clients);
    auto desktopReply = property(desktopCookie);
    auto rootGeometry = get<xcb_get_geometry_reply_t>(rootCookie.sequence);
    if (!rootGeometry)
        throw Failure { "the root window cannot be read" };
    const DesktopRect rootRect { 0, 0, double(rootGeometry->width), double(rootGeometry->height) };
    reading.monitors = readMonitors(monitorsCookie, rootRect);

    std::optional<std::uint32_t> currentDesktop;
    if (auto values = cardinals(desktopReply.get()); !values.empty())
        currentDesktop = values[0];

    takeRound(early, gone);

    // The events up to the first round's answers: what else has changed since the last read. It is asked
    // in further rounds, with whatever the new windows in the list need.
    takeEvents(false);
    listed.clear();
    if (stacking && stacking->format == 32 && stacking->type == XCB_ATOM_WINDOW) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(stacking.get()));
        listed.assign(ids, ids + xcb_get_property_value_length(stacking.get()) / 4);
    }
    std::reverse(listed.begin(), listed.end()); // front to back
    windows->follow(listed);
    refresh(listed, gone);

    std::vector<DesktopFacts::DockWindow> docks;
    reading.windows.reserve(listed.size());
    for (const xcb_window_t id : listed) {
        const CachedWindow& facts = *windows->find(id);
        auto read = describe(id, facts, currentDesktop, request);
        if (!read)
            continue;
        if (read->isDock) {
            const auto& partial = facts.properties[WindowProperty::strutPartial];
            docks.push_back({ read->window.frame,
                partial.size() >= 12 ? partial : facts.properties[WindowProperty::strut] });
        }
        reading.windows.push_back(read->window);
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

void X11DesktopReader::takeEvents()
{
    if (!connection_)
        return;
    connection_->takeEvents(true);
    if (xcb_connection_has_error(connection_->c))
        connection_.reset();
}

} // namespace kelvara::platform::x11
