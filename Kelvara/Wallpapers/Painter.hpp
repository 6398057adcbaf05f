#pragma once
// The brush of the painted wallpapers: a 956-unit-high canvas, one seeded generator whose draws are
// taken strictly in program order, and the steps the scenes are built from. Colours are given as sRGB
// 0xRRGGBB and painted in the picture's Display P3 space.

#include "Engine/Core/SplitMix64.hpp"

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace kelvara::app {

using Rgb = std::uint32_t;

class Painter {
public:
    static constexpr double H = 956;

    Painter(QPainter& g, double width, std::uint64_t seed);

    // Random draws: one step of the generator each (gauss takes two).
    double u();
    double r(double a, double b);
    Rgb pick(std::span<const Rgb> list);
    double gauss(double sigma);
    // max(1, Int(c × W / 1470)): counts follow the logical width.
    int count(double c) const;
    int rawCount(double c) const;

    QColor colour(Rgb rgb, double alpha = 1) const;

    void sky(std::initializer_list<std::pair<double, Rgb>> stops);
    void glow(QPointF centre, double radius, Rgb rgb, double alpha);
    void band(double top, double height, Rgb rgb, double peak);
    void stars(double c, bool tinted, double maxY, double maxAlpha);
    static double ridgeHeight(double x, double f, double k);
    void ridge(double f, double k, double amp, double base, Rgb rgb);
    void fir(double x, double baseY, double t, Rgb rgb);
    void roundTree(std::span<const Rgb> palette, Rgb trunk, double x, double groundY, double d);
    void blossom(Rgb rgb, double x, double y, double s);
    static double mountainHeight(double x, double f, double k);
    void mountain(double f, double k, double amp, double base, Rgb rgb,
        const std::function<double(double)>& capLine, Rgb cap, double capAlpha);
    // Strokes the curve in 40 tapering segments with the current pen colour and appends its points.
    void limb(QPointF p0, QPointF p1, QPointF p2, double w0, std::vector<QPointF>& points);

    void fill(const QRectF& rect, Rgb rgb, double alpha = 1);
    void disc(QPointF centre, double diameter, Rgb rgb, double alpha = 1);
    // A vertical gradient from `top` colour at y0 to `bottom` colour at y1, clipped to the rectangle.
    void verticalGradient(const QRectF& clip, Rgb top, Rgb bottom, double y0, double y1);

    // The generator as the draws so far left it.
    const SplitMix64& generator() const { return rng_; }

    QPainter& g;
    const double W;

private:
    SplitMix64 rng_;
};

} // namespace kelvara::app
