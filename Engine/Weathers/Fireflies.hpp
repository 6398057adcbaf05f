#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Weathers/WeatherInputs.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace kelvara {

// What the fireflies read of the world for one step.
struct FirefliesInputs {
    double dt = 0;
    WeatherScreen screen;
    double rateScale = 1; // the world's spawn scale
    WeatherPointer pointer; // held still, it gathers them
};

// One glowing fly. Points, y down; seconds.
struct Firefly {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double depth = 1; // 0.5...1.5, size and nearness
    bool doubleFlash = false;
    double basePeriod = 5; // its own rhythm
    double period = 5; // the rhythm in force
    double clock = 0; // [0, period)
    double seed = 0; // phase of its wandering path
    double circleRadius = 30;
    double circleAngle = 0;
    double glow = 0; // brightness of the last step

    // Brightness at t seconds into the period: one long glow, or two quick blinks.
    static double flash(bool doubleFlash, double t);
    // Size, and whether it counts as near.
    std::pair<double, bool> drawSize() const { return { depth, depth > 1.1 }; }
};

// Up to 60 fireflies wandering the lower screen; they gather round a pointer held still and fall into step.
class Fireflies final {
public:
    static constexpr std::uint64_t seed = 0xF1EF0019;
    static constexpr int maxFlies = 60;
    static constexpr double gatherDelay = 0.75;
    static constexpr double gatherDuration = 45;
    static constexpr double sharedPeriod = 5.6;

    explicit Fireflies(std::uint64_t seed_ = seed)
        : rng(seed_)
    {
    }

    std::vector<Firefly> flies;
    SplitMix64 rng;
    bool storageReady = false;
    double time = 0;
    double stillTime = 0;
    double sharedClock = 0;
    bool gathering = false;
    std::optional<Vec2> gatherPoint;
    double amount = 0.7; // 0.1...1

    bool isOn() const { return isOn_; }
    // Switching on reserves room for every fly once.
    void setOn(bool value);

    int targetCount(double rateScale) const;
    Firefly makeFly(double width, double height);
    void step(const FirefliesInputs& in);
    void clear();
    bool isIdle() const { return !isOn_ && flies.empty(); }
    bool hasFlies() const { return !flies.empty(); }

private:
    bool isOn_ = false;
};

} // namespace kelvara
