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

enum class LeafShape : std::uint8_t { maple, oak, birch, ginkgo, japaneseMaple, beech, sweetgum };
enum class LeafFall : std::uint8_t { flutter, tumble, spiral };

inline constexpr std::array<LeafShape, 7> allLeafShapes { LeafShape::maple, LeafShape::oak, LeafShape::birch,
    LeafShape::ginkgo, LeafShape::japaneseMaple, LeafShape::beech, LeafShape::sweetgum };

std::optional<LeafShape> leafShapeFromRaw(int raw);
// Width relative to length.
double aspect(LeafShape shape);

// A falling leaf. Points, y down; seconds.
struct Leaf {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    LeafFall fall = LeafFall::flutter;
    FallingPlate plate;
    double unit = 1; // half the size: the plate's length unit
    double timeScale = 1; // seconds per plate time unit
    double cruise = 1; // typical speed, the pace limit's reference
    double air = 0; // horizontal air velocity carrying the leaf
    double gust = 0;
    double yaw = 0; // [−π, π]
    double yawRate = 0;
    double radius = 0; // spiral radius
    double bank = 0;
    double spiralFall = 0;
    double heading = 0;
    double elevation = 0;
    double size = 0;
    LeafShape shape = LeafShape::maple;
    std::uint8_t variant = 0;
    double tone = 0;
    bool mirrored = false;
    double cup = 0;
    double curl = 0;
    Depth depth = Depth::middle;
    double maskKey = 0;
    bool kicked = false; // moving on a given velocity until its own drift takes over again

    // Turns the fall plane, moves the plate and returns the fall velocity in pt/s.
    Vec2 advance(double dt);
    FoliagePose pose() const;
};

struct RestingLeaf {
    Lying place;
    double size = 0;
    LeafShape shape = LeafShape::maple;
    std::uint8_t variant = 0;
    double tone = 0;
    bool mirrored = false;
    double cup = 0;
    double curl = 0;
    double life = 0; // seconds left

    double opacity() const;
    // On-screen vertical half-extent.
    double halfExtent() const;
};

// Autumn leaves in three depths, pushed by wind, gusts and the pointer; the middle depth lands on the piles.
class Leaves final {
public:
    static constexpr std::uint64_t seed = 0x1EAF0018;
    static constexpr double gustSeconds = 1.2;
    static constexpr std::size_t maxFalling = 700;
    static constexpr std::size_t maxResting = 800;
    static constexpr std::size_t maxOnGround = 200;
    static constexpr std::size_t maxOnDock = 120;
    static constexpr std::size_t maxOnWindow = 60;

    explicit Leaves(std::uint64_t seed_ = seed)
        : rng(seed_)
    {
    }

    std::vector<Leaf> leaves;
    std::vector<RestingLeaf> resting;
    SplitMix64 rng;
    bool storageReady = false;
    std::array<double, 3> carry {};
    double time = 0;
    double nextGust = 30;
    double gustLeft = 0;
    double gustDirection = 1;
    double amount = 0.7;

    bool isFalling() const { return isFalling_; }
    // Switching on reserves storage once and times the first gust; switching off ends a gust.
    void setFalling(bool value);
    bool reduceMotion() const { return reduceMotion_; }
    // Reduced motion ends a running gust.
    void setReduceMotion(bool value);

    bool isIdle() const { return !isFalling_ && leaves.empty() && resting.empty(); }
    bool hasFalling() const { return !leaves.empty(); }
    bool hasResting() const { return !resting.empty(); }

    void step(const FoliageInputs& in);
    void clear();

    void startGust(std::optional<double> direction);
    LeafShape randomShape();
    Leaf makeLeaf(Depth depth, double x, double y);
    void spawn(const FoliageInputs& in);
    void stepGust(const PileView& piles, double dt);
    void landLeaf(const Leaf& leaf, const Pile& pile);

    // Window hooks.
    void followPiles(const PileView& piles);
    void flingResting(const Pile& pile, double share, double vx, double vy);
    void dropResting(const Pile& pile);

    // The y a resting leaf lies on at x: a point above the snow.
    static double restY(const Pile& pile, double x);

private:
    void prepareStorage();
    // A falling leaf with the resting one's looks, or null at the falling cap.
    Leaf* relaunch(const RestingLeaf& rest, double x, double y);
    void ruffle(RestingLeaf& rest, const Pile& pile, double chance, double wind, double dt);

    bool isFalling_ = false;
    bool reduceMotion_ = false;
};

} // namespace kelvara
