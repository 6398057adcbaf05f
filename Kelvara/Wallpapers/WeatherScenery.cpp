/*
 * Draws pieces of wallpaper scenery, from fireworks and rain to trams and temples, onto a shared
 * Painter. Y grows downward, so whatever stands on the ground is placed by subtracting from
 * groundY, and each piece is layered back to front: a later call covers an earlier one. Pieces
 * that vary take their values from the painter's r, u and pick, so the order of those calls
 * decides which value lands where. The pen is shared state too: code that sets one puts NoPen
 * back, so that later shapes get no outline.
 */
#include "Kelvara/Wallpapers/WeatherScenery.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace kelvara::app::snowscenery {

namespace {

constexpr Rgb iron = 0x2b2f3a;
constexpr Rgb templeRed = 0xb8322f;
constexpr Rgb temple = 0xf1e4cc;
constexpr Rgb tile = 0x3d4656;

// A roof whose eaves sweep up at both ends, from `left` to `right`, its ridge `rise` above eaveY.
void sweptRoof(Painter& p, double left, double right, double eaveY, double rise, Rgb rgb)
{
    // With left 0, right 100, eaveY 50 and rise 20, the tips lie at (-4, 47.6) and (104, 47.6),
    // outside the given span, and the ridge runs at y 30 from x 34 to 66.
    const double w = right - left;
    QPainterPath roof;
    roof.moveTo(left - 0.04 * w, eaveY - 0.12 * rise);
    roof.quadTo(left + 0.12 * w, eaveY + 0.1 * rise, left + 0.22 * w, eaveY - 0.5 * rise);
    roof.lineTo(left + 0.34 * w, eaveY - rise);
    roof.lineTo(right - 0.34 * w, eaveY - rise);
    roof.lineTo(right - 0.22 * w, eaveY - 0.5 * rise);
    roof.quadTo(right - 0.12 * w, eaveY + 0.1 * rise, right + 0.04 * w, eaveY - 0.12 * rise);
    roof.closeSubpath();
    p.g.fillPath(roof, p.colour(rgb));
    // The ridge cap reaches 0.02 of the rise down into the roof, so no seam shows between them.
    p.fill(QRectF(left + 0.34 * w, eaveY - rise - 0.08 * rise, w - 0.68 * w, 0.1 * rise), 0x2a303c);
}

} // namespace

void burst(Painter& p, QPointF centre, double radius, Rgb rgb, double alpha)
{
    p.glow(centre, 1.4 * radius, rgb, 0.22 * alpha);
    constexpr int rays = 30;
    for (int i = 0; i < rays; ++i) {
        // Rays are 12 degrees apart, with odd ones pushed on by half a step: ray 0 points to 0
        // degrees, ray 1 to 18, ray 2 to 24. The odd rays are also shorter, which breaks up the
        // circle.
        const double a = (i + 0.5 * (i % 2)) * 2 * std::numbers::pi / rays;
        const double reach = i % 2 == 0 ? 1.0 : 0.82;
        for (int k = 2; k <= 7; ++k) {
            const double t = k / 7.0 * reach;
            // The sag grows with the square of the distance, so sparks near the centre hardly drop
            // while the tip of a long ray hangs 0.18 of the radius lower.
            const QPointF at = centre + radius * QPointF(t * std::cos(a), t * std::sin(a) + 0.18 * t * t);
            // From k 2 to k 7 the size falls from 0.042 to 0.022 of the radius and the opacity
            // factor from 0.85 to 0.35. Both turn negative if k is carried far enough, so a longer
            // loop needs new factors.
            p.disc(at, radius * (0.05 - 0.004 * k), k == 7 ? snow : rgb, alpha * (1.05 - 0.1 * k));
        }
    }
}

// b.x is a fraction of the picture's width, but b.y is a plain coordinate. A mirrorY of zero or
// less means no reflection; with mirrorY 600, a burst at y 200 is mirrored at 800, at half its
// height above the line, smaller and fainter.
void bursts(Painter& p, std::span<const Burst> list, double mirrorY)
{
    for (const Burst& b : list) {
        const QPointF centre(b.x * p.W, b.y);
        burst(p, centre, b.radius, b.rgb);
        if (mirrorY > 0)
            burst(p, { centre.x(), mirrorY + 0.5 * (mirrorY - b.y) }, 0.7 * b.radius, b.rgb, 0.3);
    }
}

void rain(Painter& p, double c, double maxY, Rgb rgb)
{
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0, n = p.count(c); i < n; ++i) {
        // Starting up to 40 outside the sides keeps the edges covered although the streaks lean
        // left, by at most 0.22 * 34, about 7.5.
        const double x = p.r(-40, p.W + 40);
        const double y = p.r(-20, maxY);
        const double length = p.r(14, 34);
        const double alpha = p.r(0.15, 0.45);
        pen.setWidthF(p.r(0.8, 1.6));
        pen.setColor(p.colour(rgb, alpha));
        p.g.setPen(pen);
        p.g.drawLine(QPointF(x, y), QPointF(x - 0.22 * length, y + length));
    }
    p.g.setPen(Qt::NoPen);
}

void wetReflection(Painter& p, double x, double y, double length, Rgb rgb, double alpha)
{
    // Each row is 2 high and the next starts 4 to 8 lower, so gaps of 2 to 6 break the reflection
    // up. Rows narrow and fade on the way down. A length of zero or less never enters the loop, so
    // the division is not reached.
    for (double dy = 0; dy < length;) {
        const double fade = 1 - dy / length;
        const double width = p.r(4, 14) * (0.6 + fade);
        const double jitter = p.r(-3, 3);
        p.fill(QRectF(x - width / 2 + jitter, y + dy, width, 2), rgb, alpha * fade);
        dy += p.r(4, 8);
    }
}

void streetLamp(Painter& p, double x, double groundY, double height)
{
    p.fill(QRectF(x - 3, groundY - height, 6, height), iron);
    p.fill(QRectF(x - 9, groundY - 10, 18, 10), iron);
    // The middle of the glass drawn below. Only the post and the wide glow follow `height`; the
    // lamp head keeps its size.
    const QPointF light(x, groundY - height - 12);
    p.glow(light, 0.55 * height, warmLight, 0.35);
    p.glow(light, 40, 0xfff1cc, 0.6);
    p.fill(QRectF(x - 11, groundY - height - 26, 22, 4), iron);
    p.fill(QRectF(x - 8, groundY - height - 22, 16, 20), 0xffe7a8);
    p.fill(QRectF(x - 10, groundY - height - 3, 20, 4), iron);
}

void umbrellaWalker(Painter& p, double x, double groundY, double size, const Outfit& outfit, Rgb umbrella)
{
    child(p, x, groundY, size, outfit);
    const double s = size;
    // Held up in the hand at the child's side, so the pole runs beside the face, not across it.
    const double pole = x + 0.17 * s;
    QPen handle(p.colour(iron));
    handle.setWidthF(0.025 * s);
    p.g.setPen(handle);
    p.g.drawLine(QPointF(pole, groundY - 0.44 * s), QPointF(pole, groundY - 1.18 * s));
    p.g.setPen(Qt::NoPen);
    QPainterPath canopy;
    const QPointF top(pole, groundY - 1.22 * s);
    const double half = 0.5 * s;
    canopy.moveTo(top.x() - half, top.y() + 0.22 * s);
    canopy.cubicTo(top.x() - half, top.y() - 0.16 * s, top.x() + half, top.y() - 0.16 * s, top.x() + half,
        top.y() + 0.22 * s);
    // The cubic ended at the right rim, so the lower edge is walked back to the left in four
    // scallops. With size 100 they end at 25, 0, -25 and -50 from the pole; counting k upward
    // would cross the outline.
    for (int k = 3; k >= 0; --k) {
        const double x1 = top.x() - half + k * half / 2;
        canopy.quadTo(x1 + half / 4, top.y() + 0.14 * s, x1, top.y() + 0.22 * s);
    }
    canopy.closeSubpath();
    p.g.fillPath(canopy, p.colour(umbrella));
    p.disc(top - QPointF(0.12 * s, 0.02 * s), 0.22 * s, snow, 0.18);
    // The canopy peaks 0.065 of the size above `top`, so the spike, whose foot is at 0.06, joins
    // it without a gap.
    p.fill(QRectF(top.x() - 0.012 * s, top.y() - 0.12 * s, 0.024 * s, 0.06 * s), iron);
}

void treeLine(Painter& p, const TreeLine& line)
{
    for (int i = 0, n = p.count(line.c); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double d = p.r(line.smallest, line.largest);
        p.roundTree(line.palette, line.trunk, x, line.groundY, d);
    }
}

void towers(Painter& p, double groundY, double highest, Rgb rgb, double litChance)
{
    for (double x = -10; x < p.W;) {
        const double w = p.r(60, 120);
        const double h = p.r(0.35 * highest, highest);
        const double top = groundY - h;
        // The next tower starts at w + 2, so a body of w + 1 leaves a gap of 1 between neighbours.
        p.fill(QRectF(x, top, w + 1, h), rgb);
        p.fill(QRectF(x + 0.2 * w, top - 0.08 * h, 0.6 * w, 0.08 * h + 1), rgb);
        for (double y = top + 16; y < groundY - 12; y += 20) {
            // The limits keep windows inside the wall: a 60 wide tower gets columns at 9, 24 and
            // 39, and a window 7 wide ends at least 5 before the right side.
            for (double cx = x + 9; cx < x + w - 12; cx += 15) {
                // u is drawn for dark windows as well, so each window place uses one value.
                if (p.u() < litChance)
                    p.fill(QRectF(cx, y, 7, 10), warmLight, 0.75);
            }
        }
        x += w + 2;
    }
}

void tram(Painter& p, double x, double groundY, double width, Rgb body, double wireY)
{
    const double h = 0.34 * width;
    const double top = groundY - h - 10;
    // A wireY of zero or less leaves out the arm and the wire contact.
    if (wireY > 0) {
        QPen arm(p.colour(iron));
        arm.setWidthF(3);
        p.g.setPen(arm);
        p.g.drawLine(QPointF(x + 0.5 * width, top), QPointF(x + 0.62 * width, wireY));
        p.g.drawLine(QPointF(x + 0.62 * width, wireY), QPointF(x + 0.42 * width, wireY));
        // The rounded body below is drawn with the current pen and would otherwise get an iron
        // outline 3 wide.
        p.g.setPen(Qt::NoPen);
    }
    p.g.setBrush(p.colour(body));
    p.g.drawRoundedRect(QRectF(x, top, width, h), 0.08 * h, 0.08 * h);
    p.fill(QRectF(x, top + 0.72 * h, width, 0.12 * h), snow, 0.85);
    const double pane = width / 7;
    for (int i = 0; i < 6; ++i) {
        // Six windows at 1.04 panes apart run from 0.35 to 6.35 of the seven panes. The first is
        // brighter and the headlight glows at the same end, so the tram faces left.
        const QRectF window(x + 0.35 * pane + i * pane * 1.04, top + 0.16 * h, 0.8 * pane, 0.4 * h);
        p.fill(window, i == 0 ? 0xfff1cc : warmLight, 0.9);
    }
    p.glow({ x + 8, groundY - 0.3 * h }, 60, 0xfff1cc, 0.6);
    for (const double wx : { 0.2, 0.8 })
        p.disc({ x + wx * width, groundY - 10 }, 0.07 * width, iron);
}

void templeHall(Painter& p, double x, double groundY, double width)
{
    const double h = 0.32 * width;
    p.fill(QRectF(x - 0.06 * width, groundY - 0.06 * h, 1.12 * width, 0.08 * h), 0x8d8a86);
    p.fill(QRectF(x, groundY - h, width, h), temple);
    // Six bays need seven columns, hence `<=`; each column is centred on a bay boundary, so the
    // outer two stick out by half their width.
    for (int i = 0; i <= 6; ++i)
        p.fill(QRectF(x + i * width / 6 - 0.015 * width, groundY - h, 0.03 * width, h), templeRed);
    for (int i = 0; i < 6; ++i)
        p.fill(
            QRectF(x + (i + 0.25) * width / 6, groundY - 0.7 * h, 0.5 * width / 6, 0.45 * h), 0xffd9a0, 0.8);
    sweptRoof(p, x - 0.1 * width, x + 1.1 * width, groundY - 0.95 * h, 0.55 * width * 0.55, tile);
}

void pagoda(Painter& p, double x, double groundY, double height)
{
    // Five storeys and a spire of 1.1 storeys make 6.1, just under the full height: at height 620
    // a storey is 100 and the spire ends at 610.
    const double storey = height / 6.2;
    // Built from the ground up, so each new wall stands in front of the ridge of the roof below
    // it. The width factor shrinks from 0.42 to 0.24 of the height.
    for (int i = 0; i < 5; ++i) {
        const double w = (0.42 - 0.045 * i) * height;
        const double base = groundY - i * storey;
        p.fill(QRectF(x - 0.32 * w, base - storey, 0.64 * w, storey), i == 0 ? templeRed : temple);
        p.fill(QRectF(x - 0.32 * w, base - 0.55 * storey, 0.64 * w, 0.18 * storey), templeRed);
        sweptRoof(p, x - 0.62 * w, x + 0.62 * w, base - 0.82 * storey, 0.45 * storey, tile);
    }
    const double top = groundY - 5 * storey;
    p.fill(QRectF(x - 0.012 * height, top - 1.1 * storey, 0.024 * height, 1.1 * storey), deepGold);
    for (int k = 0; k < 5; ++k)
        p.disc({ x, top - 0.2 * storey - 0.18 * k * storey }, 0.05 * height, deepGold);
}

void torii(Painter& p, double x, double groundY, double height)
{
    const double w = 0.9 * height;
    for (const double side : { -0.36, 0.36 })
        p.fill(QRectF(x + side * w - 0.04 * w, groundY - height, 0.08 * w, height), templeRed);
    p.fill(QRectF(x - 0.48 * w, groundY - 0.78 * height, 0.96 * w, 0.06 * height), templeRed);
    QPainterPath beam;
    beam.moveTo(x - 0.62 * w, groundY - 1.04 * height);
    // The control point is lower than the ends, so the top edge sags from 1.04 of the height at
    // the tips to 0.98 in the middle.
    beam.quadTo(x, groundY - 0.92 * height, x + 0.62 * w, groundY - 1.04 * height);
    beam.lineTo(x + 0.56 * w, groundY - 0.92 * height);
    beam.quadTo(x, groundY - 0.84 * height, x - 0.56 * w, groundY - 0.92 * height);
    beam.closeSubpath();
    p.g.fillPath(beam, p.colour(templeRed));
    p.fill(QRectF(x - 0.6 * w, groundY - 1.06 * height, 1.2 * w, 0.04 * height), 0x2a303c);
}

void lantern(Painter& p, QPointF centre, double size)
{
    p.glow(centre, 2.4 * size, warmLight, 0.45);
    p.g.setPen(Qt::NoPen);
    p.g.setBrush(p.colour(0xe0553a));
    p.g.drawEllipse(QRectF(centre.x() - 0.5 * size, centre.y() - 0.62 * size, size, 1.24 * size));
    p.g.setBrush(p.colour(0xffb56b, 0.8));
    p.g.drawEllipse(QRectF(centre.x() - 0.28 * size, centre.y() - 0.5 * size, 0.5 * size, size));
    // The body reaches 0.62 of the size from the centre and the caps cover 0.58 to 0.7, so they
    // must come last to hide its tips.
    p.fill(QRectF(centre.x() - 0.3 * size, centre.y() - 0.7 * size, 0.6 * size, 0.12 * size), iron);
    p.fill(QRectF(centre.x() - 0.3 * size, centre.y() + 0.58 * size, 0.6 * size, 0.12 * size), iron);
}

void drift(Painter& p, double c, double minY, double maxY, std::span<const Rgb> palette, double size)
{
    p.g.setPen(Qt::NoPen);
    for (int i = 0, n = p.count(c); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double y = p.r(minY, maxY);
        const double s = p.r(0.5, 1) * size;
        // Half a turn covers every look, since an ellipse turned by 180 degrees is the same.
        const double turn = p.r(0, 180);
        const Rgb rgb = p.pick(palette);
        // Save and restore keep each piece's shift and turn to itself; without them they would add
        // up and carry over into later drawing.
        p.g.save();
        p.g.translate(x, y);
        p.g.rotate(turn);
        p.g.setBrush(p.colour(rgb, 0.9));
        p.g.drawEllipse(QRectF(-s, -0.45 * s, 2 * s, 0.9 * s));
        p.g.restore();
    }
}

} // namespace kelvara::app::snowscenery
