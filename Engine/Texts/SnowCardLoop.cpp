/*
 * Computes the moving parts of an animated snow card and the placement of its picture. Each moving
 * value starts from phase, and whatever oscillates completes a whole number of cycles per loop, so
 * the last frame runs into the first without a jump. Scatter comes from hashing an index instead
 * of a random generator, so a frame can be computed alone and in any order. The SnowCardFit
 * functions share one scale rule, which keeps points attached to the picture.
 */
#include "Engine/Texts/SnowCardLoop.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// The result is also positive for negative input: -0.25 gives 0.75.
double fract(double x)
{
    return x - std::floor(x);
}

double hash(double n, double key)
{
    return fract(std::sin(n * key) * 43758.5453);
}

// Fall is a share of the card's height; sway, radius and spread are sizes on a card 1080 wide;
// alpha is the peak before fading.
struct FlakeTier {
    int end; // flakes below this index belong to the tier
    double fall;
    double sway;
    double radius;
    double spread;
    double alpha;
    bool soft;
};

// The ends must ascend, since tierOf takes the first tier whose end lies above the index: 63 is in
// the first, 64 in the second.
constexpr FlakeTier tiers[] = {
    { 64, 0.2, 8, 2.6, 1.6, 0.62, false },
    { 102, 0.32, 14, 4.4, 2.4, 0.85, false },
    { 120, 0.46, 24, 8.5, 5, 0.92, true },
};

const FlakeTier& tierOf(int index)
{
    for (const FlakeTier& tier : tiers) {
        if (index < tier.end)
            return tier;
    }
    return tiers[2];
}

} // namespace

double SnowCardLoop::phase(double t)
{
    return fract(t / duration);
}

void SnowCardLoop::fillFlakes(std::vector<SnowCardFlake>& flakes, double t, double width, double height)
{
    flakes.clear();
    flakes.reserve(flakeCount);
    const double s = width / 1080;
    const double v = phase(t);
    for (int i = 0; i < flakeCount; ++i) {
        // Counting from 1 matters: with n = 0 every hash would be 0.
        const double n = i + 1;
        const double a = hash(n, 12.9898);
        const double b = hash(n, 78.233);
        const double c = hash(n, 39.425);
        const double d = hash(n, 4.133);
        const FlakeTier& tier = tierOf(i);
        const double fall = tier.fall * height;
        const double p = fract(d + v);
        // One or two whole sways per loop; a fraction would make x jump at the wrap.
        const double k = c > 0.5 ? 2 : 1;
        SnowCardFlake flake;
        flake.x = a * width + std::sin(twoPi * (b + k * v)) * tier.sway * s;
        // The path reaches from 0.15 of the fall above the card to 0.15 below it, depending on b.
        flake.y = b * (height - 0.7 * fall) - 0.15 * fall + p * fall;
        flake.radius = (tier.radius + tier.spread * c) * s;
        // Fades over the first and last 14% of the fall, so the flake is invisible when p wraps
        // and y jumps back up. At p = 0.07 it has half its alpha.
        flake.alpha = tier.alpha * std::min(1.0, std::min(p, 1 - p) / 0.14);
        flake.soft = tier.soft;
        flakes.push_back(flake);
    }
}

const std::vector<SnowCardStar>& SnowCardLoop::stars()
{
    static const std::vector<SnowCardStar> list = {
        { 0.232, 0.104, 0.075 },
        { 0.916, 0.232, 0.065 },
        { 0.876, 0.402, 0.05 },
        { 0.11, 0.176, 0.035 },
        { 0.061, 0.298, 0.035 },
        { 0.145, 0.503, 0.032 },
        { 0.06, 0.045, 0.022 },
        { 0.356, 0.031, 0.022 },
        { 0.438, 0.074, 0.02 },
        { 0.722, 0.244, 0.02 },
        { 0.586, 0.301, 0.02 },
        { 0.719, 0.364, 0.02 },
        { 0.944, 0.457, 0.02 },
        { 0.187, 0.214, 0.02 },
        { 0.829, 0.202, 0.02 },
    };
    return list;
}

double SnowCardLoop::twinkle(int index, double t)
{
    const double q = fract(std::sin((index + 1.0) * 91.7) * 43758.5453);
    // Gives 1 to 3 flashes per loop; the double modulo keeps this true for a negative index, so -1
    // gives 3.
    const int speed = (index % 3 + 3) % 3 + 1;
    const double w = std::sin(twoPi * (q + speed * phase(t)));
    // The fourth power narrows each flash, and the negative half of the wave stays dark.
    return w > 0 ? w * w * w * w : 0;
}

double SnowCardLoop::light(double t)
{
    const double x = twoPi * phase(t);
    // The three waves add up to at most 0.48, so the value stays between 0.02 and 0.98 before the
    // clamp.
    const double value
        = 0.5 + 0.22 * std::sin(3 * x) + 0.16 * std::sin(7 * x + 1.3) + 0.1 * std::sin(13 * x + 2.1);
    return std::clamp(value, 0.0, 1.0);
}

std::optional<double> SnowCardLoop::glint(double t)
{
    const double x = phase(t) * duration;
    if (x >= 1.2 && x <= 2.6)
        return (x - 1.2) / 1.4;
    return std::nullopt;
}

double SnowCardLoop::warmLight(double red, double green, double blue)
{
    if (!(red > 0.75 && green > 0.5))
        return 0;
    // Yellowish colours score, neutral ones do not: (1, 0.8, 0.4) gives 0.22 / 0.3, about 0.73,
    // while white falls below zero and is clamped to 0.
    return std::clamp(((red + green) * 0.5 - blue - 0.28) / 0.3, 0.0, 1.0);
}

SnowCardRect SnowCardFit::aspectFill(
    SnowCardAlign align, double w, double h, double targetWidth, double targetHeight)
{
    if (!(w > 0 && h > 0))
        return { 0, 0, targetWidth, targetHeight };
    // The larger ratio covers both sides and lets the other overflow: a 1000 × 1000 picture on
    // 1080 × 1920 is scaled by 1.92 and starts at x = -420.
    const double scale = std::max(targetWidth / w, targetHeight / h);
    const double y = align == SnowCardAlign::top ? 0 : (targetHeight - h * scale) / 2;
    return { (targetWidth - w * scale) / 2, y, w * scale, h * scale };
}

Vec2 SnowCardFit::point(
    SnowCardAlign align, double u, double v, double w, double h, double targetWidth, double targetHeight)
{
    if (!(w > 0 && h > 0))
        return { u * targetWidth, v * targetHeight };
    // Scale and offsets must match aspectFill, or points drift off the picture.
    const double scale = std::max(targetWidth / w, targetHeight / h);
    const double top = align == SnowCardAlign::top ? 0 : (targetHeight - h * scale) / 2;
    return { u * w * scale + (targetWidth - w * scale) / 2, v * h * scale + top };
}

} // namespace kelvara
