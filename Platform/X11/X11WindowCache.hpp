#pragma once
// What one connection to the X server knows of the listed windows between two reads, and which of it the
// server's events have made stale. Each listed window is watched (structure and property events) from
// before it is first read, and so is every window between it and the root: the window manager moves a
// window by moving the frame it put it in. Only what is stale is asked for again.
#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvara::platform::x11 {

// The window properties a read uses, in the order of `CachedWindow::properties`.
namespace WindowProperty {
enum Index : std::size_t { desktop, state, type, frame, gtkFrame, opacity, pid, strutPartial, strut };
} // namespace WindowProperty
inline constexpr std::size_t propertyCount = WindowProperty::strut + 1;

// What may have changed about a window since it was read: bits of `CachedWindow::stale`.
namespace Stale {
inline constexpr std::uint32_t mapState = 1u << 0;
inline constexpr std::uint32_t size = 1u << 1;
inline constexpr std::uint32_t origin = 1u << 2; // its place in the root window
inline constexpr std::uint32_t ancestry = 1u << 3; // the windows between it and the root
constexpr std::uint32_t property(std::size_t which)
{
    return 1u << (4 + which);
}
inline constexpr std::uint32_t everything = (1u << (4 + propertyCount)) - 1;
// Where the window sits: asked again whenever the windows above it change.
inline constexpr std::uint32_t place = ancestry | origin | mapState;
} // namespace Stale

struct CachedWindow {
    bool known = false; // it has answered: the map state, size and origin below are its own
    bool viewable = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<std::vector<std::uint32_t>, propertyCount> properties; // 32-bit values; empty when unset
    std::vector<xcb_window_t> ancestors; // from its parent up to a child of the root
    std::uint32_t stale = Stale::everything;
};

class X11WindowCache {
public:
    // The windows between a listed window and the root are followed this deep at most.
    static constexpr std::size_t maxAncestors = 8;
    static constexpr std::uint32_t listedEvents
        = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    static constexpr std::uint32_t ancestorEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;

    // `atoms`: the atoms of the properties, in `WindowProperty` order.
    explicit X11WindowCache(const std::array<xcb_atom_t, propertyCount>& atoms);

    // Keeps the listed windows and forgets the rest. A window new to the list is stale in everything.
    void follow(const std::vector<xcb_window_t>& listed);
    // Marks what a structure or property event says has changed.
    void apply(const xcb_generic_event_t& event);
    // A listed window's facts; null when it is not listed.
    CachedWindow* find(xcb_window_t id);
    // `client`'s next window up towards the root (its parent, or the parent of its highest known ancestor):
    // watched from the next round, after which its place and map state are asked again.
    void addAncestor(xcb_window_t client, xcb_window_t ancestor);
    // A window above `client` did not answer (gone): the windows above it are found again, and its place and
    // map state asked again once they are watched.
    void loseAncestors(xcb_window_t client);
    // A window that did not answer (gone, or going): stale in everything and watched afresh.
    void forget(xcb_window_t client);

    // The windows whose wanted events changed since the last call, each with the events now wanted
    // (none: stop watching). Their selection goes out before any request that relies on it; on a window
    // already gone it fails, harmlessly.
    std::vector<std::pair<xcb_window_t, std::uint32_t>> takeWatchChanges();

private:
    // Marks `itself` stale on a listed window, `below` on the listed windows within it.
    void changed(xcb_window_t window, std::uint32_t itself, std::uint32_t below);
    void dropAncestors(xcb_window_t client, CachedWindow& facts);
    std::uint32_t wantedEvents(xcb_window_t window) const;

    std::array<xcb_atom_t, propertyCount> atoms_;
    std::unordered_map<xcb_window_t, CachedWindow> listed_;
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> clientsWithin_; // ancestor → listed windows
    std::set<xcb_window_t> watchChanged_;
    std::vector<xcb_window_t> followed_; // the list `follow` last kept
};

} // namespace kelvara::platform::x11
