#pragma once

#include "Engine/FoxPose.hpp"
#include "Engine/Vec2.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kelvara {

// The fox's body around its feet point: along runs backward from the facing, up is negative above the feet.
struct FoxBox {
    double front = 0;
    double back = 0;
    double top = 0;
};

// The visiting fox: a plain value every operation takes whole, changes and stores back once.
// Points with y down; its reference point is the middle of its feet, on the ground at the screen height.
struct Visitor {
    enum class Phase : int {
        walkingIn,
        jumping,
        celebrating,
        walkingOut,
        wandering,
        sitting,
        napping,
        hitBySnow,
        sniffing,
        flicking,
        catching,
        petted,
    };
    enum class TreeErrand : int { star, snow, baubles };

    static constexpr double walkInSpeed = 90; // pt/s
    static constexpr double walkOutSpeed = 90;
    static constexpr double wanderSpeed = 45;
    static constexpr double dashSpeed = 190;
    static constexpr double jumpTime = 0.45; // s
    static constexpr double sniffTime = 0.7;
    static constexpr double celebrationTime = 1.3;
    static constexpr double flickInterval = 0.8;
    static constexpr int mostFlicks = 6;
    static constexpr int knockHits = 3;
    static constexpr double pettingMinimum = 1.5;
    static constexpr double pettingLinger = 2.5;
    static constexpr double shakeOffTime = 0.75; // the time constant of shedding snow
    static constexpr double shakeStart = 0.35; // the fright before the shake
    static constexpr int shakeFlakes = 3; // per puff

    double x = 0; // pt
    double y = 0;
    double direction = 1; // −1 or +1
    Phase phase = Phase::walkingIn;
    double age = 0; // s
    double phaseTime = 0;
    std::optional<std::uint32_t> targetID; // the snowman it visits
    Vec2 jumpFrom;
    Vec2 jumpTo;
    bool knockOnLanding = false;
    bool giveUp = false;
    double pawDistance = 0;
    bool resident = false;
    bool leaving = false;
    double goalX = 0;
    double walkSpeed = 0; // pt/s
    double timer = 0;
    double lookTimer = 0;
    bool petHeld = false;
    double rubbed = 0;
    std::optional<double> lastPetX;
    double petSide = 1;
    double heartTimer = 0;
    double watchTime = 0;
    double walked = 0;
    bool alert = false;
    double snowAmount = 0; // 0...1
    Vec2 snowSpot; // x backward from the facing, y negative upward
    double fleeDirection = 1;
    double shakeTimer = 0;
    double chosenAt = 0;
    bool sent = false;
    std::optional<double> stayUntil;
    double flickFromX = 0;
    int flicks = 0;
    int hits = 0;
    double standSide = 1;
    std::optional<std::uint32_t> treeID; // the tree of its errand
    TreeErrand treeErrand = TreeErrand::star;
    bool ownRounds = false;
    bool carryingStar = false;
    std::optional<std::uint32_t> starTreeID;
    double jumpHeight = 0;

    // The body box of a phase.
    static FoxBox bodyBox(Phase phase);
    FoxBox bodyBox() const { return bodyBox(phase); }
    // The body box widened by 4 pt at front and back and raised by 6 pt: what the pointer touches.
    static FoxBox pointerBox(Phase phase);
    bool isWalking() const
    {
        return phase == Phase::walkingIn || phase == Phase::walkingOut || phase == Phase::wandering;
    }

    // How it looks, how high it is drawn above y and how far it leans while petted (radians).
    FoxArt art() const;
    double lift() const;
    double petLean() const;
};

// One heart rising from a petted fox.
struct FoxHeart {
    static constexpr double lifetime = 1.4;

    double x = 0;
    double y = 0;
    double age = 0;
    double size = 0; // pt
    double sway = 0; // rad

    double opacity() const;
};

// A snowman building itself: three balls roll in one after another, the upper two hop on.
struct SelfBuildRun {
    enum class Phase : int { rolling, hopping };

    std::uint32_t surfaceID = 0;
    int stage = 0; // 0 bottom, 1 middle, 2 top
    Phase phase = Phase::rolling;
    std::array<std::uint32_t, 3> ballIDs {}; // bottom first; the last one made moves
    int ballCount = 0;
    double spotX = 0;
    double minX = 0;
    double maxX = 0;
    double side = 1; // where the bottom and top balls come from
    double fromX = 0;
    double toX = 0;
    double t = 0;
    double duration = 0;
    double startRadius = 6;
    double targetRadius = 0;
    Vec2 hopFrom;
    Vec2 hopTo;
    std::array<double, 3> radii {};

    std::span<const std::uint32_t> balls() const { return { ballIDs.data(), static_cast<std::size_t>(ballCount) }; }
    std::uint32_t movingID() const { return ballIDs[static_cast<std::size_t>(ballCount - 1)]; }
};

} // namespace kelvara
