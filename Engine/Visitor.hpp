#pragma once

#include <cstdint>
#include <optional>

namespace kelvara {

// The visiting fox. Declared with the fields the world, the snowmen and the plough read and write;
// its behaviour comes with the fox.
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

    double x = 0; // pt
    double y = 0;
    Phase phase = Phase::walkingIn;
    std::optional<std::uint32_t> targetID; // the window it goes to, or the snowman it is after
    std::optional<std::uint32_t> treeID; // the tree of its errand
    bool sent = false;
    bool knockOnLanding = false;
    double goalX = 0;
    bool resident = false;
    bool leaving = false;
    bool alert = false;
    double phaseTime = 0; // s
    double walkSpeed = 0; // pt/s
    double direction = 1; // −1 or +1
};

// A self-building snowman run, and the fox's hearts. The world holds these only by presence so far.
struct SelfBuildRun {
    double age = 0;
};

struct FoxHeart {
    double x = 0;
    double y = 0;
    double age = 0;
};

} // namespace kelvara
