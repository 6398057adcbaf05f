#pragma once
// The window states and input shape of the overlay windows, set directly on the X server through
// Qt's own connection. Windows are given by their native id. The snow window is override-redirect (no
// window manager places, frames or grabs it): it takes only the input shape. The aurora window is managed,
// so it takes the states as well.

#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara::platform {

enum class OverlayLayer { above, below };

// Before a managed overlay window is mapped: sticky on every workspace, skipped by taskbars and pagers,
// above or below the normal windows.
void prepareOverlayWindow(std::uintptr_t window, OverlayLayer layer);
// After mapping: asks the window manager for the same states (some only honour requests then). They
// are asked for again whenever a window manager takes the window anew (after a restart or a change of
// window manager), as the input shape is set again.
void requestOverlayStates(std::uintptr_t window, OverlayLayer layer);
// Before mapping: gives a plain window (one Qt makes transient for nothing) the utility type, which Qt
// gives only to its tool windows. Those Qt makes transient for the program's hidden client leader, and
// KWin maps such a window minimized.
void markUtilityWindow(std::uintptr_t window);
// Before mapping: takes the window out of the program's window group (the WM_HINTS group Qt gives every
// window). Mutter and xfwm4 keep a utility window of a group above every other window of that group, so
// a window meant to stay under the snow window must not share the snow window's group.
void leaveWindowGroup(std::uintptr_t window);
// Asks the window manager to keep a mapped window above the normal windows, or to stop doing so.
void requestKeptAbove(std::uintptr_t window, bool above);
// The window the window manager has active (_NET_ACTIVE_WINDOW); none when unknown or none is.
std::optional<std::uintptr_t> activeWindow();
// Asks the window manager to activate the window (give it the focus and raise it); only a window that is
// viewable and takes the keyboard (never an overlay window), else nothing is asked.
void requestActiveWindow(std::uintptr_t window);
// Click-through (an empty input shape) or taking clicks over the whole window. The X server follows a change
// at once for an override-redirect window; mutter's own copy of a managed window's input region does not.
void setOverlayInputShape(std::uintptr_t window, bool takesClicks);
// Whether the window manager has the window on one workspace that is not the current one; absent when
// the window's or the current workspace cannot be read (a window without one is on every workspace).
std::optional<bool> overlayOnOtherWorkspace(std::uintptr_t window);
// Puts a normal window on the workspace the user is on: before mapping as its starting workspace, after
// mapping by asking the window manager to move it. Nothing happens when the current workspace is unknown.
void joinCurrentWorkspace(std::uintptr_t window, bool mapped);
// Checks that the window manager keeps a mapped window of the below layer under the ordinary windows (its
// stacking list has no normal, dialog or utility window that is not itself kept below listed under it),
// and when it does not, asks again: the below state taken off and put back, and the window lowered to the
// bottom of its layer. True when it was found out of place. Nothing before the manager lists the window.
bool keepUnderOrdinaryWindows(std::uintptr_t window);
// Whether a compositing manager owns _NET_WM_CM_S<n> for the default screen; false off X11.
bool compositorRunning();
// Calls `changed` each time that selection gains or loses its owner, for as long as the application
// lives; a later call replaces the callback. Notices may come late: compositorRunning() says what holds
// now. Nothing off X11.
void watchCompositor(std::function<void()> changed);

} // namespace kelvara::platform
