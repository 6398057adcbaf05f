#pragma once

#include "Engine/Core/Vec2.hpp"

#include <optional>

namespace kelvara::app {

// Where the first-run tips may point, in global points (origin top-left of the desktop, y down), and
// whether a tip may show now.
struct TipScene {
    std::optional<Vec2> deepSnow;
    std::optional<Vec2> handBall;
    std::optional<Vec2> fox;
    bool playAllowed = false; // snow play is possible now
    bool busy = false; // no tip may show now

    bool operator==(const TipScene&) const = default;
};

} // namespace kelvara::app
