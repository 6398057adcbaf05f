#pragma once

#include "Engine/Core/Vec2.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace kelvara {

// The slingshot standing in the snow of a pile (at most one per screen). x, y is its foot, where the stem
// meets the snow; the frame and the pouch are drawn from there. Points with y down, seconds.
struct Slingshot {
    enum class Phase : int { rising, standing, sinking };

    static constexpr double riseTime = 0.45;
    static constexpr double sinkTime = 0.35;
    static constexpr double maxPull = 120;
    static constexpr double leastPull = 15; // shorter pulls show no arc and do not fire
    static constexpr double fullPullSpeed = 2400; // pt/s
    static constexpr Vec2 pouchRest { 3, -121 }; // from the foot at full height
    static constexpr Vec2 fork { 2, -96 };
    static constexpr Vec2 leftArm { -28, -127 };
    static constexpr Vec2 rightArm { 34, -127 };
    static constexpr double sideMargin = 43; // the foot keeps this far from the screen's sides
    static constexpr double sinkIntoSnow = 7; // the foot stands this far down in the snow

    double x = 0;
    double y = 0;
    Phase phase = Phase::rising;
    double phaseTime = 0;
    std::optional<std::uint32_t> surfaceID; // none while carried or falling
    double offset = 0; // x − the pile's originX
    bool carried = false;
    Vec2 grab; // the foot minus the pointer when grabbed
    double vy = 0; // falling speed without a surface
    bool hidden = false; // behind a window in front, or off the pile's visible spans
    std::optional<std::uint32_t> loadedBallID;
    std::optional<Vec2> pull; // the pouch's displacement from its rest point
    Vec2 wobbleDirection;
    double wobbleAmount = 0;
    double wobbleTime = std::numeric_limits<double>::infinity(); // s since the last shot, up to 10

    // The speed a pull of this length fires at.
    static double shotSpeed(double pullLength)
    {
        return std::min(pullLength, maxPull) / maxPull * fullPullSpeed;
    }

    // How far it stands out of the snow: 0...1.08 (it overshoots while rising unless motion is reduced).
    double emergence(bool reduceMotion) const;
    Vec2 restPoint(bool reduceMotion) const;
    // The rest point plus the pull, plus the short wobble after a shot.
    Vec2 pouchPosition(bool reduceMotion) const;
};

} // namespace kelvara
