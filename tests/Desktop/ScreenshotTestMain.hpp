#pragma once
// The main() of the programs that photograph windows: each starts its own Xvfb of the screen size
// KELVARA_XVFB_SCREEN (its CMake target says which) and runs on the offscreen platform when there is
// no Xvfb, where the photographs skip.

namespace kelvara::app::testing {

// Whether the program's own Xvfb runs.
extern bool haveDisplay;

} // namespace kelvara::app::testing
