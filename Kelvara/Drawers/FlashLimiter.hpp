#pragma once
// Keeps large flashes to at most three in any one second, the common photosensitivity limit, also
// with reduce motion off. A flash is known by its onset on the world clock (now − its age); the first
// time an onset is seen it is admitted when fewer than three admitted onsets lie within a second of it
// (either side, so onsets found out of order still keep every second to three), and keeps that
// answer for its whole life. Small strobing lights are not asked. No allocation.

#include <array>
#include <cstddef>

namespace kelvara::app {

class FlashLimiter {
public:
    static constexpr int perSecond = 3;
    static constexpr double window = 1.0; // seconds
    // A large flash covers at least this share of the screen's shorter side with its diameter.
    static constexpr double largeShare = 0.25;

    // Whether the flash that began at onset (world seconds) may be drawn.
    bool admit(double onset);
    // Whether a flash of this diameter counts as large on a screen of this size.
    static bool isLarge(double diameter, double viewWidth, double viewHeight);
    void reset();

private:
    struct Decision {
        double onset = 0;
        bool admitted = false;
        bool used = false;
    };
    static constexpr std::size_t remembered = 64;
    std::array<Decision, remembered> decisions_ {};
};

} // namespace kelvara::app
