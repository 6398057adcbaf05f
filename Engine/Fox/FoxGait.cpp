/*
 * Computes the fox's trot and shake as sine waves written into the rig's channel buffer. Both
 * movements first clear the buffer through prepare and stop there if it refuses; then they write
 * the channels they use, scaled by strength, and leave the rest at 0. Nothing is remembered
 * between calls, so equal arguments give equal poses.
 */
#include "Engine/Fox/FoxGait.hpp"

#include "Engine/Fox/RigDefinition.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::FoxGait {
namespace {

// Zeroes the buffer; whether there is room and strength to write the movement.
bool prepare(std::span<double> channels, double strength)
{
    std::fill(channels.begin(), channels.end(), 0.0);
    return channels.size() >= static_cast<std::size_t>(MotionChannels::count) && strength > 0;
}

// Does no bounds check of its own; call it only after prepare has returned true.
void set(std::span<double> channels, MotionChannel channel, double value)
{
    channels[static_cast<std::size_t>(MotionChannels::index(channel))] = value;
}

} // namespace

void trot(std::span<double> channels, double phase, double s)
{
    if (!prepare(channels, s))
        return;
    // The front near and back far legs follow p, the other two q, half a cycle later. A lower leg
    // bends only while its upper leg's angle is growing: at p = 0 and full strength the front near
    // one is at -28, the back near one at 26, the other two at 0. The tail segments lag by 0.8,
    // 1.4 and 2 radians with growing swing, so a wave runs toward the tip.
    const double p = phase;
    const double q = p + std::numbers::pi;
    const double cosP = std::cos(p);
    const double cosQ = std::cos(q);
    set(channels, MotionChannel::body, s * (1.2 * std::sin(2 * p)));
    set(channels, MotionChannel::head, s * (2.5 * std::sin(2 * p + 0.6)));
    set(channels, MotionChannel::tail1, s * (5 * std::sin(p - 0.8)));
    set(channels, MotionChannel::tail2, s * (7 * std::sin(p - 1.4)));
    set(channels, MotionChannel::tail3, s * (9 * std::sin(p - 2)));
    set(channels, MotionChannel::frontNearUpper, s * (22 * std::sin(p)));
    set(channels, MotionChannel::frontNearLower, s * (cosP >= 0 ? -28 * cosP : 0.0));
    set(channels, MotionChannel::frontFarUpper, s * (22 * std::sin(q)));
    set(channels, MotionChannel::frontFarLower, s * (cosQ >= 0 ? -28 * cosQ : 0.0));
    set(channels, MotionChannel::backNearUpper, s * (-20 * std::sin(q)));
    set(channels, MotionChannel::backNearLower, s * (cosQ <= 0 ? -26 * cosQ : 0.0));
    set(channels, MotionChannel::backFarUpper, s * (-20 * std::sin(p)));
    set(channels, MotionChannel::backFarLower, s * (cosP <= 0 ? -26 * cosP : 0.0));
    set(channels, MotionChannel::bob, s * (26 * std::abs(std::sin(p))));
}

void shake(std::span<double> channels, double time, double s)
{
    if (!prepare(channels, s))
        return;
    // Nine full turns per second. At 1/36 s the sine peaks, so at full strength the body is at 7
    // while the head counters at -9.
    const double w = 2 * time * std::numbers::pi * 9;
    const double c = s * std::sin(w);
    set(channels, MotionChannel::body, 7 * c);
    set(channels, MotionChannel::head, -9 * c);
    set(channels, MotionChannel::tail1, s * 16 * std::sin(w - 0.8));
    set(channels, MotionChannel::frontNearUpper, -4 * c);
    set(channels, MotionChannel::frontFarUpper, 4 * c);
    set(channels, MotionChannel::backNearUpper, 3 * c);
    set(channels, MotionChannel::backFarUpper, -3 * c);
    set(channels, MotionChannel::bob, 10 * std::abs(c));
}

} // namespace kelvara::FoxGait
