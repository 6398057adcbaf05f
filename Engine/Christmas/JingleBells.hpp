#pragma once

#include "Engine/Core/Vec2.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace kelvara {

// One bell on its ribbon. Angles in radians (0 hangs straight down, positive swings toward +x).
struct JingleBell {
    double tieX = 0; // the ribbon's tie, from the anchor
    double length = 0; // ribbon length fully let out
    double radius = 0;
    double angle = 0;
    double spin = 0; // rad/s
};

// Three bells on ribbons hanging from a bow at the world's bells anchor.
struct JingleBells {
    enum class Phase : int { dropping, hanging, rising };

    static constexpr double bowWidth = 84;
    static constexpr double bowHeight = 55;
    static constexpr double bowCenterDrop = 26; // the bow's centre below the anchor
    static constexpr double tieDrop = 28; // every ribbon's tie below the anchor
    static constexpr double bowRadius = 29.4; // the bow as something a ball or the ground meets

    Phase phase = Phase::dropping;
    double phaseTime = 0;
    double extend = 0; // 0 retracted, 1 let out; overshoots 1 while dropping
    double opacity = 1;
    std::array<JingleBell, 3> bells {};
    int hits = 0;
    double lastRing = -10; // world time

    // A new set dropping in; the world passes its time as the seed, which picks the swing's direction.
    static JingleBells init(double seed);
};

// The distance from p to the segment a–b.
double distanceToSegment(Vec2 p, Vec2 a, Vec2 b);

// A bell victory: the celebration after a slingshot ball hits the bells.
struct BellVictory {
    double t = 0; // seconds since the winning hit; stands still while snow play melts
    double hitX = 0; // the centre of the bell that was hit
    double hitY = 0;
    int hitBell = 0; // 0...2; a bow hit counts as 1
    bool firstTry = false; // the first slingshot shot at this set won
    int wordSeed = 0; // 0...9999, picks the caption words
    bool burstDone = false;
    bool fell = false;
    bool confettiDone = false;
    bool santaSent = false;
};

// A bell (kind 0...2) or the bow (kind 3) falling after a victory, bursting a moment after it lands.
struct FallingBell {
    static constexpr int bowKind = 3;

    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double angle = 0;
    double spin = 0;
    int kind = 0;
    double radius = 0;
    double age = 0;
    std::optional<double> landedFor; // seconds at rest; none while falling
    double burstAfter = 0;
    bool bounced = false;
};

// One piece of the victory's confetti.
struct Confetti {
    static constexpr std::size_t limit = 130;

    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double angle = 0;
    double spin = 0;
    double flip = 0; // phase of the paper's turning
    double flipSpeed = 0;
    int colour = 0; // 0...3, the drawer's colours
    bool star = false;
    double size = 0;
    double age = 0;
    double life = 0;

    // In over the first sixth of a second, out over the last 0.6 s.
    double opacity() const;
};

} // namespace kelvara
