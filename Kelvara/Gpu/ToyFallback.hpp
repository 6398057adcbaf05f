#pragma once
// Flat drawings that stand in for missing toy pictures: a snowman's arms, scarf, carrot nose and
// Santa hat, the plough's body, and the heap of snow the plough pushes (always drawn). Reads the
// world's value types in place; positions are view points, y down.

#include "Kelvara/Gpu/DecorShapes.hpp"
#include "Kelvara/Gpu/SnowBuffers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app::toy_fallback {

namespace colours {
inline constexpr Float4 twigBrown { 0.38f, 0.25f, 0.15f, 1 };
inline constexpr Float4 scarfRed { 0.82f, 0.11f, 0.14f, 1 };
inline constexpr Float4 scarfShade { 0.60f, 0.06f, 0.09f, 1 };
inline constexpr Float4 carrotLight { 1.00f, 0.52f, 0.10f, 1 };
inline constexpr Float4 carrotDark { 0.84f, 0.38f, 0.05f, 1 };
inline constexpr Float4 hatRed { 0.84f, 0.10f, 0.13f, 1 };
inline constexpr Float4 hatWhite { 0.97f, 0.97f, 0.99f, 1 };
inline constexpr Float4 snowWhite { 1, 1, 1, 1 };
inline constexpr Float4 snowDeep { 214 / 255.0f, 225 / 255.0f, 240 / 255.0f, 1 };
inline constexpr Float4 snowRim { 180 / 255.0f * 0.55f, 195 / 255.0f * 0.55f, 220 / 255.0f * 0.55f, 0.55f };
inline constexpr Float4 bladeLight { 0.64f, 0.67f, 0.72f, 1 };
inline constexpr Float4 bladeDark { 0.48f, 0.51f, 0.56f, 1 };
inline constexpr Float4 bodyYellow { 1.00f, 0.78f, 0.10f, 1 };
inline constexpr Float4 bodyAmber { 0.82f, 0.58f, 0.04f, 1 };
inline constexpr Float4 window { 0.14f, 0.19f, 0.27f, 1 };
inline constexpr Float4 beaconOn { 1.00f, 0.62f, 0.05f, 1 };
inline constexpr Float4 beaconOff { 0.55f, 0.32f, 0.05f, 1 };
inline constexpr Float4 tyre { 0.09f, 0.09f, 0.11f, 1 };
inline constexpr Float4 hub { 0.55f, 0.57f, 0.60f, 1 };
} // namespace colours

struct SnowmanBalls {
    Vec2 middle;
    double middleRadius = 0;
    Vec2 top;
    double topRadius = 0;
};

// Arms, scarf, nose and (with santaHats) a hat for one snowman, faded in over its first 0.4 s.
void snowmanExtras(DecorShapes& shapes, const SnowmanBalls& balls, double age, double facing, bool santaHats);

struct PloughState {
    double x = 0;
    double y = 0; // the ground line it drives on
    double direction = 1;
    double collected = 0;
    double age = 0;
    bool airborne = false;
    double loadSize = 0;
};

// The snow heap ahead of the blade; nothing for a load of 0.5 or less.
void ploughHeap(DecorShapes& shapes, const PloughState& plough);
void ploughBody(DecorShapes& shapes, const PloughState& plough);

template <class Snowmen, class Balls>
void snowmen(DecorShapes& shapes, const Snowmen& snowmen, const Balls& balls, bool santaHats)
{
    for (const auto& snowman : snowmen) {
        if (!(snowman.age > 0))
            continue;
        const auto* top = snow_buffers::findBall(balls, snowman.topID);
        const auto* middle = snow_buffers::findBall(balls, snowman.middleID);
        if (top == nullptr || middle == nullptr || top->hidden || middle->hidden)
            continue;
        snowmanExtras(shapes, { { middle->x, middle->y }, middle->radius, { top->x, top->y }, top->radius },
            snowman.age, static_cast<double>(snowman.facing), santaHats);
    }
}

template <class Plough> PloughState ploughState(const Plough& plough)
{
    PloughState state { plough.x, plough.y, static_cast<double>(plough.direction), plough.collected,
        plough.age, plough.airborne, 0 };
    if constexpr (requires { plough.loadSize(); })
        state.loadSize = plough.loadSize();
    else
        state.loadSize = std::min(1.2 * std::sqrt(std::max(plough.collected, 0.0)), 48.0);
    return state;
}

} // namespace kelvara::app::toy_fallback
