#pragma once
// The visiting fox drawn in flat shapes when its rigged pictures are missing: gradient ellipses,
// a tail of ellipses along a curve, stick legs and a head in side view, in three poses.

#include "Kelvara/Gpu/DecorShapes.hpp"

namespace kelvara::app::fox_fallback {

enum class Pose { standing, sitting, napping };

struct FoxState {
    double x = 0; // ground point under the fox
    double y = 0;
    double direction = 1; // +1 faces right
    double age = 0;
    double walked = 0;
    double lift = 0; // drawn this high above the ground
    bool alert = false;
    Pose pose = Pose::standing;
    bool trot = false;
    bool shadow = true;
    bool celebrating = false;
};

void drawFox(DecorShapes& shapes, const FoxState& fox);

// The world's visitor as the drawing needs it.
template <class Visitor> FoxState foxState(const Visitor& visitor)
{
    using Phase = decltype(visitor.phase);
    FoxState fox { visitor.x, visitor.y, static_cast<double>(visitor.direction), visitor.age, visitor.walked,
        0, visitor.alert };
    if constexpr (requires { visitor.lift(); })
        fox.lift = visitor.lift();
    const Phase phase = visitor.phase;
    if (phase == Phase::sitting || phase == Phase::petted) {
        fox.pose = Pose::sitting;
    } else if (phase == Phase::napping) {
        fox.pose = Pose::napping;
    } else {
        fox.trot = phase == Phase::walkingIn || phase == Phase::walkingOut || phase == Phase::wandering;
        fox.shadow = phase != Phase::jumping;
    }
    if constexpr (requires { Phase::celebrating; })
        fox.celebrating = phase == Phase::celebrating;
    return fox;
}

} // namespace kelvara::app::fox_fallback
