// Snow paintings of towns and roofs.
#include "Kelvara/Wallpapers/SnowScenes.hpp"

#include "Kelvara/Wallpapers/SnowFigures.hpp"
#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace kelvara::app::snowscenes {

using namespace snowscenery;

// Painted from the sky forwards. December adds its lights and wreath before the flakes, so that
// the snow falls in front of them; that block itself calls neither p.r nor p.u.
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
    // The clip keeps the snow layers on the roof. It has to be lifted before the chimney, which
    // rises above the roofline.
    p.g.setClipPath(roof);
    p.band(640, 90, snow, 1);
    p.ridge(0.01, 2, 6, 790, snowShade);
    p.ridge(0.012, 4, 5, 830, snow);
    p.g.restore();
    const double cx = 0.3 * p.W;
    p.fill(QRectF(cx, 560, 70, 170), 0x7a3b2e);
    p.fill(QRectF(cx - 8, 548, 86, 22), 0x6b3026);
    p.fill(QRectF(cx - 10, 536, 90, 16), snow);
    // Six puffs climb 42 units at a time, from 500 to 290, and grow from 34 to 74 while the sine
    // sways them by up to 14.
    for (int i = 0; i < 6; ++i)
        p.glow({ cx + 35 + 14 * std::sin(i * 1.3), 500.0 - 42 * i }, 34 + 8 * i, 0xc9d3e6, 0.22);
    if (december) {
        // A string of lights along the near roof's ridge and a wreath on the chimney.
        constexpr std::array<Rgb, 4> bulbs { 0xc62f3e, 0xf2c14e, 0x2e6b4e, 0xdbe8ff };
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            // t is the share of the way from -10 to W + 10, and y follows the polygon's two upper
            // edges, from 760 up to 660 and down again to 740: bulb 12 has t = 0.3 and y = 760 -
            // 48.4 = 711.6. A change to the roof's corners has to be repeated here.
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
        // The fir follows the slope just painted, as f, k and the factor 18 repeat its values,
        // with its foot set 10 units lower (700 against 690). Change them together.
        snowyFir(p, x, 700 - 18 * Painter::ridgeHeight(x, 0.005, 2), t, deepPine);
    }
    constexpr std::array<Rgb, 4> walls { 0x9c5b3b, 0xc9a27a, 0x7d4a34, 0xb86a4a };
    for (int i = 0, n = p.count(9); i < n; ++i) {
        const double x = p.r(0, p.W - 120);
        const double w = p.r(80, 130);
        const Rgb wall = p.pick(walls);
        const bool chimney = p.u() < 0.6;
        // The houses come before the near slope, so its snow lies in front of them. The walls are
        // 0.7 of the width, 70 high for a width of 100.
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

namespace {

constexpr Rgb darkWood = 0x6b4430;

// A market hut: a striped awning over a lit counter of goods, a snowy roof above.
void stall(Painter& p, double x, double groundY, double w, Rgb stripe)
{
    // For w = 200 and groundY = 900 the walls are 144 high, the top is at 756 and the roof's ridge
    // at 692. market() works out that ridge again with the same 0.72 and 0.32 to hang its lights.
    const double h = 0.72 * w;
    const double top = groundY - h;
    snowyRoof(p, x - 0.1 * w, x + 1.1 * w, top, top - 0.32 * w, 0x5a2f2a);
    p.fill(QRectF(x, top, w, h), wood);
    p.fill(QRectF(x + 0.86 * w, top, 0.14 * w, h), darkWood);
    const QRectF opening(x + 0.1 * w, top + 0.3 * h, 0.76 * w, 0.38 * h);
    p.glow(opening.center(), 0.8 * w, warmLight, 0.4);
    p.fill(opening, 0xffc978);
    constexpr std::array<Rgb, 3> goods { red, gold, pine };
    for (int i = 0; i < 6; ++i) {
        const double gx = opening.left() + (i + 0.5) * opening.width() / 6;
        p.disc(
            { gx, opening.bottom() - 0.06 * w }, 0.09 * w, goods[static_cast<std::size_t>(i) % goods.size()]);
    }
    p.fill(QRectF(x - 0.02 * w, opening.bottom(), 1.04 * w, 0.06 * w), darkWood);
    p.fill(QRectF(x - 0.02 * w, opening.bottom() - 0.02 * w, 1.04 * w, 0.03 * w), snow);
    // The awning's stripes end in scallops.
    const int stripes = 8;
    const double sw = 1.1 * w / stripes;
    for (int i = 0; i < stripes; ++i) {
        const Rgb rgb = i % 2 == 0 ? stripe : snow;
        const double sx = x - 0.05 * w + i * sw;
        // The extra half unit overlaps the next stripe, so no hairline opens between them at
        // fractional positions.
        p.fill(QRectF(sx, top + 0.12 * h, sw + 0.5, 0.16 * h), rgb);
        p.disc({ sx + sw / 2, top + 0.28 * h }, sw, rgb);
    }
}

// Bulbs hung in a sagging string between two points.
void lightString(Painter& p, QPointF from, QPointF to, double sag)
{
    constexpr std::array<Rgb, 4> bulbs { red, gold, 0x7fd1a0, ice };
    QPen wire(p.colour(0x3a2f3a, 0.7));
    wire.setWidthF(1.5);
    p.g.setPen(wire);
    p.g.setBrush(Qt::NoBrush);
    QPainterPath path;
    // A quadratic curve passes halfway between the chord and its control point, so 2 * sag here
    // lets the middle of the string hang by sag: 26 takes a control point 52 lower.
    const QPointF middle = (from + to) / 2 + QPointF(0, 2 * sag);
    path.moveTo(from);
    path.quadTo(middle, to);
    p.g.drawPath(path);
    p.g.setPen(Qt::NoPen);
    // Counting from 1 to 11 leaves both ends free of bulbs, and using the same curve formula as
    // quadTo keeps them along the wire.
    for (int i = 1; i < 12; ++i) {
        const double t = i / 12.0;
        const QPointF at = (1 - t) * (1 - t) * from + 2 * (1 - t) * t * middle + t * t * to;
        const Rgb bulb = bulbs[static_cast<std::size_t>(i) % bulbs.size()];
        p.glow(at + QPointF(0, 5), 14, bulb, 0.55);
        p.disc(at + QPointF(0, 5), 6, bulb);
    }
}

} // namespace

void market(Painter& p)
{
    p.sky({ { 0, 0x1b2550 }, { 0.55, 0x3c3f78 }, { 1, 0x7a5a86 } });
    p.stars(120, true, 380, 0.7);
    // The town behind the square.
    for (double x = -20; x < p.W;) {
        const double w = p.r(100, 170);
        const double h = p.r(90, 170);
        house(p, { x, 660, w, h, 0x4a4f80, 0x363866, p.u() < 0.5 });
        x += w + p.r(0, 24);
    }
    snowField(p, 0.004, 2, 8, 664, snowShade, deepShade);
    // The square's tree in the middle, hung with baubles, a star on top.
    const double tx = 0.5 * p.W;
    const double treeBase = 880;
    const double treeHeight = 520;
    p.glow({ tx, 600 }, 340, warmLight, 0.3);
    snowyFir(p, tx, treeBase, treeHeight, pine);
    p.fill(QRectF(tx - 0.03 * treeHeight, treeBase - 0.06 * treeHeight, 0.06 * treeHeight, 0.08 * treeHeight),
        wood);
    constexpr std::array<Rgb, 3> baubles { red, gold, ice };
    for (int i = 0; i < 46; ++i) {
        const double y = p.r(treeBase - 0.86 * treeHeight, treeBase - 0.08 * treeHeight);
        // The tree's tip is at 360, and the reach is 0.34 of the distance below it: about 25 at y
        // = 433 and 163 at y = 838. It needs y drawn first, and the 0.8 below keeps bauble centres
        // in from the edge.
        const double reach = 0.34 * (y - treeBase + treeHeight);
        const double bx = tx + p.r(-0.8, 0.8) * reach;
        const Rgb bauble = p.pick(baubles);
        p.glow({ bx, y }, 16, bauble == red ? warmLight : bauble, 0.5);
        p.disc({ bx, y }, 11, bauble);
    }
    const QPointF top(tx, treeBase - treeHeight - 8);
    p.glow(top, 90, gold, 0.55);
    star(p, top, 34, gold);
    // Stalls along both sides of the tree, out to the edges.
    constexpr std::array<Rgb, 2> stripes { red, pine };
    // Runs on across both sides, so the stripe colours keep alternating from the last left stall
    // to the first right one.
    int n = 0;
    for (const int side : { -1, 1 }) {
        double edge = tx + side * 190;
        QPointF last(edge, 600);
        // Stalls are laid outwards from 190 beside the tree until the edge is 200 past the
        // picture; each turn moves it by at least 190 + 30, so the loop ends.
        while (side < 0 ? edge > -200 : edge < p.W + 200) {
            const double w = p.r(190, 240);
            const double x = side < 0 ? edge - w : edge;
            stall(p, x, 900, w, stripes[static_cast<std::size_t>(n++) % stripes.size()]);
            const QPointF peak(x + w / 2, 900 - 0.72 * w - 0.32 * w);
            lightString(p, last, peak, 26);
            last = peak;
            edge += side * (w + p.r(30, 60));
        }
    }
    snowField(p, 0.006, 4, 8, 906, snow, snowShade);
    fallingSnow(p, 140, 956);
}

} // namespace kelvara::app::snowscenes
