#pragma once

namespace kelvara {

// The jingle bells and the bell victory. The world holds these only by presence so far.
struct JingleBells {
    double x = 0;
    double y = 0;
};

struct BellVictory {
    double age = 0;
};

struct FallingBell {
    double x = 0;
    double y = 0;
    double vy = 0;
};

struct GoldSparkle {
    double x = 0;
    double y = 0;
    double age = 0;
};

struct Confetti {
    double x = 0;
    double y = 0;
    double age = 0;
};

} // namespace kelvara
