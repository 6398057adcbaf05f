/*
 * Derives the fox's picture, its height off the ground and its lean from the phase, timers and
 * distance walked, changing nothing. The walking code moves the record on; art, lift and petLean
 * read it, so they agree as long as they are asked about the same state.
 */
#include "Engine/Fox/Visitor.hpp"

#include "Engine/Fox/FoxGait.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// The fox's looks, lift and lean: pure functions of its record, asked by the drawing and the hit tests.

namespace kelvara {

namespace {

constexpr double pi = std::numbers::pi;

// Tied to distance rather than time, so the legs stop when the fox does: 29 pt walked is one
// cycle.
double trotPhase(const Visitor& fox)
{
    return fox.walked / FoxGait::strideLength * 2 * pi;
}

// A fast walk off the screen does not count, as only wandering is tested.
bool isDashing(const Visitor& fox)
{
    return fox.phase == Visitor::Phase::wandering && fox.walkSpeed > 90;
}

} // namespace

FoxArt Visitor::art() const
{
    using Name = FoxArt::PoseName;
    switch (phase) {
    case Phase::walkingIn:
        return FoxArt::trot(trotPhase(*this));
    case Phase::jumping:
        return FoxArt::pose(Name::pounce);
    case Phase::celebrating:
        return FoxArt::pose(Name::happy);
    case Phase::walkingOut:
        return carryingStar ? FoxArt::pose(Name::star) : FoxArt::trot(trotPhase(*this));
    case Phase::wandering:
        // A dash opens with the run pose for half a second, which outlasts the 0.35-second leap in
        // lift(), and then trots.
        return isDashing(*this) && phaseTime < 0.5 ? FoxArt::pose(Name::run) : FoxArt::trot(trotPhase(*this));
    case Phase::sitting:
        return FoxArt::pose(alert ? Name::startled : Name::sit);
    case Phase::napping:
        return FoxArt::pose(Name::sleep);
    case Phase::hitBySnow: {
        if (phaseTime < shakeOffStart)
            return FoxArt::pose(Name::startled);
        const double t = phaseTime - shakeOffStart;
        // Fades from full strength to none; the clamp covers a phase that lasts longer than the
        // shake.
        return FoxArt::shake(t, std::max(0.0, 1 - t / shakeOffTime));
    }
    case Phase::sniffing:
        return FoxArt::pose(Name::sniff);
    case Phase::flicking:
        // Just above 0.6: the first 0.2 s after a flick, whose timer restarts at 0.8.
        return FoxArt::pose(timer > std::nextafter(0.6, 1.0) ? Name::pounce : Name::crouch);
    case Phase::catching:
        return FoxArt::pose(Name::sit);
    case Phase::petted:
        return FoxArt::pose(Name::pet);
    }
    return FoxArt::pose(Name::sit);
}

// Points above fox.y, to be subtracted since y grows downward. The absolute sines give repeated
// hops, one per 0.325 seconds when celebrating and one per 46 pt with the star; the plain sines
// give a single arc ending at 0.
double Visitor::lift() const
{
    switch (phase) {
    case Phase::celebrating:
        return 18 * std::fabs(std::sin(phaseTime * pi * 2 / 0.65));
    case Phase::walkingOut:
        return carryingStar ? 9 * std::fabs(std::sin(walked / 46 * pi)) : 0;
    case Phase::wandering:
        return isDashing(*this) && phaseTime < 0.35 ? 24 * std::sin(phaseTime / 0.35 * pi) : 0;
    case Phase::hitBySnow:
        return phaseTime < shakeOffStart ? 15 * std::sin(phaseTime / shakeOffStart * pi) : 0;
    default:
        return 0;
    }
}

double Visitor::petLean() const
{
    if (phase != Phase::petted)
        return 0;
    // Leans in over 0.35 seconds, then sways between 0.04 and 0.10 until the linger after release
    // begins. petSide gives the sign.
    double lean = std::min(phaseTime / 0.35, 1.0) * 0.07;
    if (petHeld || timer > pettingLinger)
        lean += 0.03 * std::sin(2.6 * phaseTime);
    return lean * petSide;
}

} // namespace kelvara
