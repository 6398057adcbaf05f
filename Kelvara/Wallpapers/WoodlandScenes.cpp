// Snow paintings of cabins and woods.
#include "Kelvara/Wallpapers/SnowScenes.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace kelvara::app::snowscenes {

using namespace snowscenery;

// Everything here is painted back to front, each call covering what came before. The p.r draws run
// in sequence, so adding, removing or moving one changes each later tree.
void cabin(Painter& p)
{
    p.sky({ { 0, 0x9cc3e6 }, { 0.6, 0xd4e6f5 }, { 1, 0xf3f7fb } });
    p.glow({ 0.75 * p.W, 200 }, 260, 0xfff6dc, 0.6);
    p.ridge(0.003, 1, 40, 560, 0xbcd0e6);
    for (int i = 0, n = p.count(40); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(50, 90);
        // Takes over the 0.003, 1 and 40 given to the ridge, so the feet follow its line; change
        // both together.
        snowyFir(p, x, 600 - 40 * Painter::ridgeHeight(x, 0.003, 1), t, 0x5d7f86);
    }
    snowField(p, 0.004, 3, 30, 660, snowShade, deepShade);
    house(p, { 0.38 * p.W, 760, 240, 150, 0xb23a32, 0x5a2f2a, true });
    p.fill(QRectF(0.38 * p.W + 100, 680, 40, 80), 0x6b2a24);
    snowField(p, 0.006, 5, 16, 770, snow, snowShade);
    for (int i = 0, n = p.count(8); i < n; ++i) {
        const double x = p.r(0, p.W);
        // Keeps firs off the house, whose middle is 120 right of its left edge. A skipped fir has
        // drawn its place but not its size.
        if (std::abs(x - 0.38 * p.W - 120) < 220)
            continue;
        const double t = p.r(160, 240);
        snowyFir(p, x, 900, t, pine);
    }
    snowField(p, 0.009, 7, 10, 900, snow, snowShade);
    fallingSnow(p, 90, 956);
}

void forest(Painter& p)
{
    p.sky({ { 0, 0x3e5878 }, { 0.6, 0x7f98b4 }, { 1, 0xc9d6e4 } });
    for (int row = 0; row < 3; ++row) {
        const double base = 560 + 90 * row;
        const Rgb green = std::array<Rgb, 3> { 0x6f879e, 0x4f6a80, 0x2f4a52 }[static_cast<std::size_t>(row)];
        for (int i = 0, n = p.count(50 - 12 * row); i < n; ++i) {
            const double x = p.r(-40, p.W + 40);
            // Nearer rows grow by 1, 1.4 and 1.8, so the front firs measure 162 to 270.
            const double t = p.r(90, 150) * (1 + 0.4 * row);
            snowyFir(p, x, base + p.r(-10, 10), t, green);
        }
        // Haze over the row's feet, 500 to 620 for the first, laid before the next row so that
        // nearer trees stand clear.
        p.band(base - 60, 120, 0xdfe8f2, 0.35);
    }
    snowField(p, 0.004, 2, 12, 800, snow, snowShade);
    deer(p, 0.62 * p.W, 812, 110, 0x5b4636);
    snowField(p, 0.007, 6, 10, 880, snow, snowShade);
    fallingSnow(p, 200, 956);
}

void duskCabin(Painter& p)
{
    // Low sun on the left: the snow takes its gold, the shade turns lavender.
    constexpr Rgb litSnow = 0xfbe6d8;
    constexpr Rgb duskShade = 0xd2b4c8;
    p.sky({ { 0, 0x3d4f8a }, { 0.42, 0xc98aa0 }, { 0.7, 0xf4b878 }, { 1, 0xffd9a0 } });
    const QPointF sun(0.2 * p.W, 560);
    p.glow(sun, 460, 0xffd58a, 0.65);
    p.disc(sun, 96, 0xfff0c8);
    p.mountain(
        0.004, 2, 150, 610, 0x8a7aa8,
        [](double x) { return 500 + 12 * std::sin(0.04 * x + 2) + 7 * std::sin(0.12 * x); }, 0xf7d2c4, 0.85);
    snowField(p, 0.003, 1, 26, 650, litSnow, duskShade);
    for (int i = 0, n = p.count(36); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(50, 95);
        // Follows the snow field above through the same 0.003, 1 and 26, with the feet 14 below
        // its 650.
        p.fir(x, 664 - 26 * Painter::ridgeHeight(x, 0.003, 1), t, 0x4f4c74);
    }
    snowField(p, 0.004, 3, 22, 712, litSnow, duskShade);
    const double cx = 0.56 * p.W;
    // Painted before the house, which then covers the middle of the glow.
    p.glow({ cx + 130, 800 }, 280, warmLight, 0.3);
    house(p, { cx, 792, 260, 160, wood, 0x4a2e28, true });
    p.fill(QRectF(cx + 110, 722, 42, 70), 0x5a3524);
    // Inset by 4 on each side of the door, which leaves a frame.
    p.fill(QRectF(cx + 114, 726, 34, 62), warmLight, 0.55);
    // Six puffs climb from 545 to 345 while widening from 30 to 70, swaying at most 18 sideways.
    for (int i = 0; i < 6; ++i)
        p.glow({ cx + 187 + 18 * std::sin(i * 1.1), 545.0 - 40 * i }, 30 + 8 * i, 0xf3dede, 0.22);
    snowField(p, 0.007, 5, 14, 806, 0xfff3e8, duskShade);
    // Fixed places leave the middle open for the cabin; only the sizes are drawn.
    for (const double at : { 0.06, 0.16, 0.86, 0.95 }) {
        const double t = p.r(230, 330);
        snowyFir(p, at * p.W, 900, t, 0x3f5a58);
    }
    snowField(p, 0.009, 7, 10, 904, 0xfff3e8, duskShade);
    fallingSnow(p, 40, 956);
}

} // namespace kelvara::app::snowscenes
