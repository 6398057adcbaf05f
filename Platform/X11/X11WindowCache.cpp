/*
 * Turns the server's events into stale bits on the listed windows, and sends no request itself.
 * The caller passes the list to follow(), selects the events takeWatchChanges() returns, reads
 * what is stale and hands later events to apply(). Stale bits are only ever set here, so the
 * caller clears them through find() once it has read the values. Each window's ancestors and
 * clientsWithin_ hold the same links in opposite directions and must change together, since an
 * event on a frame reaches its clients through the second.
 */
#include "Platform/X11/X11WindowCache.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

namespace kelvara::platform::x11 {

namespace {

// The window a structure event is about: configure, gravity, map, unmap, reparent and destroy events all
// carry it in the same place.
xcb_window_t structureWindow(const xcb_generic_event_t& event)
{
    static_assert(offsetof(xcb_configure_notify_event_t, window) == offsetof(xcb_map_notify_event_t, window)
        && offsetof(xcb_gravity_notify_event_t, window) == offsetof(xcb_map_notify_event_t, window)
        && offsetof(xcb_unmap_notify_event_t, window) == offsetof(xcb_map_notify_event_t, window)
        && offsetof(xcb_reparent_notify_event_t, window) == offsetof(xcb_map_notify_event_t, window)
        && offsetof(xcb_destroy_notify_event_t, window) == offsetof(xcb_map_notify_event_t, window));
    return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
}

} // namespace

X11WindowCache::X11WindowCache(const std::array<xcb_atom_t, propertyCount>& atoms)
    : atoms_(atoms)
{
}

CachedWindow* X11WindowCache::find(xcb_window_t id)
{
    // The pointer stays good while other windows are added, and ends when follow() drops this one.
    auto found = listed_.find(id);
    return found == listed_.end() ? nullptr : &found->second;
}

void X11WindowCache::follow(const std::vector<xcb_window_t>& listed)
{
    // Most reads find the list as it was: nothing to keep or drop, and nothing allocated.
    if (listed == followed_)
        return;
    followed_ = listed;
    const std::unordered_set<xcb_window_t> keep(listed.begin(), listed.end());
    for (auto it = listed_.begin(); it != listed_.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        // Has to come before the erase: a client left behind in clientsWithin_ would make
        // changed() look up a window that is no longer listed, and at() would throw.
        dropAncestors(it->first, it->second);
        watchChanged_.insert(it->first);
        it = listed_.erase(it);
    }
    // From a list of A and B to one of B and C, A is dropped, B keeps what was read of it, and C
    // starts with everything stale. An id listed twice is added once.
    for (const xcb_window_t id : listed)
        if (listed_.try_emplace(id).second)
            watchChanged_.insert(id);
}

void X11WindowCache::apply(const xcb_generic_event_t& event)
{
    // Events the window manager sends on its own (the 0x80 bit) count as well: at worst a value is read
    // again.
    const std::uint8_t type = event.response_type & 0x7f;
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (CachedWindow* facts = find(e.window))
            for (std::size_t i = 0; i < propertyCount; ++i)
                if (atoms_[i] == e.atom)
                    facts->stale |= Stale::property(i);
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        // A frame that moves carries its clients along, so their origin is stale, but their size
        // is not: a client that is resized gets a notice of its own.
        changed(structureWindow(event), Stale::size | Stale::origin, Stale::origin);
        break;
    case XCB_GRAVITY_NOTIFY:
        changed(structureWindow(event), Stale::origin, Stale::origin);
        break;
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
        // A window is viewable only while every window above it is mapped, so a frame's change
        // counts for its clients too.
        changed(structureWindow(event), Stale::mapState, Stale::mapState);
        break;
    case XCB_REPARENT_NOTIFY:
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = structureWindow(event);
        if (auto within = clientsWithin_.find(window); within != clientsWithin_.end()) {
            // Copied because loseAncestors() removes clients from this very list, and erases the
            // list with the last of them.
            const auto clients = within->second;
            for (const xcb_window_t client : clients)
                loseAncestors(client);
        }
        if (type == XCB_DESTROY_NOTIFY)
            forget(window); // a new window may come back under the same id
        else
            loseAncestors(window);
        break;
    }
    default:
        break; // errors of selections on windows already gone, and events not watched
    }
}

void X11WindowCache::changed(xcb_window_t window, std::uint32_t itself, std::uint32_t below)
{
    if (CachedWindow* facts = find(window))
        facts->stale |= itself;
    if (auto within = clientsWithin_.find(window); within != clientsWithin_.end())
        for (const xcb_window_t client : within->second)
            listed_.at(client).stale |= below;
}

void X11WindowCache::addAncestor(xcb_window_t client, xcb_window_t ancestor)
{
    CachedWindow* facts = find(client);
    // A tree that changes while it is climbed could offer the same window twice. Refusing repeats
    // and the client itself keeps the chain free of loops, and the bound keeps it short.
    if (!facts || ancestor == client || facts->ancestors.size() >= maxAncestors
        || std::find(facts->ancestors.begin(), facts->ancestors.end(), ancestor) != facts->ancestors.end())
        return;
    facts->ancestors.push_back(ancestor);
    auto& within = clientsWithin_[ancestor];
    if (within.empty())
        watchChanged_.insert(ancestor);
    within.push_back(client);
    // What was read before the ancestor was watched may have changed unheard, so it is read once
    // more.
    facts->stale |= Stale::place;
}

void X11WindowCache::loseAncestors(xcb_window_t client)
{
    CachedWindow* facts = find(client);
    if (!facts)
        return;
    dropAncestors(client, *facts);
    facts->stale |= Stale::place;
}

void X11WindowCache::forget(xcb_window_t client)
{
    CachedWindow* facts = find(client);
    if (!facts)
        return;
    // Needs the ancestor list, which the reset on the next line empties.
    dropAncestors(client, *facts);
    *facts = CachedWindow {};
    // The wanted events are the same as before, but the selection belonged to the old window and
    // has to be made again for a new one under this id.
    watchChanged_.insert(client);
}

void X11WindowCache::dropAncestors(xcb_window_t client, CachedWindow& facts)
{
    for (const xcb_window_t ancestor : facts.ancestors) {
        auto within = clientsWithin_.find(ancestor);
        if (within == clientsWithin_.end())
            continue;
        std::erase(within->second, client);
        // A frame shared by two clients stays watched until the second has left it.
        if (within->second.empty()) {
            clientsWithin_.erase(within);
            watchChanged_.insert(ancestor);
        }
    }
    facts.ancestors.clear();
}

std::uint32_t X11WindowCache::wantedEvents(xcb_window_t window) const
{
    // Comes first for a window that is both listed and an ancestor: the listed events include the
    // structure events an ancestor needs.
    if (listed_.count(window))
        return listedEvents;
    return clientsWithin_.count(window) ? ancestorEvents : 0;
}

std::vector<std::pair<xcb_window_t, std::uint32_t>> X11WindowCache::takeWatchChanges()
{
    std::vector<std::pair<xcb_window_t, std::uint32_t>> changes;
    changes.reserve(watchChanged_.size());
    // Worked out now and not when the change was noted: a window dropped and listed again in
    // between appears once, with the events it needs in the end.
    for (const xcb_window_t window : watchChanged_)
        changes.emplace_back(window, wantedEvents(window));
    watchChanged_.clear();
    return changes;
}

} // namespace kelvara::platform::x11
