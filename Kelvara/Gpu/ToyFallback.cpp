/*
 * Draws a snowman's extras and a snow plough from plain triangles, thick lines and discs added to
 * a DecorShapes. Measures come from the ball radii or the plough's load, and a sign for facing or
 * direction mirrors the drawing. Parts are added from back to front, such as the cab before its
 * window and a tyre before its hub. The alpha on DecorShapes is shared state, so each public
 * drawing sets it before adding shapes.
 */
#include "Kelvara/Gpu/ToyFallback.hpp"

namespace kelvara::app::toy_fallback {
namespace {

// Two triangles sharing the diagonal from top left to bottom right.
void rectangle(DecorShapes& shapes, double left, double right, double top, double bottom, Float4 colour)
{
    shapes.triangle({ left, top }, { right, top }, { right, bottom }, colour);
    shapes.triangle({ left, top }, { right, bottom }, { left, bottom }, colour);
}

} // namespace

void snowmanExtras(DecorShapes& shapes, const SnowmanBalls& balls, double age, double facing, bool santaHats)
{
    using namespace colours;
    // An age of 0.1 gives alpha 0.25. Only the upper end is limited here; the snowmen template
    // skips ages that are not above 0.
    shapes.shapeAlpha = std::min(age / 0.4, 1.0);
    const double R = balls.middleRadius;
    const Vec2 M = balls.middle;
    // Arms are 7.5% of the middle ball's radius wide, but stay at 1.6 for radii below about 21.
    const double w = std::max(0.075 * R, 1.6);
    // The sign s mirrors one arm into two; each hand ends 1.76 R to the side of the ball's centre
    // and 0.73 R above it.
    for (double s : { -1.0, 1.0 }) {
        const Vec2 shoulder { M.x + s * 0.86 * R, M.y - 0.18 * R };
        const Vec2 hand { shoulder.x + s * 0.9 * R, M.y - 0.73 * R };
        shapes.thickLine(shoulder, hand, w, twigBrown);
        const Vec2 twig = shoulder + (hand - shoulder) * 0.62;
        shapes.thickLine(twig, twig + Vec2 { s * 0.28 * R, -0.3 * R }, 0.7 * w, twigBrown);
        shapes.thickLine(hand, hand + Vec2 { s * 0.2 * R, -0.1 * R }, 0.6 * w, twigBrown);
        shapes.thickLine(hand, hand + Vec2 { s * 0.08 * R, -0.22 * R }, 0.6 * w, twigBrown);
    }
    const double r = balls.topRadius;
    const double x = balls.top.x;
    const double y = balls.top.y;
    const double f = facing;
    const double band = y + 0.86 * r;
    shapes.thickLine({ x - 0.95 * r, band }, { x + 0.95 * r, band }, 0.34 * r, scarfRed);
    shapes.thickLine(
        { x - 0.95 * r, band + 0.11 * r }, { x + 0.95 * r, band + 0.11 * r }, 0.1 * r, scarfShade);
    // The scarf's tail hangs on the side the snowman faces away from.
    shapes.thickLine({ x - 0.55 * f * r, band }, { x - 0.77 * f * r, band + 0.95 * r }, 0.3 * r, scarfRed);
    // The nose is two triangles sharing the edge from base to tip, light above and dark below. The
    // tip lies 0.08 r lower than the base, so the carrot droops a little.
    const Vec2 base { x + 0.15 * f * r, y + 0.08 * r };
    const Vec2 tip { x + 1.05 * f * r, y + 0.16 * r };
    const double h = 0.13 * r;
    shapes.triangle({ base.x, base.y - h }, base, tip, carrotLight);
    shapes.triangle(base, { base.x, base.y + h }, tip, carrotDark);
    if (santaHats) {
        // The hat's point leans away from the facing side, as the scarf's tail does.
        const Vec2 point { x - 0.55 * f * r, y - 1.85 * r };
        shapes.triangle({ x - 0.85 * r, y - 0.55 * r }, { x + 0.85 * r, y - 0.55 * r }, point, hatRed);
        shapes.thickLine({ x - 0.93 * r, y - 0.55 * r }, { x + 0.93 * r, y - 0.55 * r }, 0.3 * r, hatWhite);
        shapes.disc(point, 0.2 * r, hatWhite);
    }
    // Without this reset, shapes added later would keep this snowman's fade.
    shapes.shapeAlpha = 1;
}

void ploughHeap(DecorShapes& shapes, const PloughState& plough)
{
    using namespace colours;
    const double load = plough.loadSize;
    // The negated test also turns away a load that is not a number.
    if (!(load > 0.5))
        return;
    shapes.shapeAlpha = 1;
    const double d = plough.direction;
    // The heap begins 25 points ahead of the plough's x and grows with the load: a load of 20
    // reaches from 25 to 63 points ahead.
    const double x0 = plough.x + 25 * d;
    const double length = 1.9 * load;
    // The ripples shift as snow is collected, one full cycle for about 3142 collected.
    const double phase = 0.002 * plough.collected;
    // The outline stands at about 0.92 of the load at the blade, peaks at u = 0.28 and meets the
    // ground at u = 1, with a ripple of up to 5% on its height. The max keeps a rounding error
    // from handing sqrt a negative number.
    auto profile = [&](int i) {
        const double u = i / 18.0;
        const double e = (u - 0.28) / 0.72;
        return Vec2 { x0 + u * d * length,
            plough.y - std::sqrt(std::max(1 - e * e, 0.0)) * load * (1 + 0.05 * std::sin(19 * u + phase)) };
    };
    const Float4 foot = mixed(snowWhite, snowDeep, std::min(load / 9, 1.0));
    // Each of the 18 slices is a four-sided piece between outline and ground, cut into two
    // triangles that shade from white down to the foot colour.
    for (int i = 1; i <= 18; ++i) {
        const Vec2 p = profile(i - 1);
        const Vec2 q = profile(i);
        shapes.triangle(p, snowWhite, q, snowWhite, { q.x, plough.y }, foot);
        shapes.triangle(p, snowWhite, { q.x, plough.y }, foot, { p.x, plough.y }, foot);
        shapes.thickLine({ p.x, p.y - 0.5 }, { q.x, q.y - 0.5 }, 1, snowRim);
    }
}

void ploughBody(DecorShapes& shapes, const PloughState& plough)
{
    using namespace colours;
    shapes.shapeAlpha = 1;
    const double d = plough.direction;
    // A 3 Hz shudder of up to a point, except in the air.
    const double s = plough.airborne ? 0.0 : std::sin(6 * std::numbers::pi * plough.age);
    auto at = [&](double u, double v) { return Vec2 { plough.x + u, plough.y + v }; };
    // Only the blade's upper rear corner shudders with the body; its other corners and the wheels
    // leave s out and hold still.
    shapes.triangle(at(21 * d, -18 + s), at(28 * d, -20), at(30 * d, -1), bladeLight);
    shapes.triangle(at(21 * d, -18 + s), at(30 * d, -1), at(21 * d, -3), bladeDark);
    const double x = plough.x;
    const double y = plough.y;
    rectangle(shapes, x - 21, x + 21, y - 17 + s, y - 7 + s, bodyYellow);
    rectangle(shapes, x - 21, x + 21, y - 9 + s, y - 7 + s, bodyAmber);
    // The cab sits at the rear: -21 to -3 when driving right, 3 to 21 when driving left. The min
    // and max keep left below right, so the window's inset works both ways.
    const double cabLeft = x + std::min(-21 * d, -3 * d);
    const double cabRight = x + std::max(-21 * d, -3 * d);
    rectangle(shapes, cabLeft, cabRight, y - 28 + s, y - 17 + s, bodyYellow);
    rectangle(shapes, cabLeft + 2.5, cabRight - 2.5, y - 26 + s, y - 19 + s, window);
    // Lit for the first quarter of every half second.
    const bool beaconLit = std::fmod(plough.age, 0.5) < 0.25;
    shapes.disc(at(-12 * d, -30 + s), 2.4, beaconLit ? beaconOn : beaconOff);
    for (double wheel : { -13.0, 13.0 }) {
        shapes.disc(at(wheel, -5), 5, tyre);
        shapes.disc(at(wheel, -5), 1.8, hub);
    }
}

} // namespace kelvara::app::toy_fallback
