#pragma once

#include <cmath>

// The pieces of the world that several weathers read each step; each weather's own inputs gather the ones
// it needs, so that no weather depends on the world itself.
namespace kelvara {

// The screen in points; weathers keep the topInset band (the menu bar) clear.
struct WeatherScreen {
    double width = 0;
    double height = 0;
    double topInset = 0;
};

// The pointer over the screen, when present, and its velocity in pt/s.
struct WeatherPointer {
    bool present = false;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;

    double speed() const { return std::sqrt(vx * vx + vy * vy); }
};

} // namespace kelvara
