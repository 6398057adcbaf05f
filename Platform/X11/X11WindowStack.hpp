#pragma once
// The window stack on X11 through Qt's own connection. Works: override-redirect windows raised bottom-up
// with ConfigureWindow (each ends above everything, so the last is on top); managed windows restacked
// above the managed window below them with _NET_RESTACK_WINDOW, only once the window manager lists both
// among its clients (a window still being mapped is put in its place when it is framed). Not available:
// placing a managed window above an override-redirect one (the window manager stacks its frames only among
// themselves).

#include "Platform/WindowStack.hpp"

namespace kelvara::platform {

class X11WindowStack final : public WindowStack {
public:
    // Whether the last restack left out a managed window the window manager had not framed yet.
    bool waitsForFrames() const { return unframed_; }

protected:
    void apply(const std::vector<StackEntry>& bottomUp) override;

private:
    bool unframed_ = false;
};

// The process's one stack: the X11 one under xcb, else one that only keeps the order.
WindowStack& processWindowStack();

} // namespace kelvara::platform
