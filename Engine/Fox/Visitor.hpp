#pragma once

#include "Engine/Core/Vec2.hpp"
#include "Engine/Fox/FoxPose.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kelvara {

// The fox of one screen: a plain value in the world's `visitor`. Every operation takes the whole record,
// changes it and stores it back once. Screen points, y down; the reference point is the middle of its
// feet, on the ground at the screen height. `direction` is +1 looking right, −1 looking left.
struct Visitor {
    // The raw order is the order that tables keyed by phase use.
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

    // What the fox does at the tree of its errand.
    enum class TreeErrand : int { star, snow, baubles };

    // The body around the feet: along = −direction × (px − x), positive behind the fox; up = py − (y − lift),
    // negative above the feet. The body spans front <= along <= back and top <= up <= 0.
    struct BodyBox {
        double front = 0;
        double back = 0;
        double top = 0;
        bool operator==(const BodyBox&) const = default;
    };

    // Tuning, in pt/s, seconds and counts.
    static constexpr double walkInSpeed = 90;
    static constexpr double walkOutSpeed = 90;
    static constexpr double wanderSpeed = 45;
    static constexpr double dashSpeed = 190;
    static constexpr double jumpTime = 0.45;
    static constexpr double sniffTime = 0.7;
    static constexpr double celebrationTime = 1.3;
    static constexpr double flickInterval = 0.8;
    static constexpr int mostFlicks = 6;
    static constexpr int knockOverHits = 3;
    static constexpr double pettingMinimum = 1.5;
    static constexpr double pettingLinger = 2.5;
    static constexpr double shakeOffTime = 0.75;
    static constexpr double shakeOffStart = 0.35;
    static constexpr int shakeOffFlakes = 3;

    double x = 0;
    double y = 0; // the screen height while on the ground, the arc point while jumping
    double direction = 1;
    Phase phase = Phase::walkingIn;
    double age = 0; // s since the record was made
    double phaseTime = 0; // s in the current phase
    std::optional<std::uint32_t> targetID; // the snowman being visited
    Vec2 jumpFrom;
    Vec2 jumpTo;
    bool knockOnLanding = false; // the jump ends by knocking the target snowman over
    bool giveUp = false; // leaves after the jump lands
    double pawDistance = 0; // walked since the last paw print
    bool resident = false;
    bool leaving = false;
    double goalX = 0;
    double walkSpeed = 0; // pt/s
    double timer = 0; // countdown of the current phase
    double lookTimer = 0;
    bool petHeld = false;
    double rubbed = 0; // sideways pointer travel while stroking
    std::optional<double> lastPetX;
    double petSide = 1;
    double heartTimer = 0;
    double watchTime = 0;
    double walked = 0; // total distance walked
    bool alert = false;
    double snowAmount = 0; // 0...1 on the fur
    Vec2 snowSpot; // relative to the feet: x backward from the facing, y negative upward
    double fleeDirection = 1;
    double shakeTimer = 0;
    double chosenAt = 0; // world time the target snowman or tree was chosen
    bool sent = false; // by the user's send-fox command
    std::optional<double> stayUntil;
    double flickFromX = 0;
    int flicks = 0;
    int hits = 0;
    double standSide = 1;
    std::optional<std::uint32_t> treeID; // the tree of the current errand
    TreeErrand treeErrand = TreeErrand::star;
    bool ownRounds = false; // the resident fox's own round
    bool carryingStar = false;
    std::optional<std::uint32_t> starTreeID; // the tree the carried star belongs to
    double jumpHeight = 0;

    static BodyBox bodyBox(Phase phase)
    {
        switch (phase) {
        case Phase::sitting:
        case Phase::petted:
            return { -24, 192.0 / 7, -744.0 / 7 };
        case Phase::napping:
            return { -204.0 / 7, 204.0 / 7, -324.0 / 7 };
        default:
            return { -312.0 / 7, 360.0 / 7, -600.0 / 7 };
        }
    }
    BodyBox bodyBox() const { return bodyBox(phase); }
    // The body box widened by 4 pt at front and back and raised by 6 pt: what the pointer touches.
    static BodyBox pointerBox(Phase phase)
    {
        const BodyBox body = bodyBox(phase);
        return { body.front - 4, body.back + 4, body.top - 6 };
    }
    bool isWalking() const
    {
        return phase == Phase::walkingIn || phase == Phase::walkingOut || phase == Phase::wandering;
    }

    // How it looks, how high it is drawn above y and how far it leans while petted (radians).
    FoxArt art() const;
    double lift() const;
    double petLean() const;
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

    std::span<const std::uint32_t> balls() const
    {
        return { ballIDs.data(), static_cast<std::size_t>(ballCount) };
    }
    std::uint32_t movingID() const { return ballIDs[static_cast<std::size_t>(ballCount - 1)]; }
};

// One heart rising from a petted fox.
struct FoxHeart {
    static constexpr double lifetime = 1.4;

    double x = 0; // centre
    double y = 0;
    double age = 0;
    double size = 0; // drawn size, pt
    double sway = 0; // phase of the sideways wobble, radians

    double opacity() const
    {
        return std::min(age / 0.15, 1.0) * std::max(0.0, 1 - std::max(age - 0.6, 0.0) / 0.8);
    }
};

} // namespace kelvara
