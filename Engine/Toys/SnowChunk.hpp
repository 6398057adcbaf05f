#pragma once

#include "Engine/Toys/Snowman.hpp"

#include <algorithm>
#include <cstdint>

namespace kelvara {

// A tumbling lump of snow burst off by a hard hit. It touches nothing and fades within a second.
struct SnowChunk {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double angle = 0; // degrees
    double spin = 0; // degrees per second; 0 with reduced motion
    double size = 0; // points
    bool big = false; // the first chunk of a burst
    double age = 0;
    double life = 0;

    // Opaque for the first half of its life, then fading linearly to 0.
    double opacity() const { return std::clamp(2 * (1 - age / life), 0.0, 1.0); }
};

// A hat or carrot knocked off a snowman: it flies spinning, lands on the first surface it drops onto,
// rests there while it fades and is removed.
struct SnowmanProp {
    // What was knocked off: a hat (the snowman's own, or a Santa hat when those were on) or the carrot.
    struct Kind {
        bool carrot = false;
        Snowman::Hat hat = Snowman::Hat::noHat; // meaningful for a hat only
        bool santa = false; // meaningful for a hat only

        static Kind hatOf(Snowman::Hat hat, bool santa) { return { false, hat, santa }; }
        static Kind theCarrot() { return { true, Snowman::Hat::noHat, false }; }

        bool operator==(const Kind& other) const
        {
            return carrot == other.carrot && (carrot || (hat == other.hat && santa == other.santa));
        }
    };

    Kind kind {};
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double angle = 0; // degrees, 0 at the knock
    double spin = 0; // degrees per second
    double facing = 1; // the snowman's, at the knock
    double headRadius = 0; // the snowman's top ball, at the knock
    double age = 0;
    bool resting = false;
    double restAge = 0;

    // Opaque while flying and for three seconds of rest, fading out during the fourth.
    double opacity() const { return resting ? std::clamp(4 - restAge, 0.0, 1.0) : 1.0; }
};

} // namespace kelvara
