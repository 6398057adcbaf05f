#pragma once
// What a preview sketch draws on. The sketches are pure functions over this canvas, so a test can
// record their marks and a widget, the tray panel or the onboarding can paint them with QPainter.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <span>

namespace kelvara::app {

struct GradientStop {
    double at = 0;
    QColor colour;
};

using GradientStops = std::span<const GradientStop>;

class PreviewCanvas {
public:
    virtual ~PreviewCanvas() = default;

    // Marks that follow are scaled, turned by `angle` radians about the origin and then moved to
    // `origin`, until unplace().
    virtual void place(QPointF origin, double angle, double scale) = 0;
    virtual void unplace() = 0;

    virtual void fillRect(const QRectF& rect, const QColor& colour) = 0;
    virtual void fillRoundedRect(const QRectF& rect, double radius, const QColor& colour) = 0;
    // The rect filled with a linear gradient running from `from` to `to`, every stop's opacity
    // multiplied by `opacity`.
    virtual void fillLinear(const QRectF& rect, QPointF from, QPointF to, GradientStops stops, double opacity)
        = 0;
    virtual void fillEllipse(const QRectF& rect, const QColor& colour) = 0;
    // A disc of `radius` filled with a radial gradient from its centre (stop 0) to its edge (stop 1).
    virtual void fillRadial(QPointF centre, double radius, GradientStops stops) = 0;
    virtual void strokeLine(QPointF from, QPointF to, const QColor& colour, double width) = 0;
    // A line whose colour runs along it from the first stop at `from` to the last at `to`.
    virtual void strokeLinear(QPointF from, QPointF to, double width, GradientStops stops) = 0;
    virtual void fillPolygon(std::span<const QPointF> points, const QColor& colour) = 0;
    virtual void fillPolygonLinear(
        std::span<const QPointF> points, QPointF from, QPointF to, GradientStops stops)
        = 0;
    // A leaf of half-length 1 lying along x: two quadratic arcs bulging 0.4 up and down.
    virtual void fillLeaf(const QColor& colour) = 0;
    virtual void drawSymbol(const QString& name, const QRectF& rect, const QColor& colour) = 0;
    virtual void drawImage(const QImage& image, const QRectF& target) = 0;
};

// Colour helpers the sketches share.
QColor rgb(double r, double g, double b, double opacity = 1);
QColor withOpacity(QColor colour, double opacity);

} // namespace kelvara::app
