#pragma once

#include "Engine/Weathers/WeatherInputs.hpp"
#include "Engine/World/PileView.hpp"

namespace kelvara {

// What the leaves and the sakura read of the world for one step.
struct FoliageInputs {
    double dt = 0;
    double wind = 0; // pt/s, positive to the right
    WeatherScreen screen;
    double rateScale = 1; // the world's spawn scale times its width's density
    WeatherPointer pointer;
    PileView piles;
};

} // namespace kelvara
