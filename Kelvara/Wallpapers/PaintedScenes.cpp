/*
 * Paints seven landscapes, one function each, by layering shapes from the sky down to the near
 * ground, so that later calls cover what they overlap. renderPainting asks paintingSeed for a
 * seed, paintCanvas builds the bitmap and the Painter, and paintScene picks the scene function to
 * run on it. A scene's random values come from that Painter's single generator, so adding,
 * dropping or swapping a draw changes everything drawn after it. Where a step needs several draws
 * they go into locals first, because C++ leaves the evaluation order of function arguments open.
 */
#include "Kelvara/Wallpapers/PaintedScenes.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace kelvara::app {

namespace {

// City by night over water; the horizon is at 760.
void cityNight(Painter& p)
{
    p.sky({ { 0, 0x03060f }, { 0.6, 0x0b142a }, { 1, 0x18223c } });
    p.stars(160, true, 420, 0.6);
    // Centred on the horizon, so the lower half of the glow is later covered by the water.
    p.glow({ 0.5 * p.W, 760 }, 0.45 * p.W, 0x2a3a66, 0.35);

    struct Reflection {
        double x;
        double alpha;
        Rgb rgb;
    };
    // Filled only by lit windows of the near row, and read back once the water is painted.
    std::vector<Reflection> reflections;
    struct Row {
        Rgb rgb;
        double highest;
        double litChance;
        // Scales window opacity: the far row's 0.6 turns the drawn 0.3 to 0.85 into 0.18 to 0.51.
        double light;
        bool near;
    };
    for (const Row& row :
        { Row { 0x0d1424, 330, 0.18, 0.6, false }, Row { 0x070a12, 250, 0.32, 1.0, true } }) {
        // Starts left of the canvas and stops only when a building has reached the right edge, so
        // no gap shows at either side.
        for (double x = -10; x < p.W;) {
            const double w = p.r(46, 96);
            const double h = p.r(90, row.highest);
            const double top = 760 - h;
            // The extra unit of width overlaps the next building and closes the seam between them.
            p.fill(QRectF(x, top, w + 1, h + 1), row.rgb);
            if (row.near && p.u() < 0.25) {
                const double v = p.u();
                // The mast is 50 units long, but only the top 20 to 50 rise above the roof; the
                // rest disappears into the building, which has the same colour and is at least 90
                // high.
                p.fill(QRectF(x + w / 2 - 1.5, top - (20 + 30 * v), 3, 50), row.rgb);
            }
            for (double y = top + 14; y < 750; y += 18) {
                // A building 50 wide gets columns at 8, 22 and 36, the last window ending at 42,
                // which leaves a margin of 8 like the one on the left.
                for (double cx = x + 8; cx < x + w - 10; cx += 14) {
                    // An unlit window costs one draw, a lit one three, or four in the near row, so
                    // changing litChance reshuffles all that follows.
                    if (p.u() >= row.litChance)
                        continue;
                    const bool warm = p.u() < 0.6;
                    const Rgb rgb = warm ? 0xffecc8 : 0xcddeff;
                    const double alpha = p.r(0.3, 0.85) * row.light;
                    p.fill(QRectF(cx, y, 6, 8), rgb, alpha);
                    // About half of the near lit windows are mirrored, recorded by their centre, 3
                    // units into the 6-unit width.
                    if (row.near && p.u() < 0.5)
                        reflections.push_back({ cx + 3, alpha, rgb });
                }
            }
            x += w;
        }
    }

    const QRectF water(0, 760, p.W, 196);
    p.g.save();
    p.g.setClipRect(water);
    p.verticalGradient(water, 0x0e1830, 0x03060f, 760, 956);
    for (const Reflection& light : reflections) {
        for (double y = 764; y < 956;) {
            // Fades linearly to nothing at the bottom edge: a window of alpha 0.8 gives 0.5 * 0.35
            // * 0.8 = 0.14 at y = 858.
            const double alpha = (1 - (y - 760) / 196) * 0.35 * light.alpha;
            const double jitter = p.r(-2, 2);
            const double width = p.r(3, 8);
            p.fill(QRectF(light.x - 3 + jitter, y, width, 1.6), light.rgb, alpha);
            y += p.r(4, 9);
        }
    }
    p.g.restore();
    p.fill(QRectF(0, 760, p.W, 1.2), 0x1a2440, 0.9);
}

// Haze bands are painted between the ridges, so each ridge is veiled only by the mist in front of
// it and the nearest one stays darkest.
void mistyForest(Painter& p)
{
    p.sky({ { 0, 0x141a21 }, { 0.6, 0x2d3945 }, { 1, 0x44505b } });
    for (int i = 0, n = p.count(40); i < n; ++i) {
        const double x = p.r(-100, p.W + 100);
        const double y = p.r(40, 300);
        const double radius = p.r(140, 320);
        const double alpha = p.r(0.12, 0.25);
        p.glow({ x, y }, radius, 0x4a5663, alpha);
    }
    p.ridge(0.004, 1, 40, 560, 0x27313b);
    p.band(470, 230, 0xa0afbe, 0.16);
    p.ridge(0.006, 3, 30, 640, 0x1e2730);
    p.band(620, 130, 0xa0afbe, 0.12);
    for (int i = 0, n = p.count(30); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(40, 80);
        // Uses the f and k of the ridge painted next, so the firs follow its shape. At ridge
        // height 0 a foot is at 712 and the crest at 742, at height 1 they are at 700 and 722: the
        // feet stay above that crest, on the body of the ridge behind.
        p.fir(x, 712 - 12 * Painter::ridgeHeight(x, 0.008, 6), t, 0x182029);
    }
    p.ridge(0.008, 6, 20, 742, 0x151c23);
    for (int i = 0, n = p.count(120); i < n; ++i) {
        const double alpha = p.r(0.04, 0.12);
        const double x = p.r(0, p.W);
        const double y = p.r(790, 956);
        const double width = p.r(20, 90);
        p.fill(QRectF(x, y, width, 1.2), 0x8fa0b2, alpha);
    }
}

// Round trees scattered along a hill line ground − lift·h(x; f, k): per tree a place, then a size.
struct TreeRow {
    double c;
    double smallest;
    double largest;
    // Only a view: the caller's colour array must live until treeRow returns.
    std::span<const Rgb> palette;
    Rgb trunk;
    // With ground 672 and lift 40, a tree where the ridge height is 1 stands at y = 632. Keep f, k
    // and lift equal to those of the ridge painted after the row, or the trees drift off its
    // crest.
    double ground;
    double lift;
    double f;
    double k;
};

void treeRow(Painter& p, const TreeRow& row)
{
    for (int i = 0, n = p.count(row.c); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double d = p.r(row.smallest, row.largest);
        p.roundTree(
            row.palette, row.trunk, x, row.ground - row.lift * Painter::ridgeHeight(x, row.f, row.k), d);
    }
}

void blossomHills(Painter& p)
{
    p.sky({ { 0, 0xf1b4c4 }, { 0.5, 0xf8d4d5 }, { 1, 0xfdede3 } });
    p.glow({ 0.67 * p.W, 300 }, 300, 0xfffbee, 0.9);
    p.ridge(0.004, 1, 50, 600, 0xe2a3b6);
    constexpr std::array<Rgb, 3> crowns { 0xf4b6c8, 0xeea2b8, 0xf9cfdb };
    // The ridge below repeats 0.006, 3 and 40 with base 680, so its crest runs a constant 8 units
    // under the trees' ground line.
    treeRow(p, { 22, 34, 60, crowns, 0x9c5d72, 672, 40, 0.006, 3 });
    p.ridge(0.006, 3, 40, 680, 0xcf8aa2);
    struct Petal {
        Rgb rgb;
        double alpha;
    };
    constexpr std::array<Petal, 3> petals { Petal { 0xffd6e4, 0.7 }, Petal { 0xfabed2, 0.6 },
        Petal { 0xffecf2, 0.6 } };
    for (int i = 0, n = p.count(260); i < n; ++i) {
        // Maps a draw to 0, 1 or 2, for example 0.5 to 1; the min keeps a draw of exactly 1 inside
        // the array.
        const auto kind = std::min<std::size_t>(static_cast<std::size_t>(p.u() * 3), 2);
        const double radius = p.r(2, 6);
        const double x = p.r(0, p.W);
        const double y = p.r(640, 760);
        p.disc({ x, y }, 2 * radius, petals[kind].rgb, petals[kind].alpha);
    }
    // Painted after the petals, so those lying below its crest are hidden.
    p.ridge(0.008, 6, 26, 762, 0xb56f8b);

    std::vector<QPointF> points;
    // Room for the main branch and four twigs at 40 points each.
    points.reserve(200);
    QPen pen(p.colour(0x4a2c33));
    pen.setCapStyle(Qt::RoundCap);
    // limb takes its colour and round caps from this pen. Every limb must come before the first
    // blossom, since disc switches the pen off.
    p.g.setPen(pen);
    p.limb({ -30, 150 }, { 0.2 * p.W, 200 }, { 0.46 * p.W, 56 }, 26, points);
    struct Twig {
        std::size_t at;
        double side;
    };
    // Indices into the main branch's 40 points; twigs append behind them, so the indices stay
    // valid. Index 8 is the ninth point, at t = 9/40.
    for (const Twig& twig : { Twig { 8, 1 }, Twig { 16, -1 }, Twig { 24, 1 }, Twig { 31, -1 } }) {
        const QPointF start = points[twig.at];
        const double a = p.r(60, 140);
        const double b = p.r(30, 70);
        // y grows downwards, so side 1 makes the twig hang and side -1 makes it rise.
        const QPointF end(start.x() + a, start.y() + twig.side * b);
        // Only 10 units off the start's height, so the twig leaves nearly level and bends towards
        // its end.
        const QPointF control((start.x() + end.x()) / 2, start.y() + 10 * twig.side);
        p.limb(start, control, end, 10, points);
    }
    constexpr std::array<Rgb, 4> blossoms { 0xffd3e0, 0xffc1d3, 0xfbe4ec, 0xf7b3c8 };
    for (const QPointF& point : points) {
        if (p.u() >= 0.6)
            continue;
        // The cast truncates, giving one to four blossoms; points of the twigs take part as well
        // as those of the main branch.
        const int cluster = static_cast<int>(p.r(1, 5));
        for (int k = 0; k < cluster; ++k) {
            const double dx = p.r(-18, 18);
            const double dy = p.r(-15, 15);
            const double size = p.r(9, 16);
            const Rgb rgb = p.pick(blossoms);
            p.blossom(rgb, point.x() + dx, point.y() + dy, size);
        }
    }
}

void autumnHills(Painter& p)
{
    p.sky({ { 0, 0xf5c26b }, { 0.5, 0xeb8d43 }, { 1, 0xb2481f } });
    p.glow({ 0.22 * p.W, 280 }, 320, 0xffecbe, 0.75);
    p.ridge(0.004, 1, 45, 590, 0xa8441d);
    p.band(560, 90, 0xffd9a0, 0.15);
    constexpr std::array<Rgb, 4> small { 0xc8541f, 0xe07b2c, 0xf0a640, 0x9e3b16 };
    treeRow(p, { 26, 36, 64, small, 0x4a1d0b, 668, 40, 0.006, 3 });
    p.ridge(0.006, 3, 40, 670, 0x863214);
    constexpr std::array<Rgb, 4> big { 0xb24a18, 0xd96d22, 0xe8952f, 0x8c3412 };
    // These trunks reach 4 to 6 units below their ground line and the next ridge's crest lies 4
    // below it, so the ridge covers the trunk ends.
    treeRow(p, { 5, 80, 120, big, 0x3a1608, 748, 30, 0.008, 6 });
    p.ridge(0.008, 6, 30, 752, 0x5f220c);
    constexpr std::array<Rgb, 4> leaves { 0xd9772a, 0xb5501b, 0xe9a13c, 0x8f3510 };
    p.g.setPen(Qt::NoPen);
    for (int i = 0, n = p.count(220); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double y = p.r(800, 956);
        const double c = p.r(2, 5);
        const Rgb rgb = p.pick(leaves);
        const double alpha = p.r(0.4, 0.8);
        p.g.setBrush(p.colour(rgb, alpha));
        // Twice as wide as high, centred on x and y, so the leaves look flat on the ground.
        p.g.drawEllipse(QRectF(x - c, y - c / 2, 2 * c, c));
    }
}

// A row of firs standing evenly from the left edge to the right edge.
void firRow(Painter& p, double c, double height, double base, Rgb rgb)
{
    // The unclamped count is needed to choose the spacing: with 0 or 1 the row is a single fir at
    // the left edge and the division by n - 1 is avoided. For c = 26 and W = 1470 the spacing is
    // 1470 / 25 = 58.8, which puts the last fir at 1470 before jitter.
    const int k = p.rawCount(c);
    const int n = std::max(1, k);
    const double spacing = k >= 2 ? p.W / (n - 1) : p.W;
    for (int i = 0; i < n; ++i) {
        const double jitter = p.r(-14, 14);
        const double t = height * p.r(0.65, 1.2);
        p.fir(i * spacing + jitter, base, t, rgb);
    }
}

void nightMeadow(Painter& p)
{
    p.sky({ { 0, 0x06110d }, { 0.6, 0x0d2619 }, { 1, 0x163a26 } });
    p.stars(90, false, 320, 0.5);
    const double moonX = 0.2 * p.W;
    p.glow({ moonX - 6, 134 }, 80, 0xdbe8c8, 0.14);
    p.g.save();
    QPainterPath moon;
    moon.addEllipse(QPointF(moonX, 130), 16, 16);
    // Limits the fill to the moon's disc, cutting off the square's corners; without the restore
    // below, the rest of the scene would be clipped too.
    p.g.setClipPath(moon);
    QPainterPath crescent;
    // Points in both the square and the shifted circle count twice and stay empty, which leaves a
    // crescent on the lower left. The point 12 left of the moon's centre is outside the circle and
    // is lit.
    crescent.setFillRule(Qt::OddEvenFill);
    crescent.addRect(QRectF(moonX - 20, 110, 40, 40));
    crescent.addEllipse(QPointF(moonX + 6, 125), 16, 16);
    p.g.fillPath(crescent, p.colour(0xeef4e0, 0.92));
    p.g.restore();
    firRow(p, 26, 170, 650, 0x0b1f15);
    // Same colour as the fir row above, so trees and ground merge into one silhouette.
    p.fill(QRectF(0, 650, p.W, 306), 0x0b1f15);
    p.band(640, 110, 0xa8d8b0, 0.07);
    firRow(p, 20, 200, 730, 0x06140d);
    const QRectF ground(0, 730, p.W, 226);
    p.fill(ground, 0x06140d);
    p.verticalGradient(ground, 0x0b2116, 0x081a10, 730, 956);
    p.band(735, 90, 0x9fd0a8, 0.08);

    QPainterPath grass;
    for (int i = 0, n = p.count(500); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double height = p.r(10, 34);
        const double bend = p.r(-8, 8);
        grass.moveTo(x, 956);
        // The control point is straight above the root at 60% of the height, so a blade starts
        // upright and leans only towards its tip.
        grass.quadTo(x, 956 - 0.6 * height, x + bend, 956 - height);
    }
    QPen pen(p.colour(0x0a1d13));
    pen.setWidthF(1.6);
    p.g.strokePath(grass, pen);
}

void milkyWay(Painter& p)
{
    // The centre line of the star band, climbing from lower left to upper right: t = 0 gives
    // (-0.05 W, 600), t = 0.5 about (0.5 W, 410), t = 1 about (1.05 W, 53). Both ends lie off the
    // canvas, so the band has no visible end.
    const auto curve
        = [&p](double t) { return QPointF((1.1 * t - 0.05) * p.W, 600 - 560 * t + 90 * std::sin(3 * t)); };
    p.sky({ { 0, 0x060a1f }, { 0.6, 0x141a48 }, { 1, 0x2b2f6b } });
    // Each glow is very faint; the band's brightness comes from their overlap along the curve.
    for (int i = 0, n = p.count(90); i < n; ++i) {
        const double t = p.u();
        const double gx = p.gauss(30);
        const double gy = p.gauss(30);
        const double radius = p.r(60, 130);
        const double alpha = p.r(0.03, 0.07);
        p.glow(curve(t) + QPointF(gx, gy), radius, 0xc8cdf5, alpha);
    }
    p.g.setPen(Qt::NoPen);
    for (int i = 0, n = p.count(1400); i < n; ++i) {
        const double t = p.u();
        const double size = p.r(0.4, 1.1);
        const double alpha = p.r(0.08, 0.45);
        const double gx = p.gauss(40);
        const double gy = p.gauss(34);
        p.g.setBrush(p.colour(0xe6e9ff, alpha));
        p.g.drawEllipse(QRectF(curve(t) + QPointF(gx, gy), QSizeF(size, size)));
    }
    p.stars(380, true, 640, 0.9);
    const double mx = 0.17 * p.W;
    p.glow({ mx, 150 }, 150, 0xdce1ff, 0.35);
    p.disc({ mx, 150 }, 64, 0xeef0ff);
    // The four spots reach at most about 22 units from the moon's centre, well inside its radius
    // of 32.
    p.disc({ mx - 10, 142 }, 18, 0xcfd4ec, 0.55);
    p.disc({ mx + 8, 156 }, 14, 0xcfd4ec, 0.55);
    p.disc({ mx - 4, 162 }, 10, 0xcfd4ec, 0.55);
    p.disc({ mx + 12, 138 }, 8, 0xcfd4ec, 0.55);
    p.ridge(0.004, 2, 40, 640, 0x0f1336);
    p.band(650, 60, 0x5a62b0, 0.08);
    p.ridge(0.007, 5, 30, 722, 0x0a0d27);
}

void mountainLake(Painter& p)
{
    p.sky({ { 0, 0x020c14 }, { 0.55, 0x082230 }, { 1, 0x13394a } });
    p.stars(260, true, 520, 0.8);
    // The cap line averages base - 0.62 * amp, here 600 - 99.2 = 500.8, so snow shows only on
    // parts of the range higher than roughly 0.62 of amp. The nearer range keeps the same ratio:
    // 684 - 68.2 = 615.8.
    p.mountain(
        0.005, 2, 160, 600, 0x0a1d29,
        [](double x) { return 500.8 + 10 * std::sin(0.045 * x + 2) + 6 * std::sin(0.13 * x + 2); }, 0xc4e2ee,
        0.55);
    p.band(600, 80, 0x7fb8c8, 0.08);
    p.mountain(
        0.008, 5, 110, 684, 0x06141d,
        [](double x) { return 615.8 + 10 * std::sin(0.045 * x + 5) + 6 * std::sin(0.13 * x + 5); }, 0xbad8e4,
        0.4);
    // A pale shore that stays visible only where its crest rises above the lake's edge at 772.
    p.ridge(0.006, 3, 12, 764, 0x7f9fae);
    const QRectF lake(0, 772, p.W, 184);
    p.verticalGradient(lake, 0x2a4a5a, 0x0b1a24, 772, 956);
}

} // namespace

std::optional<std::uint64_t> paintingSeed(WeatherEffect effect)
{
    // Indexed by the enum's numeric value minus one, so value 1 gets 23 and value 7 gets 89.
    // Reordering the enum or this list gives effects other seeds and so other pictures.
    constexpr std::array<std::uint64_t, 7> seeds { 23, 37, 41, 53, 67, 79, 89 };
    const auto index = static_cast<std::size_t>(effect);
    if (index < 1 || index > seeds.size())
        return std::nullopt;
    return seeds[index - 1];
}

void paintScene(WeatherEffect effect, Painter& painter)
{
    // Without a default, compilers can warn about an enumerator that is not handled. Fireworks
    // leaves the switch for the city; snow would too, but renderPainting stops earlier because it
    // has no seed.
    switch (effect) {
    case WeatherEffect::rain:
        return mistyForest(painter);
    case WeatherEffect::sakura:
        return blossomHills(painter);
    case WeatherEffect::leaves:
        return autumnHills(painter);
    case WeatherEffect::fireflies:
        return nightMeadow(painter);
    case WeatherEffect::starfall:
        return milkyWay(painter);
    case WeatherEffect::aurora:
        return mountainLake(painter);
    case WeatherEffect::snow:
    case WeatherEffect::fireworks:
        break;
    }
    cityNight(painter);
}

QImage renderPainting(WeatherEffect effect, int pixelWidth, int pixelHeight)
{
    const std::optional<std::uint64_t> seed = paintingSeed(effect);
    if (!seed)
        return {};
    // The callback runs inside paintCanvas, while the bitmap's QPainter is active.
    return paintCanvas(
        pixelWidth, pixelHeight, *seed, [effect](Painter& painter) { paintScene(effect, painter); });
}

} // namespace kelvara::app
