// Snow paintings of cabins and woods.
#include "Kelvara/Wallpapers/SnowScenes.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace kelvara::app::snowscenes {

using namespace snowscenery;

void cabin(Painter& p)
{
    p.sky({ { 0, 0x9cc3e6 }, { 0.6, 0xd4e6f5 }, { 1, 0xf3f7fb } });
    p.glow({ 0.75 * p.W, 200 }, 260, 0xfff6dc, 0.6);
    p.ridge(0.003, 1, 40, 560, 0xbcd0e6);
    for (int i = 0, n = p.count(40); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(50, 90);
        snowyFir(p, x, 600 - 40 * Painter::ridgeHeight(x, 0.003, 1), t, 0x5d7f86);
    }
    snowField(p, 0.004, 3, 30, 660, snowShade, deepShade);
    house(p, { 0.38 * p.W, 760, 240, 150, 0xb23a32, 0x5a2f2a, true });
    p.fill(QRectF(0.38 * p.W + 100, 680, 40, 80), 0x6b2a24);
    snowField(p, 0.006, 5, 16, 770, snow, snowShade);
    for (int i = 0, n = p.count(8); i < n; ++i) {
        const double x = p.r(0, p.W);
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
            const double t = p.r(90, 150) * (1 + 0.4 * row);
            snowyFir(p, x, base + p.r(-10, 10), t, green);
        }
        p.band(base - 60, 120, 0xdfe8f2, 0.35);
    }
    snowField(p, 0.004, 2, 12, 800, snow, snowShade);
    deer(p, 0.62 * p.W, 812, 110, 0x5b4636);
    snowField(p, 0.007, 6, 10, 880, snow, snowShade);
    fallingSnow(p, 200, 956);
}

} // namespace kelvara::app::snowscenes
