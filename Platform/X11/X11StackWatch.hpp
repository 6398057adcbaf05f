#pragma once
// Hears the stacking of the root's children change: a window mapped, moved, raised or lowered anywhere on
// the screen.

#include <functional>

namespace kelvara::platform {

// Calls `changed` at most once per turn of the event loop after the X server reported a child of the root
// mapped, configured or circulated, for as long as the application lives; a later call replaces the
// callback. Nothing off X11.
void watchRootStacking(std::function<void()> changed);

} // namespace kelvara::platform
