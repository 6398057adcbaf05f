#pragma once
// The window stack on X11 through Qt's own connection. Works: override-redirect windows (the snow, the
// tree panel, the quote card, the tip bubble) restacked directly against the children of the root, each
// just above the highest frame that must stay under it, so a managed window of a higher tier (the letter,
// the wish slip) stays above them and another program's override-redirect windows above every frame
// (menus, tooltips, a lock screen) are left alone; managed windows restacked above the managed window below
// them with _NET_RESTACK_WINDOW, only once the window manager lists both among its clients (a window still
// being mapped is put in its place when it is framed). A window manager that raises a frame with a plain
// raise covers an override-redirect window: the stack hears the root's children change, and puts its
// override-redirect windows back when a frame that must stay under them came above them, a few times a
// second at most. mutter raises every override-redirect window above its managed ones again at once, the
// letter's frame among them: there each override-redirect window is cut away (its bounding shape, and so
// its input) over the frames of a higher tier left under it. Not available: placing a managed window above
// an override-redirect one (the window manager stacks its frames only among themselves).

#include "Platform/DesktopTypes.hpp"
#include "Platform/WindowStack.hpp"

#include <map>

namespace kelvara::platform {

class X11WindowStack final : public WindowStack {
public:
    // Whether the last restack left out a managed window the window manager had not framed yet.
    bool waitsForFrames() const { return unframed_; }
    // Puts the override-redirect windows back in their places when a frame came above one of them, as the
    // budget allows; when it does not, once it does.
    void keepOnTop();

protected:
    void apply(const std::vector<StackEntry>& bottomUp) override;

private:
    void placeOverrideRedirect(const std::vector<TopLevel>& rootChildren);
    // Cuts the override-redirect windows away over the frames of a higher tier left under them.
    void cutAwayOverlaps(const std::vector<TopLevel>& rootChildren);

    bool unframed_ = false;
    std::uint32_t root_ = 0; // the root the program's windows are children of, once known
    RestackBudget budget_;
    bool retryArmed_ = false;
    // The boxes each override-redirect window is cut away over now, in its own pixels.
    std::map<std::uintptr_t, std::vector<DesktopRect>> cut_;
};

// The process's one stack: the X11 one under xcb, else one that only keeps the order.
WindowStack& processWindowStack();

} // namespace kelvara::platform
