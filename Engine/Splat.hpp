#pragma once

#include <cstdint>

namespace kelvara {

// A snowball's splat on a window. Declared for the world's splats list only.
struct Splat {
    std::uint32_t windowID = 0;
    double x = 0;
    double y = 0;
    double age = 0;
};

} // namespace kelvara
