/*
 * Turns scene steps into QPainter calls in a space 956 units high and W wide, with colours
 * converted from sRGB to Display P3 by colour. The random helpers all go through u, so one
 * generator drives both the scenes and the compound shapes such as stars and trees. Several shapes
 * leave their pen and brush set on the shared QPainter: after glow or disc the pen is off, so code
 * that strokes must set its pen again.
 */
#include "Kelvara/Wallpapers/Painter.hpp"

#include <QColorSpace>
#include <QColorTransform>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

namespace kelvara::app {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// The function-local static is built on the first call and reused, so the table set-up runs once
// per process.
const QColorTransform& toDisplayP3()
{
    static const QColorTransform transform = [] {
        // Qt maps a colour exactly until the first picture is converted between these spaces, and
        // through its tables from then on; converting one pixel here fixes the tables in place first,
        // so a scene's pixels do not depend on what the process did before.
        QImage pixel(1, 1, QImage::Format_RGBA64);
        // The source space has to be set first, since an image without one is not converted.
        pixel.setColorSpace(QColorSpace(QColorSpace::SRgb));
        pixel.fill(Qt::white);
        pixel.convertToColorSpace(QColorSpace(QColorSpace::DisplayP3));
        return QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace(QColorSpace::DisplayP3));
    }();
    return transform;
}

} // namespace

// Keeps a reference to the QPainter, which must outlive this object.
Painter::Painter(QPainter& painter, double width, std::uint64_t seed)
    : g(painter)
    , W(width)
    , rng_(seed)
{
}

double Painter::u()
{
    return rng_.unit();
}

double Painter::r(double a, double b)
{
    return a + (b - a) * u();
}

Rgb Painter::pick(std::span<const Rgb> list)
{
    // The list must not be empty. The clamp below covers a draw so close to 1 that the product
    // reaches the size.
    const auto index = static_cast<std::size_t>(u() * static_cast<double>(list.size()));
    return list[std::min(index, list.size() - 1)];
}

double Painter::gauss(double sigma)
{
    const double u1 = u();
    const double u2 = u();
    // The Box-Muller transform, using the cosine half only. The floor of 1e-9 avoids the logarithm
    // of zero and limits results to about 6.4 sigma.
    return sigma * std::sqrt(-2 * std::log(std::max(u1, 1e-9))) * std::cos(twoPi * u2);
}

int Painter::rawCount(double c) const
{
    // Truncates: c = 5 at W = 200 gives 0.68 and so 0, which count raises to 1.
    return static_cast<int>(c * W / 1470);
}

int Painter::count(double c) const
{
    return std::max(1, rawCount(c));
}

QColor Painter::colour(Rgb rgb, double alpha) const
{
    const QColor srgb = QColor::fromRgbF(static_cast<float>(((rgb >> 16) & 0xff) / 255.0),
        static_cast<float>(((rgb >> 8) & 0xff) / 255.0), static_cast<float>((rgb & 0xff) / 255.0),
        static_cast<float>(alpha));
    QColor p3 = toDisplayP3().map(srgb);
    // Puts the requested alpha back, so that it does not depend on what the colour mapping does
    // with it.
    p3.setAlphaF(static_cast<float>(alpha));
    return p3;
}

void Painter::sky(std::initializer_list<std::pair<double, Rgb>> stops)
{
    // Stops are fractions of the full height, so 0.6 lies at y = 573.6; below the last stop its
    // colour continues.
    QLinearGradient gradient(0, 0, 0, H);
    for (const auto& [at, rgb] : stops)
        gradient.setColorAt(at, colour(rgb));
    gradient.setSpread(QGradient::PadSpread);
    g.fillRect(QRectF(0, 0, W, H), gradient);
}

void Painter::glow(QPointF centre, double radius, Rgb rgb, double alpha)
{
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour(rgb, alpha));
    // The rim has the same colour at alpha 0, so the glow ends without a visible edge.
    gradient.setColorAt(1, colour(rgb, 0));
    g.setPen(Qt::NoPen);
    g.setBrush(gradient);
    g.drawEllipse(centre, radius, radius);
}

// Opacity peaks halfway down: top 470 and height 230 give the peak at 585 and nothing at 470 and
// 700. Uses fillRect, so the current pen and brush survive.
void Painter::band(double top, double height, Rgb rgb, double peak)
{
    QLinearGradient gradient(0, top, 0, top + height);
    gradient.setColorAt(0, colour(rgb, 0));
    gradient.setColorAt(0.5, colour(rgb, peak));
    gradient.setColorAt(1, colour(rgb, 0));
    g.fillRect(QRectF(0, top, W, height), gradient);
}

void Painter::stars(double c, bool tinted, double maxY, double maxAlpha)
{
    const int n = count(c);
    for (int i = 0; i < n; ++i) {
        const double d = r(0.6, 1.7);
        const double a = r(0.15, maxAlpha);
        // Drawn even when tinted is false, so each star takes six draws and the flag changes
        // colours without moving any star.
        const double v = u();
        const double x = r(0, W);
        const double yFar = r(0, maxY);
        // Multiplying two draws crowds the stars towards the top: yFar = 300 and a factor of 0.5
        // give 150.
        const double y = yFar * r(0.3, 1.0);
        Rgb rgb = 0xffffff;
        // Below 0.7 a star stays white; the rest splits evenly between a bluish and a warm tint.
        if (tinted && v >= 0.7)
            rgb = v < 0.85 ? 0xdfe8ff : 0xfff1dc;
        if (d > 1.4)
            glow({ x, y }, 3 * d, rgb, 0.35 * a);
        disc({ x, y }, d, rgb, a);
    }
}

// Three sines whose weights keep the result within ±1.63. Static and free of draws, so scenes can
// call it with a ridge's f and k to stand trees along that ridge.
double Painter::ridgeHeight(double x, double f, double k)
{
    return std::sin(f * x + k) + 0.45 * std::sin(2.3 * f * x + 2.1 * k)
        + 0.18 * std::sin(5.7 * f * x + 0.7 * k);
}

void Painter::ridge(double f, double k, double amp, double base, Rgb rgb)
{
    QPainterPath path;
    path.moveTo(0, H);
    // Runs past W so that the last sample, at most 3 units before W + 4, still lies beyond the
    // right edge.
    for (double x = 0; x <= W + 4; x += 3)
        path.lineTo(x, base - amp * ridgeHeight(x, f, k));
    path.lineTo(W + 4, H);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    g.fillPath(path, colour(rgb));
}

// Four overlapping tiers over a short trunk. For t = 100 the tiers start 100, 79, 58 and 37 above
// baseY and are 36 deep, so the lowest ends 1 above it, while the trunk goes 5 below.
void Painter::fir(double x, double baseY, double t, Rgb rgb)
{
    const QColor c = colour(rgb);
    g.fillRect(QRectF(x - 0.025 * t, baseY - 0.15 * t, 0.05 * t, 0.2 * t), c);
    constexpr std::array widths { 0.5, 0.68, 0.86, 1.04 };
    const double d = 0.36 * t;
    for (int k = 0; k < 4; ++k) {
        const double y = baseY - t + 0.21 * t * k;
        const double w = d * widths[static_cast<std::size_t>(k)];
        QPainterPath tier;
        tier.moveTo(x, y);
        tier.quadTo(x + 0.45 * w, y + 0.7 * d, x + w, y + d);
        tier.quadTo(x, y + 0.82 * d, x - w, y + d);
        tier.quadTo(x - 0.45 * w, y + 0.7 * d, x, y);
        g.fillPath(tier, c);
    }
}

void Painter::roundTree(std::span<const Rgb> palette, Rgb trunk, double x, double groundY, double d)
{
    fill(QRectF(x - 0.06 * d, groundY - 0.9 * d, 0.12 * d, 0.95 * d), trunk);
    for (int i = 0; i < 9; ++i) {
        // Nine puffs 40 degrees apart; the jitter of about 17 degrees either way is under half a
        // step, so neighbours never change places. Each puff takes three draws.
        const double a = i / 9.0 * twoPi + r(-0.3, 0.3);
        const double radius = r(0.28, 0.42) * d;
        const Rgb rgb = pick(palette);
        disc({ x + 0.32 * d * std::cos(a), groundY - 1.05 * d + 0.26 * d * std::sin(a) }, 2 * radius, rgb);
    }
}

void Painter::blossom(Rgb rgb, double x, double y, double s)
{
    const double theta = r(0, twoPi);
    // Petals of diameter s sit 0.55 s from the centre, 72 degrees apart, so neighbours overlap;
    // the single draw turns the whole flower.
    for (int k = 0; k < 5; ++k) {
        const double angle = theta + twoPi * k / 5;
        disc({ x + 0.55 * s * std::cos(angle), y + 0.55 * s * std::sin(angle) }, s, rgb, 0.95);
    }
    disc({ x, y }, 0.36 * s, 0xd96b8c, 0.9);
}

double Painter::mountainHeight(double x, double f, double k)
{
    // The absolute sine makes sharp peaks where it crosses zero. The last term ignores f, so the
    // fine roughness has the same scale on every range.
    return 1 - 1.6 * std::abs(std::sin(f * x + k)) + 0.3 * std::sin(3.1 * f * x + k)
        + 0.08 * std::sin(0.07 * x + k);
}

void Painter::mountain(double f, double k, double amp, double base, Rgb rgb,
    const std::function<double(double)>& capLine, Rgb cap, double capAlpha)
{
    QPainterPath body;
    body.moveTo(0, H);
    for (double x = 0; x <= W + 4; x += 2.5)
        body.lineTo(x, base - amp * mountainHeight(x, f, k));
    body.lineTo(W + 4, H);
    body.closeSubpath();
    g.fillPath(body, colour(rgb));

    QPainterPath snow;
    // Covers everything from the top of the canvas down to capLine. Clipping it to the body leaves
    // snow only where the mountain rises above that line.
    snow.moveTo(0, 0);
    for (double x = 0; x <= W + 4; x += 3)
        snow.lineTo(x, capLine(x));
    snow.lineTo(W + 4, 0);
    snow.closeSubpath();
    g.save();
    g.setClipPath(body);
    g.fillPath(snow, colour(cap, capAlpha));
    g.restore();
}

void Painter::limb(QPointF p0, QPointF p1, QPointF p2, double w0, std::vector<QPointF>& points)
{
    QPen pen = g.pen();
    QPointF previous = p0;
    // Starts at 1, so p0 itself is not appended. The width falls to a fifth of w0, for example
    // from 26 to 5.2, and the pen stays on g at that width.
    for (int i = 1; i <= 40; ++i) {
        const double t = i / 40.0;
        const double a = (1 - t) * (1 - t);
        const double b = 2 * (1 - t) * t;
        const double c = t * t;
        const QPointF p = a * p0 + b * p1 + c * p2;
        pen.setWidthF(w0 * (1 - 0.8 * t));
        g.setPen(pen);
        g.drawLine(previous, p);
        points.push_back(p);
        previous = p;
    }
}

void Painter::fill(const QRectF& rect, Rgb rgb, double alpha)
{
    g.fillRect(rect, colour(rgb, alpha));
}

void Painter::disc(QPointF centre, double diameter, Rgb rgb, double alpha)
{
    g.setPen(Qt::NoPen);
    g.setBrush(colour(rgb, alpha));
    g.drawEllipse(centre, diameter / 2, diameter / 2);
}

void Painter::verticalGradient(const QRectF& clip, Rgb top, Rgb bottom, double y0, double y1)
{
    // y0 and y1 need not match the rectangle: beyond them the end colours continue, so a 400 to
    // 700 gradient in a taller rectangle stays at `bottom` from 700 down.
    QLinearGradient gradient(0, y0, 0, y1);
    gradient.setColorAt(0, colour(top));
    gradient.setColorAt(1, colour(bottom));
    g.fillRect(clip, gradient);
}

} // namespace kelvara::app
