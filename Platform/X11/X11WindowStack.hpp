#pragma once
// The window stack on X11 through Qt's own connection. Works: override-redirect windows raised bottom-up
// with ConfigureWindow (each ends above everything, so the last is on top); managed windows restacked
// above the managed window below them with _NET_RESTACK_WINDOW. Not available: placing a managed window
// above an override-redirect one (the window manager stacks its frames only among themselves).

#include "Platform/WindowStack.hpp"

namespace kelvara::platform {

class X11WindowStack final : public WindowStack {
protected:
    void apply(const std::vector<StackEntry>& bottomUp) override;
};

// The process's one stack: the X11 one under xcb, else one that only keeps the order.
WindowStack& processWindowStack();

} // namespace kelvara::platform
