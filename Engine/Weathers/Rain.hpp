#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Weathers/WeatherInputs.hpp"
#include "Engine/World/Particles.hpp"
#include "Engine/World/PileView.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace kelvara {

// What the rain reads of the world for one step.
struct RainInputs {
    double dt = 0;
    double wind = 0; // pt/s, positive to the right
    WeatherScreen screen;
    double rateScale = 1; // the world's spawn scale times its width's density
    PileView piles; // middle drops splash on them; while it rains the visible ones melt
};

// Points with y down, points per second, seconds.
struct RainDrop {
    double x = 0;
    double y = 0;
    double prevY = 0; // y before the last move
    double vx = 0;
    double vy = 0;
    Depth depth = Depth::middle;
    double endY = 0; // removed once it passes below this
    double key = 0; // in [0, 1), for the drawer's variation
};

struct RainDroplet {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double age = 0;
    double life = 0;
};

// A splash ring where a drop hit the snow.
struct RainImpact {
    double x = 0;
    double y = 0;
    double age = 0;
};

// One blob of the mist band along the bottom of the screen.
struct MistBlob {
    double x = 0;
    double y = 0;
    double radius = 0;
    double vx = 0;
    double alpha = 0; // 0 … 0.1
};

struct LightningBolt {
    // Indices [begin, end) into points.
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;

        bool operator==(const Range&) const = default;
    };

    static constexpr double life = 0.8;

    std::vector<Vec2> points;
    std::vector<Range> ranges; // the trunk, then one per branch
    double x = 0; // where the trunk starts
    double age = 0;

    // The four strokes of a bolt: when each starts (seconds into the bolt) and how bright it is.
    static constexpr std::array<double, 4> strokeTimes { 0, 0.09, 0.21, 0.36 };
    static constexpr std::array<double, 4> strokeStrengths { 1.0, 0.85, 0.65, 0.45 };
    // One stroke's light at a bolt's age: 0 before it starts, then a fast decay.
    static double strokeFlash(std::size_t stroke, double age);
    // The sky flash of four fading strokes at a bolt's age, 0 … 1.
    static double flash(double age);
};

// Rain with splashes, a mist band and lightning, for one screen's world. Drops fall in the three depth
// layers; middle drops splash on the piles; while it rains the visible piles melt. Stepped by the world
// while not idle; the application sets the switch and the tuning between frames.
class Rain final {
public:
    static constexpr std::uint64_t seed = 0x5A1F0016;
    static constexpr std::size_t maxDrops = 2000;
    static constexpr std::size_t maxDroplets = 3000;
    static constexpr std::size_t maxImpacts = 400;
    static constexpr std::size_t mistBlobs = 7;
    static constexpr std::size_t maxBoltPoints = 261;
    static constexpr std::size_t maxBoltRanges = 5;
    static constexpr double impactLife = 0.12;
    static constexpr double meltRate = 1.2; // points of pile snow per second
    static constexpr double dropletGravity = 1500;
    // Drops per second at amount 1 and rateScale 1, and fall speed ranges, by depth.
    static constexpr std::array<double, depthCount> spawnRates { 230, 240, 22 };
    static constexpr std::array<double, depthCount> fallSpeedLow { 560, 820, 1150 };
    static constexpr std::array<double, depthCount> fallSpeedHigh { 700, 1000, 1350 };

    explicit Rain(std::uint64_t rngSeed = seed);

    std::vector<RainDrop> drops;
    std::vector<RainDroplet> droplets;
    std::vector<RainImpact> impacts;
    std::vector<MistBlob> mist;
    std::optional<LightningBolt> bolt;
    LightningBolt boltStorage; // keeps the bolt arrays' capacity between strikes
    SplitMix64 rng;
    bool storageReady = false;
    std::array<double, 3> spawnCarry {}; // fractional drops carried between steps, by depth
    double nextBolt = 4; // seconds to the next strike
    double amount = 0.7; // 0.1 … 1
    bool lightning = true;
    bool reduceMotion = false; // dims the lightning

    bool isRaining() const { return raining_; }
    // Switching on prepares the storage and schedules the first strike 3 to 6 s ahead.
    void setRaining(bool value);

    void prepareStorage();
    bool isIdle() const;
    void step(const RainInputs& in);
    // A new bolt now, replacing any shown; works while the rain is off too.
    void strikeLightning(double width, double height, double topInset);
    // Empties drops, droplets and impacts, fades the mist out at once and ends the bolt.
    void clear();

    // How far back along its velocity a drop's streak reaches, in seconds.
    static double depthScale(Depth depth);
    double flash() const;
    double boltGlow() const;

private:
    void spawn(double dt, double rateScale, const WeatherScreen& screen);
    void stepDrops(const RainInputs& in);
    void stepMist(double dt, double wind, double width, double height);
    void splash(double x, double surfaceY, double dropVX);
    void subdivideBolt(std::vector<Vec2>& points, int depth, Vec2 from, Vec2 to, double displacement);
    // Hands the bolt's arrays back to boltStorage.
    void endBolt();

    bool raining_ = false;
};

} // namespace kelvara
