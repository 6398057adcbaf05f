#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Weathers/Foliage.hpp"
#include "Engine/Weathers/FoliageInputs.hpp"
#include "Engine/World/Particles.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvara {

class Pile;

// A falling sakura petal, or now and then a whole blossom, which rocks down like a pendulum instead of
// riding its plate. Points, y down; seconds.
struct Petal {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    FallingPlate plate;
    double rockPhase = 0; // [0, 2π]
    double rockRate = 0;
    double fallSpeed = 1; // cruise speed, and a blossom's sink speed
    double unit = 1;
    double timeScale = 1;
    double air = 0;
    double gust = 0;
    double yaw = 0; // [−π, π]
    double yawRate = 0;
    double heading = 0;
    double elevation = 0;
    double size = 0;
    std::uint8_t variant = 0; // 0–5 for petals, 0–2 for blossoms
    bool isBlossom = false;
    bool mirrored = false;
    double cup = 0;
    double curl = 0;
    double tone = 0;
    Depth depth = Depth::middle;
    double maskKey = 0;
    bool kicked = false;

    bool isWhirling() const { return yawRate >= 0.5 || yawRate <= -0.5; }
    double pitch() const;
    // Turns the fall plane, swings or moves the plate and returns the fall velocity in pt/s.
    Vec2 advance(double dt);
    FoliagePose pose() const;
};

struct RestingPetal {
    Lying place;
    double size = 0;
    std::uint8_t variant = 0;
    bool isBlossom = false;
    bool mirrored = false;
    double cup = 0;
    double curl = 0;
    double tone = 0;
    double life = 0; // seconds left

    double opacity() const;
    double halfExtent() const;
};

// Cherry blossom: a steady fall in three depths and a shower from one side every 25 to 45 s. The middle
// depth lands on the piles, lies there briefly and fades.
class Sakura final {
public:
    static constexpr std::uint64_t seed = 0x5AC00017;
    static constexpr double showerSeconds = 2.5;
    static constexpr std::size_t maxFalling = 1500;
    static constexpr std::size_t maxResting = 1000;
    static constexpr std::size_t maxOnGround = 260;
    static constexpr std::size_t maxOnOtherPile = 100;

    explicit Sakura(std::uint64_t seed_ = seed)
        : rng(seed_)
    {
    }

    std::vector<Petal> petals;
    std::vector<RestingPetal> resting;
    SplitMix64 rng;
    bool storageReady = false;
    std::array<double, 3> carry {};
    double time = 0;
    double nextShower = 30;
    double showerLeft = 0;
    double showerSide = 1; // −1 from the left, +1 from the right
    double showerCarry = 0;
    double amount = 0.7;

    bool isFalling() const { return isFalling_; }
    // Switching on reserves storage once and times the first shower; switching off ends a shower.
    void setFalling(bool value);
    bool reduceMotion() const { return reduceMotion_; }
    // Reduced motion ends a running shower.
    void setReduceMotion(bool value);

    bool isIdle() const { return !isFalling_ && petals.empty() && resting.empty(); }
    bool hasFalling() const { return !petals.empty(); }
    bool hasResting() const { return !resting.empty(); }

    void step(const FoliageInputs& in);
    void clear();

    void startShower();
    // blossom: none lets the generator decide.
    Petal makePetal(Depth depth, std::optional<bool> blossom, double x, double y);
    void spawn(const FoliageInputs& in);
    void landPetal(const Petal& petal, const Pile& pile);

    // Window hooks.
    void followPiles(const PileView& piles);
    void flingResting(const Pile& pile, double share, double vx, double vy);
    void dropResting(const Pile& pile);

    // The y a resting petal lies on at x: 1.5 points above the snow.
    static double restY(const Pile& pile, double x);

private:
    void prepareStorage();
    Petal* relaunch(const RestingPetal& rest, double x, double y);

    bool isFalling_ = false;
    bool reduceMotion_ = false;
};

} // namespace kelvara
