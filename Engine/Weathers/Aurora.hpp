#pragma once

#include "Engine/Core/SplitMix64.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace kelvara {

// The aurora of one screen: three rayed curtains that fade in and out and surge now and then. The model
// runs the fade, the two motion clocks and the surges; the drawing evaluates lowerEdge and rays per pixel.
// Curtain geometry is in design units: a screen is 956 units high, x from the left, y down.
class Aurora final {
public:
    static constexpr std::uint64_t seed = 0xA02022;
    static constexpr double designHeight = 956;
    static constexpr std::pair<double, double> surgeInterval { 25, 45 }; // s between automatic surges
    static constexpr double surgeFade = 6; // s for a full surge to fade
    static constexpr double surgeBoost = 0.75; // extra strength at full surge

    // The shape of one curtain.
    struct Curtain {
        double y0 = 0; // mean height of the lower edge
        double amplitude = 0; // swing of the edge
        double frequency = 0; // waves per design unit along x
        double speed = 0; // phase speed per second
        double height = 0; // above the edge
        double brightness = 0; // 0...1
        double seed = 0; // phase offset
    };
    static const std::array<Curtain, 3>& curtains();

    explicit Aurora(std::uint64_t seedValue = seed)
        : rng(seedValue)
    {
    }

    bool isOn = false;
    double brightness = 0.8; // the user's brightness, 0.3...1
    bool reduceMotion = false; // half-speed rays, no automatic surges
    bool nightSky = true; // for the drawing only
    double level = 0; // fade, 0...1
    double surge = 0; // 0...1
    double time = 0; // s the aurora has been visible
    double rayClock = 0;
    double nextSurge = 18; // s
    SplitMix64 rng;

    void step(double dt);
    bool isIdle() const { return !isOn && level <= 0; }
    // The overall intensity the drawing multiplies the light by.
    double strength() const { return level * brightness * (1 + surgeBoost * surge); }
    void surgeNow() { surge = 1; }
    void reset()
    {
        level = 0;
        surge = 0;
    }

    // The y of a curtain's lower edge at x, both in design units.
    double lowerEdge(const Curtain& curtain, double x) const;
    // The brightness of a curtain's rays at x; width is the screen's width in design units.
    double rays(const Curtain& curtain, double x, double width) const;
    // Smooth one-dimensional value noise in 0...1, with zero slope at whole numbers.
    static double noise(double v);
};

} // namespace kelvara
