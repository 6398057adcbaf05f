#pragma once

#include "Engine/World/Pile.hpp"
#include "Engine/World/WindowRect.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace kelvara {

// The world's piles as something falling sees them: the landing boxes, the visible piles and every pile by
// id. Views of the world's own containers, built for a step; valid until the window sync changes them.
struct PileView {
    std::span<const PileHitBox> hitBoxes;
    std::span<const std::shared_ptr<Pile>> visible;
    const std::map<std::uint32_t, std::shared_ptr<Pile>>* byID = nullptr; // window piles and the Dock's
    Pile* ground = nullptr;
    const WindowRect* dock = nullptr;
    double reach = 0; // how far above its edge a pile still catches something falling
    double cornerRadius = 0;

    // The pile and column a thing moving from prevY to y at x reaches: the highest crossed.
    std::optional<PileHit> pileAt(double x, double y, double prevY) const;
    // The ground for its id, else the window's or the Dock's pile.
    Pile* pile(std::uint32_t id) const;
};

} // namespace kelvara
