#include "Kelvara/Previews/PainterCanvas.hpp"

#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {

namespace {

// Gradient strips up to this tall are drawn from a pre-painted column.
constexpr int columnHeight = 128;

template <typename Gradient> void setStops(Gradient& gradient, GradientStops stops)
{
    for (const GradientStop& stop : stops)
        gradient.setColorAt(std::clamp(stop.at, 0.0, 1.0), stop.colour);
}

} // namespace

QColor rgb(double r, double g, double b, double opacity)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
        static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    return colour;
}

PainterCanvas::PainterCanvas(QPainter& painter)
    : painter_(painter)
    , base_(painter.transform())
{
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(Qt::NoPen);
    leaf_.moveTo(-1, 0);
    leaf_.quadTo(0, -0.8, 1, 0);
    leaf_.quadTo(0, 0.8, -1, 0);
}

void PainterCanvas::place(QPointF origin, double angle, double scale)
{
    QTransform placed = base_;
    placed.translate(origin.x(), origin.y());
    placed.rotateRadians(angle);
    placed.scale(scale, scale);
    painter_.setTransform(placed);
}

void PainterCanvas::unplace()
{
    painter_.setTransform(base_);
}

void PainterCanvas::fillRect(const QRectF& rect, const QColor& colour)
{
    painter_.fillRect(rect, colour);
}

void PainterCanvas::fillRoundedRect(const QRectF& rect, double radius, const QColor& colour)
{
    painter_.setBrush(colour);
    painter_.drawRoundedRect(rect, radius, radius);
}

void PainterCanvas::fillLinear(
    const QRectF& rect, QPointF from, QPointF to, GradientStops stops, double opacity)
{
    const double before = painter_.opacity();
    painter_.setOpacity(before * opacity);
    const bool topToBottom = from.x() == to.x() && from.y() == rect.top() && to.y() == rect.bottom();
    if (topToBottom && rect.height() <= columnHeight) {
        if (!std::equal(stops.begin(), stops.end(), columnStops_.begin(), columnStops_.end(),
                [](const GradientStop& a, const GradientStop& b) {
                    return a.at == b.at && a.colour == b.colour;
                })) {
            columnStops_.assign(stops.begin(), stops.end());
            column_ = QImage(1, columnHeight, QImage::Format_ARGB32_Premultiplied);
            column_.fill(Qt::transparent);
            QPainter columnPainter(&column_);
            QLinearGradient gradient(0, 0, 0, columnHeight);
            setStops(gradient, stops);
            columnPainter.fillRect(column_.rect(), gradient);
        }
        painter_.drawImage(rect, column_);
    } else {
        QLinearGradient gradient(from, to);
        setStops(gradient, stops);
        painter_.fillRect(rect, gradient);
    }
    painter_.setOpacity(before);
}

void PainterCanvas::fillEllipse(const QRectF& rect, const QColor& colour)
{
    painter_.setBrush(colour);
    painter_.drawEllipse(rect);
}

void PainterCanvas::fillRadial(QPointF centre, double radius, GradientStops stops)
{
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    setStops(gradient, stops);
    painter_.setBrush(gradient);
    painter_.drawEllipse(centre, radius, radius);
}

void PainterCanvas::strokeLine(QPointF from, QPointF to, const QColor& colour, double width)
{
    painter_.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
    painter_.setPen(Qt::NoPen);
}

void PainterCanvas::strokeLinear(QPointF from, QPointF to, double width, GradientStops stops)
{
    QLinearGradient gradient(from, to);
    setStops(gradient, stops);
    painter_.setPen(QPen(QBrush(gradient), width, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
    painter_.setPen(Qt::NoPen);
}

void PainterCanvas::fillPolygon(std::span<const QPointF> points, const QColor& colour)
{
    painter_.setBrush(colour);
    painter_.drawPolygon(points.data(), static_cast<int>(points.size()));
}

void PainterCanvas::fillPolygonLinear(
    std::span<const QPointF> points, QPointF from, QPointF to, GradientStops stops)
{
    QLinearGradient gradient(from, to);
    setStops(gradient, stops);
    painter_.setBrush(gradient);
    painter_.drawPolygon(points.data(), static_cast<int>(points.size()));
}

void PainterCanvas::fillLeaf(const QColor& colour)
{
    painter_.fillPath(leaf_, colour);
}

void PainterCanvas::drawSymbol(const QString& name, const QRectF& rect, const QColor& colour)
{
    const int size = std::max(1, static_cast<int>(std::lround(rect.height())));
    painter_.drawImage(rect, SymbolIcon::image(name, size, colour, painter_.device()->devicePixelRatioF()));
}

void PainterCanvas::drawImage(const QImage& image, const QRectF& target)
{
    if (image.isNull())
        return;
    // A picture already scaled to the target is a plain copy.
    const qreal ratio = painter_.device()->devicePixelRatioF();
    if (std::abs(target.width() * ratio - image.width()) < 0.5
        && std::abs(target.height() * ratio - image.height()) < 0.5
        && painter_.transform().type() <= QTransform::TxTranslate)
        painter_.drawImage(target.topLeft(), image);
    else
        painter_.drawImage(target, image);
}

} // namespace kelvara::app
