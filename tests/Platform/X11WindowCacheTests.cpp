// What the server's events make stale in the desktop reader's window cache, and which windows it watches.
#include "Platform/X11/X11WindowCache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace kelvara::platform::x11 {
namespace {

// The ids only have to differ: client is the window being followed, frame stands above it, and
// elsewhere is never handed to the cache, so an event for it must change nothing.
constexpr xcb_window_t client = 10;
constexpr xcb_window_t frame = 20;
constexpr xcb_window_t elsewhere = 99;
constexpr xcb_atom_t firstAtom = 300; // the read properties' atoms follow in order
constexpr xcb_atom_t titleAtom = 39; // a property no read uses

// Property number i is read under atom 300 + i, so a test names a property's atom as firstAtom
// plus its WindowProperty value. titleAtom, 39, lies below that range and matches none of them.
X11WindowCache cacheOfAtoms()
{
    std::array<xcb_atom_t, propertyCount> atoms {};
    for (std::size_t i = 0; i < propertyCount; ++i)
        atoms[i] = firstAtom + static_cast<xcb_atom_t>(i);
    return X11WindowCache(atoms);
}

// One event as the server sends it: 32 bytes, the window where structure events keep it.
xcb_generic_event_t event(std::uint8_t type, xcb_window_t window, xcb_atom_t atom = 0)
{
    xcb_generic_event_t out {};
    out.response_type = type;
    // The top bit of the type marks an event that another client sent. Masking it off picks the
    // layout by the event's real kind, while response_type keeps the bit for the cache to deal
    // with.
    if ((type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        auto& e = reinterpret_cast<xcb_property_notify_event_t&>(out);
        e.window = window;
        e.atom = atom;
    } else {
        // Structure events hold two windows, the one the event was selected on and the one it is
        // about. Only the second is filled in here. A property event has its window in the first
        // of those places and its atom in the second, hence the separate branch.
        reinterpret_cast<xcb_configure_notify_event_t&>(out).window = window;
    }
    return out;
}

TEST(X11WindowCache, EachEventMakesStaleOnlyWhatItChanges)
{
    // These facts depend on where the window hangs in the tree, so they go stale together when it
    // gets a new parent or loses its frame. Size and properties belong to the window itself and
    // stay.
    constexpr std::uint32_t place = Stale::ancestry | Stale::origin | Stale::mapState;
    struct Case {
        const char* what;
        xcb_generic_event_t event;
        // The whole mask is compared, so a case fails on a bit too many as well as on one missing.
        std::uint32_t stale;
    };
    const Case cases[] = {
        { "the frame moved", event(XCB_CONFIGURE_NOTIFY, frame), Stale::origin },
        { "the window resized in its frame", event(XCB_CONFIGURE_NOTIFY, client),
            Stale::size | Stale::origin },
        { "the window manager's own notice of a move", event(XCB_CONFIGURE_NOTIFY | 0x80, client),
            Stale::size | Stale::origin },
        { "the frame shifted by its parent's gravity", event(XCB_GRAVITY_NOTIFY, frame), Stale::origin },
        { "the frame unmapped", event(XCB_UNMAP_NOTIFY, frame), Stale::mapState },
        { "the window mapped", event(XCB_MAP_NOTIFY, client), Stale::mapState },
        { "the opacity set", event(XCB_PROPERTY_NOTIFY, client, firstAtom + WindowProperty::opacity),
            Stale::property(WindowProperty::opacity) },
        { "the state set", event(XCB_PROPERTY_NOTIFY, client, firstAtom + WindowProperty::state),
            Stale::property(WindowProperty::state) },
        { "the title set", event(XCB_PROPERTY_NOTIFY, client, titleAtom), 0 },
        { "a property of the frame", event(XCB_PROPERTY_NOTIFY, frame, firstAtom + WindowProperty::opacity),
            0 },
        { "another window moved", event(XCB_CONFIGURE_NOTIFY, elsewhere), 0 },
        { "an error for a window already gone", event(0, frame), 0 },
        { "the window put in another frame", event(XCB_REPARENT_NOTIFY, client), place },
        { "the frame destroyed", event(XCB_DESTROY_NOTIFY, frame), place },
        { "the window destroyed", event(XCB_DESTROY_NOTIFY, client), Stale::everything },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cache = cacheOfAtoms();
        cache.follow({ client });
        cache.addAncestor(client, frame);
        // The reference is held across both calls to apply, so even a destroyed window's entry has
        // to stay at its address while the window is listed. Setting known and clearing stale
        // makes the entry look fully read, and what is stale afterwards comes from the event
        // alone.
        CachedWindow& facts = *cache.find(client);
        facts.known = true;
        facts.stale = 0;
        cache.apply(c.event);
        EXPECT_EQ(facts.stale, c.stale);
        const bool walksAgain = (c.stale & Stale::ancestry) != 0;
        EXPECT_EQ(facts.ancestors.empty(), walksAgain);
        EXPECT_EQ(facts.known, c.stale != Stale::everything);
        // After the frame has gone, its moves no longer concern the window.
        facts.stale = 0;
        cache.apply(event(XCB_CONFIGURE_NOTIFY, frame));
        // With the frame still among the ancestors, its move marks the origin stale. After a
        // reparent or a destroy the ancestors are empty, so the same event leaves 0.
        EXPECT_EQ(facts.stale, walksAgain ? 0u : Stale::origin);
    }
}

TEST(X11WindowCache, WatchesTheListedWindowsAndTheWindowsAboveThemWhileNeeded)
{
    using Watch = std::vector<std::pair<xcb_window_t, std::uint32_t>>;
    // Taking the changes also clears them, so each call shows what happened since the one before.
    // Sorting puts them in order of id, 10, 11, 20, which is the order the expected lists use.
    const auto changes = [](X11WindowCache& cache) {
        auto out = cache.takeWatchChanges();
        std::sort(out.begin(), out.end());
        return out;
    };
    constexpr xcb_window_t inner = 11; // a listed window inside another listed one
    auto cache = cacheOfAtoms();
    cache.follow({ client, frame, inner });
    cache.addAncestor(client, frame);
    cache.addAncestor(inner, client);
    cache.addAncestor(inner, frame);
    EXPECT_EQ(changes(cache),
        (Watch { { client, X11WindowCache::listedEvents }, { inner, X11WindowCache::listedEvents },
            { frame, X11WindowCache::listedEvents } }))
        << "a listed window above another keeps its property events";
    EXPECT_TRUE(changes(cache).empty());

    cache.follow({ client, inner });
    // The frame has left the list but still stands above both others, so its mask shrinks instead
    // of going to 0. The other two keep theirs and are not reported.
    EXPECT_EQ(changes(cache), (Watch { { frame, X11WindowCache::ancestorEvents } }));
    cache.follow({ inner });
    EXPECT_EQ(changes(cache), (Watch { { client, X11WindowCache::ancestorEvents } }));
    cache.follow({});
    // With nothing listed, no window is needed as an ancestor either, and a mask of 0 ends the
    // watch on each of the three.
    EXPECT_EQ(changes(cache), (Watch { { client, 0 }, { inner, 0 }, { frame, 0 } }));

    // A window gone and listed again under its id is watched afresh.
    cache.follow({ client });
    // The result is dropped so that the next take shows only what the destroy brings about.
    cache.takeWatchChanges();
    cache.apply(event(XCB_DESTROY_NOTIFY, client));
    // The server's event selection ends with the window. The id is still in the followed list, so
    // the same mask is due again without another call to follow.
    EXPECT_EQ(changes(cache), (Watch { { client, X11WindowCache::listedEvents } }));
}

} // namespace
} // namespace kelvara::platform::x11
