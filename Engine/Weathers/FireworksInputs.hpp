#pragma once

#include "Engine/Weathers/WeatherInputs.hpp"

namespace kelvara {

class WindowMask;

// What the fireworks read of the world for one step.
struct FireworksInputs {
    double dt = 0;
    double wind = 0; // pt/s, positive to the right
    WeatherScreen screen;
    double rateScale = 1; // the world's spawn scale
    double densityScale = 1; // the world's width's density
    const WindowMask* mask = nullptr; // keeps random bursts off windows
};

} // namespace kelvara
