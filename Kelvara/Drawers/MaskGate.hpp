#pragma once
// The window-mask test of particles: asked once per write whether the mask can hide anything; then,
// per particle, a visibility that drops what lies (almost) wholly behind windows.

#include "Engine/World/WindowMask.hpp"

#include <optional>

namespace kelvara::app {

class MaskGate {
public:
    // At or below this alpha a particle is not drawn.
    static constexpr double dropAlpha = 0.003;

    explicit MaskGate(const WindowMask* mask)
        : mask_(mask != nullptr && mask->isActive() ? mask : nullptr)
    {
    }
    bool isActive() const { return mask_ != nullptr; }
    const WindowMask* mask() const { return mask_; }

    // (alpha, scale) for a particle, none when it is dropped. (1, 1) while the mask hides nothing.
    std::optional<WindowMask::Visibility> see(
        Depth depth, bool alwaysVisible, double x, double y, double key) const
    {
        if (mask_ == nullptr)
            return WindowMask::Visibility {};
        const WindowMask::Visibility seen = mask_->visibility(x, y, depth, key, alwaysVisible);
        if (!(seen.alpha > dropAlpha))
            return std::nullopt;
        return seen;
    }
    // The alpha alone, 1 while the mask hides nothing (records that are dimmed, never dropped here).
    double alpha(Depth depth, bool alwaysVisible, double x, double y, double key) const
    {
        return mask_ == nullptr ? 1.0 : mask_->visibility(x, y, depth, key, alwaysVisible).alpha;
    }

private:
    const WindowMask* mask_;
};

// The per-frame flicker of a spark from its seed and the drawer's wrapping frame counter, 0…1.
inline double sparkFlicker(float seed, std::uint32_t frame)
{
    std::uint32_t h
        = static_cast<std::uint32_t>(static_cast<std::int64_t>(static_cast<double>(seed) * 1000003.0))
        + frame * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<double>(h & 0xFFFFu) / 65535.0;
}

// A record whose final alpha is at or below this is not written.
inline bool visibleAlpha(double alpha)
{
    return alpha > MaskGate::dropAlpha;
}

} // namespace kelvara::app
