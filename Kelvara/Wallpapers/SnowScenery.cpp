/*
 * Paints the stock parts of a snow scene. Firs, slopes and roofs get their snow from near copies
 * of one shape laid over each other, a little shifted or shrunk, so that a thin edge of another
 * colour shows. The house builds on the roof, while the other parts stand alone and leave it to
 * the scene to call them from back to front.
 */
#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

namespace kelvara::app::snowscenery {

void snowyFir(Painter& p, double x, double baseY, double t, Rgb green)
{
    p.fir(x, baseY, t, green);
    // The white copy is raised by 0.04 t and the green one on top moved right by 0.03 t, so white
    // shows along the left edges; for t = 100 that is 4 and 3 units.
    p.fir(x, baseY - 0.04 * t, 0.92 * t, snow);
    p.fir(x + 0.03 * t, baseY - 0.02 * t, 0.9 * t, green);
}

void snowField(Painter& p, double f, double k, double amp, double base, Rgb light, Rgb shade)
{
    p.ridge(f, k, amp, base, shade);
    // Equal f, k and amp keep both curves parallel, 6 units apart, so the shade shows as an even
    // strip.
    p.ridge(f, k, amp, base + 6, light);
}

void snowyRoof(Painter& p, double left, double right, double eaveY, double ridgeY, Rgb rgb, Rgb cap)
{
    const double middle = (left + right) / 2;
    QPainterPath roof;
    roof.moveTo(left, eaveY + 4);
    roof.lineTo(middle, ridgeY);
    roof.lineTo(right, eaveY + 4);
    roof.closeSubpath();
    p.g.fillPath(roof, p.colour(rgb));
    QPainterPath snowCap;
    // The points run along the snow's upper side from left to right and back along its underside.
    // The margins are fixed units, 11 at the ridge whatever the roof's size.
    snowCap.moveTo(left - 2, eaveY + 2);
    snowCap.lineTo(middle, ridgeY - 6);
    snowCap.lineTo(right + 2, eaveY + 2);
    snowCap.lineTo(right - 4, eaveY + 8);
    snowCap.lineTo(middle, ridgeY + 5);
    snowCap.lineTo(left + 4, eaveY + 8);
    snowCap.closeSubpath();
    p.g.fillPath(snowCap, p.colour(cap));
}

void house(Painter& p, const House& h)
{
    const double top = h.groundY - h.height;
    const double overhang = 0.1 * h.width;
    const double ridgeY = top - 0.55 * h.width;
    // The chimney comes before the roof, which covers its foot. With a width of 100 and a top at
    // 720 the ridge is at 665 and the chimney runs from 677 to 707.
    if (h.chimney) {
        p.fill(
            QRectF(h.x + 0.66 * h.width, ridgeY + 0.12 * h.width, 0.12 * h.width, 0.3 * h.width), 0x6b3a2a);
        p.fill(QRectF(h.x + 0.64 * h.width, ridgeY + 0.09 * h.width, 0.16 * h.width, 0.05 * h.width), h.cap);
        p.glow({ h.x + 0.72 * h.width, ridgeY - 0.1 * h.width }, 0.35 * h.width, 0xe8eef7, 0.25);
    }
    p.fill(QRectF(h.x, top, h.width, h.height), h.wall);
    snowyRoof(p, h.x - overhang, h.x + h.width + overhang, top, ridgeY, h.roof, h.cap);
    const double window = 0.18 * h.width;
    for (const double wx : { h.x + 0.18 * h.width, h.x + h.width - 0.18 * h.width - window }) {
        const QRectF pane(wx, top + 0.3 * h.height, window, window * 1.1);
        p.glow(pane.center(), window * 1.6, warmLight, 0.35);
        p.fill(pane, warmLight);
        p.fill(QRectF(pane.left(), pane.bottom() - 2, pane.width(), 3), h.cap);
    }
}

void fallingSnow(Painter& p, double c, double maxY)
{
    for (int i = 0, n = p.count(c); i < n; ++i) {
        // Each draw has its own statement, since C++ leaves the order of function arguments open
        // and the same seed could then give another picture.
        const double x = p.r(0, p.W);
        const double y = p.r(0, maxY);
        const double size = p.r(1.5, 4.5);
        const double alpha = p.r(0.35, 0.9);
        p.disc({ x, y }, size, snow, alpha);
    }
}

void deer(Painter& p, double x, double groundY, double size, Rgb colour)
{
    p.g.setPen(Qt::NoPen);
    p.g.setBrush(p.colour(colour));
    p.g.drawEllipse(QRectF(x - 0.5 * size, groundY - 0.95 * size, size, 0.42 * size)); // body
    for (const double lx : { -0.36, -0.22, 0.2, 0.34 })
        p.fill(QRectF(x + lx * size, groundY - 0.6 * size, 0.07 * size, 0.6 * size), colour);
    QPainterPath neck;
    neck.moveTo(x - 0.42 * size, groundY - 0.85 * size);
    neck.lineTo(x - 0.58 * size, groundY - 1.35 * size);
    neck.lineTo(x - 0.46 * size, groundY - 1.38 * size);
    neck.lineTo(x - 0.28 * size, groundY - 0.9 * size);
    neck.closeSubpath();
    p.g.fillPath(neck, p.colour(colour));
    p.g.drawEllipse(QRectF(x - 0.72 * size, groundY - 1.46 * size, 0.26 * size, 0.14 * size)); // head
    QPen antler(p.colour(colour));
    antler.setWidthF(0.03 * size);
    antler.setCapStyle(Qt::RoundCap);
    p.g.setPen(antler);
    // The antlers rise 0.3 size above this point at 1.42 size, so the deer stands 1.72 size high,
    // 86 units for a size of 50.
    const QPointF crown(x - 0.52 * size, groundY - 1.42 * size);
    p.g.drawLine(crown, crown + QPointF(0.1 * size, -0.3 * size));
    p.g.drawLine(crown + QPointF(0.05 * size, -0.15 * size), crown + QPointF(0.2 * size, -0.22 * size));
    p.g.drawLine(crown, crown + QPointF(-0.12 * size, -0.28 * size));
    p.g.setPen(Qt::NoPen);
}

} // namespace kelvara::app::snowscenery
