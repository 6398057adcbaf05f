#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace kelvara {

// A snowball in the world's balls list: held, flying, rolling or resting on a pile or on another ball, or
// melting away. Balls are appended with ever larger ids and keep their order on removal.
struct Snowball {
    enum class State : int { held, rolling, flying, resting, melting };

    std::uint32_t id = 0;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double radius = 0;
    double spin = 0; // rad: distance rolled over the radius
    State state = State::held;
    bool thrown = false; // released at throw speed: strikes props, snowmen, balls, trees and windows
    std::optional<std::uint32_t> passTreeID; // the tree the throw started in front of
    bool passTreeChecked = false;
    bool fromSlingshot = false;
    bool byHand = false;
    bool nearMissChecked = false;
    bool hidden = false; // behind a window nearer the viewer; cannot be grabbed
    bool meltsIntoPile = false;
    std::optional<std::uint32_t> surfaceID; // the pile it lies on
    double offset = 0; // from the pile's originX, or from the x of the ball below
    std::optional<std::uint32_t> onBallID; // the ball it sits on
    double born = 0; // world time

    bool contains(double px, double py, double slack) const
    {
        const double dx = px - x;
        const double dy = py - y;
        const double reach = radius + slack;
        return dx * dx + dy * dy <= reach * reach;
    }
};

// The constants of snowballs in the hand and in flight.
namespace SnowballRules {
inline constexpr double gravity = 1400; // pt/s²
inline constexpr double scoopDepth = 6; // most one scoop takes from one column
inline constexpr double maxThrowSpeed = 2400;
inline constexpr double airDrag = 0.15; // /s
inline constexpr double dropSpeedFactor = 0.3;
inline constexpr double minThrowSpeed = 400;
inline constexpr double velocityWindow = 0.08; // s of pointer history
inline constexpr double maxRadius = 42;
inline constexpr double rollGrowth = 0.5;
inline constexpr double rollingFriction = 1.6; // /s
inline constexpr double meltRate = 0.5; // pt/s while snow play melts
inline constexpr double meltedRadius = 2;
inline constexpr double meltIntoPileRate = 30; // pt/s
inline constexpr double sinkFactor = 0.15;
inline constexpr double bounceSpeed = 120;
inline constexpr int maxLooseBalls = 12;
inline const double burstSpeed = std::sqrt(387072.0); // ≈ 622.15 pt/s

// How far a ball sits below the snow surface it rests on.
inline double sinkDepth(double radius)
{
    return std::min(sinkFactor * radius, 2.5);
}

// Flakes of a ball bursting: 12 at radius 6, 20 from 42 up, fewer below 6.
inline int flakeCount(double radius)
{
    const double n = 12 + 8 * std::min((radius - 6) / 36, 1.0);
    return n > 0 ? static_cast<int>(n) : 0;
}
} // namespace SnowballRules

} // namespace kelvara
