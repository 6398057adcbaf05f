#pragma once

#include "Engine/Core/Vec2.hpp"

#include <cstdint>

namespace kelvara {

// A thin elliptical plate (thickness 1/8 of its length) falling through still air in a vertical plane:
// flutter, glide, tumble and spin come out of the dynamics. Lengths are in half-lengths of the plate, time in
// its own unit; x to the right, y upward. u runs along the chord, v across it.
struct FallingPlate {
    double u = 0;
    double v = -0.5;
    double cos = 1;
    double sin = 0;
    double spin = 0;
    double mass = 2;
    double massAlong = 2.015625;
    double massAcross = 3;
    double inertia = 1.136749267578125;

    FallingPlate() = default;
    // inertiaFactor scales the plate's own moment of inertia; the fluid's share is fixed.
    FallingPlate(double mass, double inertiaFactor, double angle, double spin, double u, double v);

    double angle() const;
    Vec2 velocity() const;
    // Changes the spin by delta, kept within ±6.
    void nudge(double delta);
    // One integration step; a blown-up state is reset to a calm level fall.
    void step(double h);
    // Integrates over dt in steps of at most 0.1 and returns the displacement; dt <= 0 changes nothing.
    Vec2 advance(double dt);

    bool operator==(const FallingPlate&) const = default;
};

// Soft speed limit around an item's cruise speed: untouched up to 1.3 × cruise, never reaching 1.9 × cruise.
namespace FoliagePace {
inline constexpr double knee = 1.3;
inline constexpr double ceiling = 1.9;
// The factor to multiply a velocity of magnitude speed by.
double scale(double speed, double cruise);
} // namespace FoliagePace

// The lit 3-D attitude of a leaf or petal for drawing. Axes projected onto the screen (x right, y down);
// light and view directions in the item's own frame (across, tip, normal).
struct FoliagePose {
    double acrossX = 0;
    double acrossY = 0;
    double tipX = 0;
    double tipY = 0;
    double normalX = 0;
    double normalY = 0;
    double lightX = 0;
    double lightY = 0;
    double lightZ = 0;
    double viewX = 0;
    double viewY = 0;
    double viewZ = 0;

    // From the upper left and the front, in screen axes (right, up, toward the viewer).
    static constexpr double light[3] = { -0.3522082237986393, 0.7547319081399414, 0.5534700659692904 };

    FoliagePose() = default;
    // Angles in radians, through the library sine and cosine.
    FoliagePose(double yaw, double pitch, double heading, double elevation);
    // The same from ready sines and cosines, so that per-item callers can use the fast ones.
    static FoliagePose fromSines(double cosYaw, double sinYaw, double cosPitch, double sinPitch,
        double cosHeading, double sinHeading, double cosElevation, double sinElevation);

    bool showsFront() const { return viewZ >= 0; }
    // On-screen vertical half-extent of a body with half-sizes 1 (tip), a (across) and b (normal).
    double verticalReach(double a, double b) const;

    bool operator==(const FoliagePose&) const = default;
};

// An item lying on a pile: the landing blend, the rock, the slide and the flips.
struct Lying {
    std::uint32_t pileID = 0;
    double offset = 0; // pt from the pile's originX
    double settled = 0; // 0...1 over 0.4 s
    FoliagePose pose;
    double yaw = 0;
    double heading = 0;
    double fromPitch = 0;
    double pitch = 0; // a whole multiple of π
    double fromElevation = 0;
    double elevation = 0;
    double slide = 0; // pt/s along the pile
    double rock = 0;
    double age = 0;
    double roll = 0;
    double rollTarget = 0;

    bool isSettling() const { return settled < 1 || age < 1.2 || slide != 0 || roll != rollTarget; }
    bool isShifting() const { return settled >= 1 && (slide != 0 || roll != rollTarget); }
    bool showsFront() const { return pose.showsFront(); }

    // Advances the resting animation; an item fully at rest costs only the test.
    void advance(double dt);

    bool operator==(const Lying&) const = default;
};

} // namespace kelvara
