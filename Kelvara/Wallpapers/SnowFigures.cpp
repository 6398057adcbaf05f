/*
 * Paints figures for snow scenes out of simple shapes, with positions and sizes given as fractions
 * of one size so that a figure scales as a whole. Nothing is sorted: a shape hides what was
 * painted before it, so the order of the statements is the depth order. Small helpers set the
 * painter's pen and brush and leave them set, while the figures that turn, squash or clip the
 * canvas do so between save and restore. The lying child and the snow angel share one squash and
 * one origin, so they line up at equal arguments.
 */
#include "Kelvara/Wallpapers/SnowFigures.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace kelvara::app::snowscenery {

namespace {

constexpr Rgb skin = 0xf2c6a0;
constexpr Rgb cheek = 0xe89a8a;
constexpr Rgb ink = 0x2e3340;
constexpr Rgb trousers = 0x3b4a6b;
constexpr Rgb carrot = 0xe8772e;
constexpr Rgb foxRusset = 0xc8642c;
constexpr Rgb foxCream = 0xf6e8d4;
constexpr Rgb foxDark = 0x3b2a22;

// A darker tone of a colour for the side away from the light.
Rgb darker(Rgb rgb, double f = 0.78)
{
    // Each channel is shifted down, scaled, rounded and shifted back on its own: with the default
    // f, 0x3b4a6b gives 0x2e3a53. Keep f between 0 and 1, since a channel scaled past 255 would
    // spill into the one above it.
    const auto part
        = [&](int shift) { return static_cast<Rgb>(std::lround(((rgb >> shift) & 0xff) * f)) << shift; };
    return part(16) | part(8) | part(0);
}

void roundRect(Painter& p, const QRectF& rect, double radius, Rgb rgb)
{
    // The pen is cleared first, or a line pen left by the caller would outline the shape; the
    // brush set here stays on the painter afterwards.
    p.g.setPen(Qt::NoPen);
    p.g.setBrush(p.colour(rgb));
    p.g.drawRoundedRect(rect, radius, radius);
}

void ellipse(Painter& p, const QRectF& rect, Rgb rgb, double alpha = 1)
{
    p.g.setPen(Qt::NoPen);
    p.g.setBrush(p.colour(rgb, alpha));
    p.g.drawEllipse(rect);
}

// A head with a bobble hat, looking left.
void head(Painter& p, QPointF centre, double d, const Outfit& outfit)
{
    p.disc(centre, d, skin);
    p.disc(centre + QPointF(-0.22 * d, 0.14 * d), 0.2 * d, cheek, 0.7);
    p.disc(centre + QPointF(-0.26 * d, -0.02 * d), 0.09 * d, ink);
    p.disc(centre + QPointF(0.02 * d, -0.02 * d), 0.09 * d, ink);
    QPainterPath hat;
    hat.moveTo(centre + QPointF(-0.56 * d, -0.08 * d));
    // With both control points at -0.8 d the curve itself peaks at 0.25 * -0.08 + 0.75 * -0.8 =
    // -0.62 d, so the bobble centred at -0.66 d overlaps the crown instead of floating above it.
    hat.cubicTo(centre + QPointF(-0.56 * d, -0.8 * d), centre + QPointF(0.56 * d, -0.8 * d),
        centre + QPointF(0.56 * d, -0.08 * d));
    hat.closeSubpath();
    p.g.fillPath(hat, p.colour(outfit.hat));
    p.fill(QRectF(centre.x() - 0.56 * d, centre.y() - 0.2 * d, 1.12 * d, 0.16 * d), darker(outfit.hat));
    p.disc(centre + QPointF(0.05 * d, -0.66 * d), 0.3 * d, snow);
}

// The field is seen at a slant, so everything lying on it is squashed to this much of its depth.
constexpr double fieldSlant = 0.55;

// A fan from `pivot` between two directions (radians, y down) whose rim swells in `bumps` scallops,
// as the sweep of an arm or a leg leaves it.
QPainterPath fan(QPointF pivot, double radius, double from, double to, int bumps)
{
    QPainterPath path(pivot);
    // 48 divides by the 4 and the 2 bumps used below, so a sample falls exactly on each notch
    // between scallops; for 4 bumps these are i = 12, 24 and 36.
    constexpr int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double a = from + (to - from) * t;
        // The factor runs from 0.9 to 1 and drops to 0.9 wherever bumps * t is whole, so a whole
        // number of bumps starts and ends the rim in a notch.
        const double swell = 0.9 + 0.1 * std::abs(std::sin(bumps * std::numbers::pi * t));
        path.lineTo(pivot + radius * swell * QPointF(std::cos(a), std::sin(a)));
    }
    path.closeSubpath();
    return path;
}

// The imprint's outline before the squash, head up (away from the viewer), `s` its length.
QPainterPath angelOutline(double s)
{
    // The origin lies in the torso: the head's top is at -0.52 s and the legs' rim ends near 0.43
    // s, about 0.95 s in all. Uniting the parts gives one outer edge for grown() to stroke.
    constexpr double pi = std::numbers::pi;
    QPainterPath angel;
    angel.addEllipse(QPointF(0, -0.4 * s), 0.11 * s, 0.12 * s);
    angel.addRoundedRect(QRectF(-0.13 * s, -0.3 * s, 0.26 * s, 0.4 * s), 0.08 * s, 0.08 * s);
    // Wings swept from the shoulders, from above the head down to the hips.
    angel = angel.united(fan({ -0.08 * s, -0.24 * s }, 0.44 * s, 0.5 * pi + 0.6, 1.3 * pi, 4));
    // The mirror of the left wing, with an angle a turned into pi - a: about 124 to 234 degrees
    // there, 306 to 416 here, which ends 56 past a full turn.
    angel = angel.united(fan({ 0.08 * s, -0.24 * s }, 0.44 * s, 1.7 * pi, 2.5 * pi - 0.6, 4));
    // The legs' sweep: a skirt flaring from the hips.
    angel = angel.united(fan({ 0, -0.04 * s }, 0.52 * s, 0.23 * pi, 0.77 * pi, 2));
    return angel.simplified();
}

QPainterPath grown(const QPainterPath& path, double by)
{
    // A stroke lies half on each side of the path, so a pen of 2 * by reaches by beyond the edge,
    // and the union fills the inside again.
    QPainterPathStroker stroker;
    stroker.setWidth(2 * by);
    stroker.setJoinStyle(Qt::RoundJoin);
    return path.united(stroker.createStroke(path)).simplified();
}

} // namespace

void child(Painter& p, double x, double groundY, double size, const Outfit& outfit)
{
    // The right arm goes under the coat and the left one over it. The head's centre at 0.86 s plus
    // the hat's 0.62 * 0.24 s brings the crown to about 1.01 s, so the bobble rises slightly above
    // size.
    const double s = size;
    roundRect(p, QRectF(x - 0.13 * s, groundY - 0.36 * s, 0.11 * s, 0.36 * s), 0.03 * s, trousers);
    roundRect(p, QRectF(x + 0.03 * s, groundY - 0.36 * s, 0.11 * s, 0.36 * s), 0.03 * s, darker(trousers));
    roundRect(p, QRectF(x - 0.16 * s, groundY - 0.06 * s, 0.15 * s, 0.07 * s), 0.03 * s, ink);
    roundRect(p, QRectF(x + 0.01 * s, groundY - 0.06 * s, 0.15 * s, 0.07 * s), 0.03 * s, ink);
    roundRect(p, QRectF(x + 0.1 * s, groundY - 0.7 * s, 0.1 * s, 0.3 * s), 0.05 * s, darker(outfit.coat));
    roundRect(p, QRectF(x - 0.2 * s, groundY - 0.74 * s, 0.4 * s, 0.44 * s), 0.12 * s, outfit.coat);
    roundRect(p, QRectF(x - 0.2 * s, groundY - 0.7 * s, 0.1 * s, 0.3 * s), 0.05 * s, outfit.coat);
    p.disc({ x - 0.15 * s, groundY - 0.4 * s }, 0.1 * s, outfit.hat);
    roundRect(p, QRectF(x - 0.16 * s, groundY - 0.76 * s, 0.32 * s, 0.08 * s), 0.04 * s, outfit.scarf);
    p.fill(QRectF(x + 0.06 * s, groundY - 0.72 * s, 0.07 * s, 0.2 * s), outfit.scarf);
    head(p, { x - 0.02 * s, groundY - 0.86 * s }, 0.24 * s, outfit);
}

void sledder(Painter& p, double x, double groundY, double size, double tilt, const Outfit& outfit)
{
    const double s = size;
    // From here the origin is the point where the sled meets the slope, so the rest is drawn as on
    // level ground. The save also keeps the caller's pen and brush.
    p.g.save();
    p.g.translate(x, groundY);
    // Qt turns clockwise for positive degrees, so the sign is flipped to lower the left end, the
    // front: a tilt of 0.2 radians becomes about -11.5 degrees. Rotating after the translation
    // keeps the turn centred on (x, groundY).
    p.g.rotate(-tilt * 180 / std::numbers::pi);
    // Runners with their curl at the front, then the board.
    QPen runner(p.colour(deepRed));
    runner.setWidthF(0.04 * s);
    runner.setCapStyle(Qt::RoundCap);
    p.g.setPen(runner);
    p.g.setBrush(Qt::NoBrush);
    QPainterPath curl;
    // The line runs at -0.02 s with a pen 0.04 s wide, so its lower edge lies on the slope itself.
    curl.moveTo(0.55 * s, -0.02 * s);
    curl.lineTo(-0.5 * s, -0.02 * s);
    curl.quadTo(-0.68 * s, -0.02 * s, -0.66 * s, -0.16 * s);
    p.g.drawPath(curl);
    p.g.drawLine(QPointF(-0.3 * s, -0.02 * s), QPointF(-0.3 * s, -0.1 * s));
    p.g.drawLine(QPointF(0.35 * s, -0.02 * s), QPointF(0.35 * s, -0.1 * s));
    p.g.setPen(Qt::NoPen);
    roundRect(p, QRectF(-0.6 * s, -0.16 * s, 1.15 * s, 0.07 * s), 0.03 * s, red);
    // The child sits with its legs out towards the front.
    roundRect(p, QRectF(-0.42 * s, -0.26 * s, 0.5 * s, 0.12 * s), 0.05 * s, trousers);
    roundRect(p, QRectF(-0.48 * s, -0.28 * s, 0.1 * s, 0.14 * s), 0.04 * s, ink);
    roundRect(p, QRectF(-0.05 * s, -0.7 * s, 0.36 * s, 0.52 * s), 0.13 * s, outfit.coat);
    roundRect(p, QRectF(-0.2 * s, -0.56 * s, 0.3 * s, 0.1 * s), 0.05 * s, darker(outfit.coat, 0.9));
    p.disc({ -0.22 * s, -0.51 * s }, 0.1 * s, outfit.hat);
    roundRect(p, QRectF(-0.02 * s, -0.73 * s, 0.3 * s, 0.08 * s), 0.04 * s, outfit.scarf);
    // The scarf's end flies out behind.
    QPainterPath tail;
    tail.moveTo(0.24 * s, -0.72 * s);
    tail.quadTo(0.42 * s, -0.8 * s, 0.56 * s, -0.7 * s);
    tail.lineTo(0.5 * s, -0.64 * s);
    tail.quadTo(0.4 * s, -0.7 * s, 0.24 * s, -0.65 * s);
    tail.closeSubpath();
    p.g.fillPath(tail, p.colour(outfit.scarf));
    head(p, { 0.1 * s, -0.84 * s }, 0.24 * s, outfit);
    p.g.restore();
}

void snowAngel(Painter& p, double x, double y, double size)
{
    const double s = size;
    p.g.save();
    p.g.translate(x, y);
    // The squash applies to pen widths and offsets too: a step of 0.03 s down the field shows as
    // 0.0165 s. It must follow the translation, or y itself would be scaled.
    p.g.scale(1, fieldSlant);
    p.g.setPen(Qt::NoPen);
    const QPainterPath hollow = angelOutline(s);
    // The snow pushed up round the edge, its outer slope catching the light.
    p.g.setBrush(p.colour(snow));
    p.g.drawPath(grown(hollow, 0.03 * s).translated(-0.01 * s, -0.012 * s));
    p.g.setBrush(p.colour(deepShade, 0.3));
    p.g.drawPath(grown(hollow, 0.008 * s));
    // Inside, the wall facing away from the light (upper left) is in shade; the floor is a softer
    // blue-grey and the wall facing the light a pale rim.
    p.g.setClipPath(hollow, Qt::IntersectClip);
    p.g.setBrush(p.colour(deepShade, 0.85));
    p.g.drawPath(hollow);
    const QPointF towardsLight(-0.022 * s, -0.03 * s);
    QLinearGradient floor(QPointF(0, -0.6 * s), QPointF(0, 0.5 * s));
    floor.setColorAt(0, p.colour(0xc4d3e6));
    floor.setColorAt(1, p.colour(snowShade));
    p.g.setBrush(floor);
    // Moved right by 0.022 s and down by 0.03 s, the floor leaves a strip of the shade fill along
    // the upper left edges.
    p.g.drawPath(hollow.translated(-towardsLight));
    p.g.setBrush(p.colour(0xf4f8fc));
    p.g.drawPath(hollow.subtracted(hollow.translated(towardsLight)));
    // Faint ridges where the arms swept the wings.
    QPen ridge(p.colour(deepShade, 0.45));
    ridge.setWidthF(0.008 * s);
    ridge.setCapStyle(Qt::RoundCap);
    p.g.setPen(ridge);
    p.g.setBrush(Qt::NoBrush);
    for (const double side : { -1.0, 1.0 }) {
        for (const double r : { 0.22, 0.33 }) {
            // A square of side 2 r s centred on the shoulder from which the wing fan is swung.
            // Both radii stay below the fan's smallest rim, 0.9 * 0.44 s = 0.396 s.
            const QRectF arc(side * 0.08 * s - r * s, -0.24 * s - r * s, 2 * r * s, 2 * r * s);
            // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: the left
            // arc runs from 150 to 210 degrees and the right one from -30 to 30.
            p.g.drawArc(arc, static_cast<int>(side < 0 ? 16 * 150 : 16 * -30), 16 * 60);
        }
    }
    p.g.restore();
}

void lyingChild(Painter& p, double x, double y, double size, const Outfit& outfit)
{
    const double s = size;
    p.g.save();
    p.g.translate(x, y);
    p.g.scale(1, fieldSlant);
    // Head away from the viewer, arms half way up their sweep, legs spread towards the viewer.
    const auto limb = [&](QPointF from, QPointF to, double width, Rgb rgb) {
        QPen pen(p.colour(rgb));
        pen.setWidthF(width);
        pen.setCapStyle(Qt::RoundCap);
        p.g.setPen(pen);
        p.g.drawLine(from, to);
        p.g.setPen(Qt::NoPen);
    };
    limb({ -0.06 * s, 0.1 * s }, { -0.23 * s, 0.38 * s }, 0.11 * s, trousers);
    limb({ 0.06 * s, 0.1 * s }, { 0.23 * s, 0.38 * s }, 0.11 * s, darker(trousers));
    p.disc({ -0.245 * s, 0.41 * s }, 0.11 * s, ink);
    p.disc({ 0.245 * s, 0.41 * s }, 0.11 * s, ink);
    limb({ -0.1 * s, -0.2 * s }, { -0.37 * s, -0.37 * s }, 0.1 * s, outfit.coat);
    limb({ 0.1 * s, -0.2 * s }, { 0.37 * s, -0.37 * s }, 0.1 * s, darker(outfit.coat, 0.9));
    p.disc({ -0.4 * s, -0.39 * s }, 0.1 * s, outfit.hat);
    p.disc({ 0.4 * s, -0.39 * s }, 0.1 * s, outfit.hat);
    roundRect(p, QRectF(-0.15 * s, -0.26 * s, 0.3 * s, 0.42 * s), 0.12 * s, outfit.coat);
    roundRect(p, QRectF(-0.14 * s, -0.28 * s, 0.28 * s, 0.08 * s), 0.04 * s, outfit.scarf);
    p.g.restore();
    // The face looks up at the sky, so it is drawn without the squash.
    const double d = 0.22 * s;
    // Outside the squash the head's place has to be squashed by hand. Its centre is 0.4 s up the
    // body, as in angelOutline(), so for s = 100 the face lies 22 units above y.
    const QPointF face(x, y - fieldSlant * 0.4 * s);
    p.disc(face, d, skin);
    p.disc(face + QPointF(-0.2 * d, 0.02 * d), 0.1 * d, ink);
    p.disc(face + QPointF(0.2 * d, 0.02 * d), 0.1 * d, ink);
    p.disc(face + QPointF(0, 0.26 * d), 0.22 * d, cheek, 0.6);
    QPainterPath hat;
    hat.moveTo(face + QPointF(-0.56 * d, -0.1 * d));
    hat.cubicTo(face + QPointF(-0.56 * d, -0.8 * d), face + QPointF(0.56 * d, -0.8 * d),
        face + QPointF(0.56 * d, -0.1 * d));
    hat.closeSubpath();
    p.g.fillPath(hat, p.colour(outfit.hat));
    p.disc(face + QPointF(0, -0.66 * d), 0.28 * d, snow);
}

void snowman(Painter& p, double x, double groundY, double size, Rgb scarf)
{
    const double s = size;
    const auto ball = [&](double cy, double d) {
        // The shade disc moves down and right and a smaller white one up and left, which leaves a
        // shaded crescent on the side away from the light.
        p.disc({ x + 0.03 * d, cy + 0.03 * d }, d, snowShade);
        p.disc({ x - 0.03 * d, cy - 0.03 * d }, 0.92 * d, snow);
    };
    ellipse(p, QRectF(x - 0.34 * s, groundY - 0.04 * s, 0.68 * s, 0.08 * s), deepShade, 0.6);
    ball(groundY - 0.22 * s, 0.46 * s);
    QPen stick(p.colour(wood));
    stick.setWidthF(0.022 * s);
    stick.setCapStyle(Qt::RoundCap);
    p.g.setPen(stick);
    // The arms start 0.12 s from the middle, inside the middle ball that is painted next, so it
    // covers their inner ends.
    p.g.drawLine(QPointF(x - 0.12 * s, groundY - 0.56 * s), QPointF(x - 0.38 * s, groundY - 0.74 * s));
    p.g.drawLine(QPointF(x - 0.3 * s, groundY - 0.69 * s), QPointF(x - 0.36 * s, groundY - 0.8 * s));
    p.g.drawLine(QPointF(x + 0.12 * s, groundY - 0.56 * s), QPointF(x + 0.36 * s, groundY - 0.66 * s));
    p.g.drawLine(QPointF(x + 0.28 * s, groundY - 0.63 * s), QPointF(x + 0.36 * s, groundY - 0.74 * s));
    p.g.setPen(Qt::NoPen);
    ball(groundY - 0.56 * s, 0.34 * s);
    ball(groundY - 0.8 * s, 0.24 * s);
    for (const double by : { 0.5, 0.58, 0.66 })
        p.disc({ x - 0.03 * s, groundY - by * s }, 0.03 * s, ink);
    p.disc({ x - 0.09 * s, groundY - 0.83 * s }, 0.03 * s, ink);
    p.disc({ x + 0.01 * s, groundY - 0.83 * s }, 0.03 * s, ink);
    QPainterPath nose;
    nose.moveTo(x - 0.06 * s, groundY - 0.81 * s);
    nose.lineTo(x - 0.24 * s, groundY - 0.78 * s);
    nose.lineTo(x - 0.06 * s, groundY - 0.76 * s);
    nose.closeSubpath();
    p.g.fillPath(nose, p.colour(carrot));
    roundRect(p, QRectF(x - 0.15 * s, groundY - 0.71 * s, 0.3 * s, 0.06 * s), 0.03 * s, scarf);
    p.fill(QRectF(x + 0.05 * s, groundY - 0.68 * s, 0.06 * s, 0.18 * s), darker(scarf, 0.88));
    roundRect(p, QRectF(x - 0.16 * s, groundY - 0.93 * s, 0.32 * s, 0.035 * s), 0.015 * s, ink);
    // The hat ends at 1.08 s, so a snowman reaches past its size: for s = 200 the top is 216 units
    // above the ground.
    roundRect(p, QRectF(x - 0.1 * s, groundY - 1.08 * s, 0.2 * s, 0.16 * s), 0.02 * s, ink);
    p.fill(QRectF(x - 0.1 * s, groundY - 0.97 * s, 0.2 * s, 0.03 * s), red);
}

void sittingFox(Painter& p, double x, double groundY, double size)
{
    const double s = size;
    // The tail wraps round the front of the feet from behind.
    QPainterPath tail;
    // The outline runs from the rump out to the right, along the ground to the tip on the left,
    // and back to its start. It is filled only after the body and forelegs, as it has to cover the
    // feet.
    tail.moveTo(x + 0.14 * s, groundY - 0.32 * s);
    tail.cubicTo(
        x + 0.55 * s, groundY - 0.26 * s, x + 0.46 * s, groundY + 0.03 * s, x + 0.05 * s, groundY + 0.02 * s);
    tail.lineTo(x - 0.2 * s, groundY + 0.01 * s);
    tail.cubicTo(
        x - 0.3 * s, groundY - 0.03 * s, x - 0.28 * s, groundY - 0.13 * s, x - 0.18 * s, groundY - 0.13 * s);
    tail.cubicTo(
        x + 0.08 * s, groundY - 0.12 * s, x + 0.22 * s, groundY - 0.16 * s, x + 0.14 * s, groundY - 0.32 * s);
    tail.closeSubpath();
    ellipse(p, QRectF(x - 0.3 * s, groundY - 0.04 * s, 0.8 * s, 0.08 * s), deepShade, 0.6);
    ellipse(p, QRectF(x - 0.2 * s, groundY - 0.62 * s, 0.42 * s, 0.62 * s), foxRusset);
    ellipse(p, QRectF(x - 0.17 * s, groundY - 0.52 * s, 0.2 * s, 0.42 * s), foxCream);
    p.fill(QRectF(x - 0.12 * s, groundY - 0.2 * s, 0.05 * s, 0.2 * s), foxDark);
    p.fill(QRectF(x - 0.02 * s, groundY - 0.2 * s, 0.05 * s, 0.2 * s), foxDark);
    p.g.fillPath(tail, p.colour(darker(foxRusset, 0.9)));
    p.disc({ x - 0.21 * s, groundY - 0.055 * s }, 0.12 * s, foxCream);
    // Head with its snout to the left.
    const QPointF h(x - 0.04 * s, groundY - 0.7 * s);
    QPainterPath face;
    face.moveTo(h + QPointF(0.15 * s, -0.08 * s));
    face.lineTo(h + QPointF(-0.28 * s, 0.04 * s));
    face.lineTo(h + QPointF(-0.02 * s, 0.14 * s));
    face.lineTo(h + QPointF(0.16 * s, 0.06 * s));
    face.closeSubpath();
    for (const double ex : { -0.06, 0.08 }) {
        QPainterPath ear;
        ear.moveTo(h + QPointF(ex * s - 0.06 * s, -0.06 * s));
        ear.lineTo(h + QPointF(ex * s, -0.26 * s));
        ear.lineTo(h + QPointF(ex * s + 0.07 * s, -0.05 * s));
        ear.closeSubpath();
        p.g.fillPath(ear, p.colour(ex < 0 ? foxRusset : darker(foxRusset)));
        p.disc(h + QPointF(ex * s, -0.22 * s), 0.04 * s, foxDark);
    }
    p.g.fillPath(face, p.colour(foxRusset));
    QPainterPath muzzle;
    // The first two points are the face's own corners, so the pale patch runs right down to the
    // jaw line.
    muzzle.moveTo(h + QPointF(-0.28 * s, 0.04 * s));
    muzzle.lineTo(h + QPointF(-0.02 * s, 0.14 * s));
    muzzle.lineTo(h + QPointF(0.02 * s, 0.04 * s));
    muzzle.closeSubpath();
    p.g.fillPath(muzzle, p.colour(foxCream));
    p.disc(h + QPointF(-0.28 * s, 0.035 * s), 0.04 * s, foxDark);
    p.disc(h + QPointF(-0.04 * s, -0.02 * s), 0.035 * s, foxDark);
}

void star(Painter& p, QPointF centre, double radius, Rgb rgb)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at -90 degrees, which is straight up as y grows
        // downwards.
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        // Even corners are the points and odd ones the notches: a radius of 34 puts the notches at
        // 15.3.
        const double r = i % 2 == 0 ? radius : 0.45 * radius;
        const QPointF at = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    p.g.fillPath(path, p.colour(rgb));
}

} // namespace kelvara::app::snowscenery
