// Snow paintings of play outdoors: a snowman, sledding, snow angels, two foxes.
#include "Kelvara/Wallpapers/SnowScenes.hpp"

#include "Kelvara/Wallpapers/SnowFigures.hpp"
#include "Kelvara/Wallpapers/SnowScenery.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace kelvara::app::snowscenes {

using namespace snowscenery;

namespace {

constexpr Outfit redCoat { red, 0x2f5d8c, gold };
constexpr Outfit blueCoat { 0x3f77b5, red, snow };
constexpr Outfit greenCoat { pine, gold, red };

// Frosted firs on a ridge line, `c` of them per 1470 units.
void firsOnRidge(Painter& p, double c, double f, double k, double amp, double base, double smallest,
    double largest, Rgb green)
{
    // Pass the f, k and amp of the ridge itself and a slightly larger base. With ridge base 600,
    // fir base 616 and amp 40, a ridge height of 1 puts the crest at 560 and the foot at 576, on
    // the slope and not on its outline.
    for (int i = 0, n = p.count(c); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(smallest, largest);
        snowyFir(p, x, base - amp * Painter::ridgeHeight(x, f, k), t, green);
    }
}

// A point on the cubic curve: t = 0 gives c[0] and t = 1 gives c[3]. It is the curve
// QPainterPath::cubicTo draws from the same four points, so figures placed with it follow the
// painted hill.
QPointF bezier(const std::array<QPointF, 4>& c, double t)
{
    const double s = 1 - t;
    return s * s * s * c[0] + 3 * s * s * t * c[1] + 3 * s * t * t * c[2] + t * t * t * c[3];
}

// The derivative of bezier at the same t, pointing in the direction of growing t; its length is
// not normalised.
QPointF bezierSlope(const std::array<QPointF, 4>& c, double t)
{
    const double s = 1 - t;
    return 3 * s * s * (c[1] - c[0]) + 6 * s * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
}

// The field's far edge: a low snowed-on fence with a gap in it, and a few firs standing at
// different depths so the eye has somewhere to rest beyond the angels.
void farEdge(Painter& p)
{
    constexpr Rgb fence = 0x8e9fb4;
    // The fence's ground line. The two firs drawn before the fence have feet above it and stand
    // behind; the two larger ones drawn last have feet below it and stand in front.
    const double y = 396;
    snowyFir(p, 0.115 * p.W, 386, 84, 0x5d7f86);
    snowyFir(p, 0.875 * p.W, 384, 96, 0x5d7f86);
    for (const auto& [from, to] : { std::pair { 0.04, 0.44 }, std::pair { 0.56, 0.97 } }) {
        const double left = from * p.W;
        const double right = to * p.W;
        p.fill(QRectF(left, y - 14, right - left, 2.5), fence);
        p.fill(QRectF(left, y - 6, right - left, 2.5), fence);
        p.fill(QRectF(left, y - 16.5, right - left, 2), snow, 0.9);
        // Posts keep a fixed step of 46 and need not end at the rail's end: at W = 1470 the first
        // stretch is 588 long and its 13th and last post stands 36 short. The 0.5 keeps a final
        // post that rounding would push just past the end.
        for (double x = left; x <= right + 0.5; x += 46) {
            p.fill(QRectF(x - 1.8, y - 20, 3.6, 22), fence);
            p.disc({ x, y - 20 }, 5, snow);
        }
    }
    // Drifts along the fence's foot.
    p.g.setPen(Qt::NoPen);
    // Set after the posts, because disc replaces the brush; nothing in the loop below changes it.
    p.g.setBrush(p.colour(snow, 0.7));
    for (int i = 0, n = p.count(14); i < n; ++i)
        p.g.drawEllipse(QPointF(p.r(0, p.W), y + 1), p.r(30, 70), 3);
    snowyFir(p, 0.065 * p.W, 404, 124, 0x4f7378);
    snowyFir(p, 0.94 * p.W, 408, 150, 0x46696d);
}

} // namespace

void glowingSnowman(Painter& p)
{
    constexpr Rgb nightSnow = 0xc9d6ee;
    constexpr Rgb nightShade = 0x8ea3cc;
    p.sky({ { 0, 0x0c1636 }, { 0.6, 0x1d2b5a }, { 1, 0x2e4275 } });
    p.stars(200, true, 520, 0.8);
    p.ridge(0.003, 1, 40, 600, 0x22325e);
    firsOnRidge(p, 34, 0.003, 1, 40, 616, 60, 110, 0x1e2f50);
    snowField(p, 0.004, 2, 20, 700, nightSnow, nightShade);
    firsOnRidge(p, 10, 0.004, 2, 20, 720, 140, 220, 0x1b3a3a);
    // The snowman in his own light: a lamp-warm pool on the snow and a string of lights round him.
    const double x = 0.5 * p.W;
    const double ground = 800;
    const double size = 330;
    p.glow({ x, 640 }, 420, 0xffd98a, 0.4);
    p.glow({ x, 700 }, 200, 0xffe6b0, 0.45);
    p.g.setPen(Qt::NoPen);
    // Must follow the glows, which leave their own gradient brush behind.
    p.g.setBrush(p.colour(0xffe9c2, 0.55));
    p.g.drawEllipse(QRectF(x - 260, ground - 30, 520, 70));
    snowman(p, x, ground, size, red);
    constexpr std::array<Rgb, 3> bulbs { gold, red, 0xffe6b0 };
    for (int i = 0; i < 22; ++i) {
        // Runs from 0 to 1 while the string climbs from 767 to 602 and makes two and a half turns
        // round the figure. The sine below gives the sideways offset, the cosine the depth.
        const double t = i / 21.0;
        const double y = ground - size * (0.1 + 0.5 * t);
        // Narrows with height, from about 73 units either side at the bottom to 49.5 from t = 0.6
        // up.
        const double half = size * (t < 0.6 ? 0.22 - 0.08 * t : 0.15);
        const QPointF at(x + half * std::sin(t * 5 * std::numbers::pi), y);
        // A negative cosine means the far side. Bulb 4 has t = 0.19 and a cosine near -0.99, so it
        // is skipped; bulb 0 has cosine 1 and sits in front.
        if (std::cos(t * 5 * std::numbers::pi) < -0.2)
            continue; // round the back
        // Chosen by i, so hidden bulbs still use up their turn in the colour sequence.
        const Rgb bulb = bulbs[static_cast<std::size_t>(i) % bulbs.size()];
        p.glow(at, 14, bulb, 0.6);
        p.disc(at, 5, bulb);
    }
    snowField(p, 0.008, 5, 10, 860, 0xdfe8f8, deepShade);
    fallingSnow(p, 160, 956);
}

void sleddingHill(Painter& p)
{
    p.sky({ { 0, 0x7fb2e5 }, { 0.6, 0xbcd8f2 }, { 1, 0xeaf3fb } });
    p.glow({ 0.14 * p.W, 140 }, 280, 0xfff6dc, 0.7);
    p.disc({ 0.14 * p.W, 140 }, 74, 0xfffbea);
    p.ridge(0.003, 1, 30, 560, 0xc7d7ea);
    firsOnRidge(p, 30, 0.003, 1, 30, 574, 40, 80, 0x6f8fa0);
    // The hill rises to the right; sleds run down it to the left.
    const std::array<QPointF, 4> slope { QPointF(p.W + 10, 440), QPointF(0.66 * p.W, 440),
        QPointF(0.42 * p.W, 780), QPointF(-10, 830) };
    // Follows the slope backwards, from c[3] to c[0], which traces the same curve. The sides lie
    // 10 units off the canvas, so no edge shows.
    QPainterPath hill;
    hill.moveTo(-10, 956);
    hill.lineTo(slope[3]);
    hill.cubicTo(slope[2], slope[1], slope[0]);
    hill.lineTo(p.W + 10, 956);
    hill.closeSubpath();
    QLinearGradient light(QPointF(0.2 * p.W, 500), QPointF(0.7 * p.W, 956));
    light.setColorAt(0, p.colour(snow));
    light.setColorAt(1, p.colour(snowShade));
    p.g.fillPath(hill, light);
    // Runner tracks down the slope.
    QPen track(p.colour(deepShade, 0.55));
    track.setWidthF(2.5);
    p.g.setPen(track);
    // Without this, drawPath would also fill the area between each open track and its chord.
    p.g.setBrush(Qt::NoBrush);
    // Two pairs of runners, each 18 units apart. Adding the offset to all four control points
    // moves the curve straight down without changing its shape.
    for (const double offset : { 12.0, 30.0, 60.0, 78.0 }) {
        QPainterPath path;
        path.moveTo(slope[0] + QPointF(0, offset));
        path.cubicTo(
            slope[1] + QPointF(0, offset), slope[2] + QPointF(0, offset), slope[3] + QPointF(0, offset));
        p.g.drawPath(path);
    }
    p.g.setPen(Qt::NoPen);
    // t counts from the top right, so small values stand near the summit; the 14 units put the
    // feet just inside the hill.
    for (const double at : { 0.04, 0.22 }) {
        const QPointF foot = bezier(slope, at) + QPointF(0, 14);
        snowyFir(p, foot.x(), foot.y(), p.r(170, 230), pine);
    }
    const std::array<std::pair<double, Outfit>, 2> riders { { { 0.36, redCoat }, { 0.66, blueCoat } } };
    for (const auto& [t, outfit] : riders) {
        const QPointF at = bezier(slope, t) + QPointF(0, 40);
        const QPointF d = bezierSlope(slope, t);
        // The slope runs left, so d.x() is negative and is negated to measure the tilt from the
        // direction of travel: d = (-300, 150) gives about 27 degrees downhill, and level ground
        // gives 0.
        sledder(p, at.x(), at.y(), 120, std::atan2(d.y(), -d.x()), outfit);
    }
    const QPointF top = bezier(slope, 0.12) + QPointF(0, 30);
    child(p, top.x(), top.y(), 120, greenCoat);
    snowField(p, 0.008, 5, 10, 920, snow, snowShade);
    fallingSnow(p, 50, 956);
}

void snowAngels(Painter& p)
{
    p.sky({ { 0, 0x9cc3e6 }, { 0.3, 0xd4e6f5 }, { 0.45, 0xf3f7fb } });
    p.glow({ 0.2 * p.W, 90 }, 240, 0xfff6dc, 0.6);
    p.ridge(0.003, 2, 24, 340, 0xbcd0e6);
    firsOnRidge(p, 40, 0.003, 2, 24, 360, 50, 90, 0x5d7f86);
    // The field starts at a gentle swell whose colour the gradient below picks up seamlessly.
    constexpr Rgb farSnow = 0xe4ecf6;
    snowField(p, 0.002, 1, 10, 376, farSnow, deepShade);
    // From y = 700 down the end colour simply continues to the bottom of the canvas.
    p.verticalGradient(QRectF(0, 400, p.W, 556), farSnow, snow, 400, 700);
    p.band(420, 120, deepShade, 0.25);
    farEdge(p);
    // Footprints between the angels.
    for (int i = 0, n = p.count(60); i < n; ++i) {
        // The divisor is at least 1, so a single footprint gets t = 0 instead of a division by
        // zero.
        const double t = i / std::max(1.0, n - 1.0);
        const double x = 0.15 * p.W + 0.75 * p.W * t + p.r(-6, 6);
        // Even and odd prints fall 6 units either side of the wavy path, like left and right feet.
        const double y = 610 + 90 * std::sin(3 * t + 1) + (i % 2 == 0 ? -6 : 6);
        p.g.setBrush(p.colour(deepShade, 0.5));
        p.g.drawEllipse(QRectF(x, y, 12, 6));
    }
    snowAngel(p, 0.3 * p.W, 560, 200);
    snowAngel(p, 0.72 * p.W, 590, 220);
    snowAngel(p, 0.5 * p.W, 780, 320);
    // Uses the same position and size as the angel just before it, so the child lies in its own
    // print; change both calls together, and keep this one second.
    lyingChild(p, 0.5 * p.W, 780, 320, redCoat);
    snowAngel(p, 0.2 * p.W, 820, 260);
    fallingSnow(p, 70, 956);
}

void twoInTheSnow(Painter& p)
{
    p.sky({ { 0, 0x8fa9d6 }, { 0.5, 0xd9c8dc }, { 1, 0xf8e4d8 } });
    p.glow({ 0.22 * p.W, 300 }, 320, 0xfff1d8, 0.6);
    // The cap line wavers between 454 and 486, so a peak of height 1, at y = 440, carries snow
    // down to about 470.
    p.mountain(
        0.004, 3, 120, 560, 0xb8c2de,
        [](double x) { return 470 + 10 * std::sin(0.05 * x + 3) + 6 * std::sin(0.13 * x); }, snow, 0.85);
    firsOnRidge(p, 30, 0.003, 2, 16, 620, 40, 70, 0x7d8fb3);
    snowField(p, 0.003, 2, 16, 620, 0xf4f4fa, snowShade);
    const QRectF field(0, 660, p.W, 296);
    p.verticalGradient(field, 0xf1f4fa, snow, 660, 956);
    // Their two trails wind in from the far field.
    for (const double lane : { -10.0, 12.0 }) {
        for (int i = 0; i < 26; ++i) {
            const double t = i / 25.0;
            // As t grows the trail comes from 0.95 W to 0.55 W and from about y = 650 to 800, and
            // the prints grow from 8 by 4 to 14 by 7 to suggest nearness.
            const double x = (0.95 - 0.4 * t) * p.W + lane + p.r(-3, 3);
            const double y = 650 + 150 * t + 14 * std::sin(6 * t + lane) + (i % 2 == 0 ? -3 : 3);
            p.g.setBrush(p.colour(deepShade, 0.55));
            p.g.drawEllipse(QRectF(x, y, 8 + 6 * t, 4 + 3 * t));
        }
    }
    sittingFox(p, 0.5 * p.W + 90, 832, 210);
    // Larger, 10 units lower and painted second, so it covers the other fox where they overlap.
    sittingFox(p, 0.5 * p.W - 50, 842, 240);
    snowField(p, 0.008, 5, 8, 904, snow, snowShade);
    fallingSnow(p, 50, 956);
}

} // namespace kelvara::app::snowscenes
