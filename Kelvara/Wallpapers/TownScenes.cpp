// Snow paintings of towns and roofs.
#include "Kelvara/Wallpapers/SnowScenes.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace kelvara::app::snowscenes {

using namespace snowscenery;

void rooftop(Painter& p, bool december)
{
    p.sky({ { 0, 0x0b1633 }, { 0.55, 0x23335e }, { 1, 0x3d4f7f } });
    p.stars(220, true, 520, 0.8);
    const double mx = 0.78 * p.W;
    p.glow({ mx, 170 }, 170, 0xdbe6ff, 0.3);
    p.disc({ mx, 170 }, 70, 0xf3f6ff);
    p.ridge(0.003, 1, 30, 640, 0x2b3a63);
    // Distant roofs.
    for (double x = -20; x < p.W;) {
        const double w = p.r(90, 170);
        const double h = p.r(60, 130);
        house(p, { x, 720, w, h, 0x34426b, 0x27335a, p.u() < 0.4 });
        x += w + p.r(10, 40);
    }
    // The near roof with its chimney across the lower third.
    QPainterPath roof;
    roof.moveTo(-10, 956);
    roof.lineTo(-10, 760);
    roof.lineTo(0.62 * p.W, 660);
    roof.lineTo(p.W + 10, 740);
    roof.lineTo(p.W + 10, 956);
    roof.closeSubpath();
    p.g.fillPath(roof, p.colour(0x5a2f2a));
    p.g.save();
    p.g.setClipPath(roof);
    p.band(640, 90, snow, 1);
    p.ridge(0.01, 2, 6, 790, snowShade);
    p.ridge(0.012, 4, 5, 830, snow);
    p.g.restore();
    const double cx = 0.3 * p.W;
    p.fill(QRectF(cx, 560, 70, 170), 0x7a3b2e);
    p.fill(QRectF(cx - 8, 548, 86, 22), 0x6b3026);
    p.fill(QRectF(cx - 10, 536, 90, 16), snow);
    for (int i = 0; i < 6; ++i)
        p.glow({ cx + 35 + 14 * std::sin(i * 1.3), 500.0 - 42 * i }, 34 + 8 * i, 0xc9d3e6, 0.22);
    if (december) {
        // A string of lights along the near roof's ridge and a wreath on the chimney.
        constexpr std::array<Rgb, 4> bulbs { 0xc62f3e, 0xf2c14e, 0x2e6b4e, 0xdbe8ff };
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            const QPointF at = t < 0.62 * p.W / (p.W + 10)
                ? QPointF(-10 + t * (p.W + 20), 760 - 100 * t / 0.62)
                : QPointF(-10 + t * (p.W + 20), 660 + 80 * (t - 0.62) / 0.38);
            const Rgb bulb = bulbs[static_cast<std::size_t>(i) % bulbs.size()];
            p.glow(at + QPointF(0, 12), 18, bulb, 0.5);
            p.disc(at + QPointF(0, 12), 8, bulb);
        }
        p.g.setBrush(Qt::NoBrush);
        QPen wreath(p.colour(pine));
        wreath.setWidthF(10);
        p.g.setPen(wreath);
        p.g.drawEllipse(QPointF(cx + 35, 630), 22, 22);
        p.disc({ cx + 35, 652 }, 12, 0xc62f3e);
    }
    fallingSnow(p, 260, 956);
}

void village(Painter& p)
{
    p.sky({ { 0, 0x6f8fc0 }, { 0.5, 0xc7a6c4 }, { 1, 0xf4c9a8 } });
    p.glow({ 0.3 * p.W, 520 }, 360, 0xffe7c4, 0.45);
    p.mountain(
        0.004, 1, 170, 520, 0x7d8fb3,
        [](double x) { return 420 + 14 * std::sin(0.03 * x + 1) + 8 * std::sin(0.11 * x); }, snow, 0.85);
    p.mountain(
        0.007, 4, 110, 600, 0x5f7298,
        [](double x) { return 540 + 10 * std::sin(0.05 * x + 4) + 6 * std::sin(0.13 * x + 4); }, snowShade,
        0.8);
    snowField(p, 0.005, 2, 18, 690, snowShade, deepShade);
    for (int i = 0, n = p.count(24); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(50, 90);
        snowyFir(p, x, 700 - 18 * Painter::ridgeHeight(x, 0.005, 2), t, deepPine);
    }
    constexpr std::array<Rgb, 4> walls { 0x9c5b3b, 0xc9a27a, 0x7d4a34, 0xb86a4a };
    for (int i = 0, n = p.count(9); i < n; ++i) {
        const double x = p.r(0, p.W - 120);
        const double w = p.r(80, 130);
        const Rgb wall = p.pick(walls);
        const bool chimney = p.u() < 0.6;
        house(p, { x, 790, w, 0.7 * w, wall, 0x4a2e28, chimney });
    }
    snowField(p, 0.008, 5, 14, 800, snow, snowShade);
    for (int i = 0, n = p.count(10); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(120, 180);
        snowyFir(p, x, 956 - 10 * Painter::ridgeHeight(x, 0.008, 5), t, pine);
    }
    fallingSnow(p, 120, 956);
}

} // namespace kelvara::app::snowscenes
