#pragma once
// The canvas on a QPainter: what the preview widget, the banner and the stage paint with.

#include "Kelvara/Previews/PreviewCanvas.hpp"
#include "Kelvara/Previews/SpriteCache.hpp"

#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace kelvara::app {

class PainterCanvas final : public PreviewCanvas {
public:
    // Draws through `painter` (antialiased); its current transform is the canvas origin. With
    // `sprites`, small discs, glows and leaves are copied from it instead of filled each time.
    explicit PainterCanvas(QPainter& painter, SpriteCache* sprites = nullptr);

    void place(QPointF origin, double angle, double scale) override;
    void unplace() override;
    void fillRect(const QRectF& rect, const QColor& colour) override;
    void fillRoundedRect(const QRectF& rect, double radius, const QColor& colour) override;
    void fillLinear(
        const QRectF& rect, QPointF from, QPointF to, GradientStops stops, double opacity) override;
    void fillEllipse(const QRectF& rect, const QColor& colour) override;
    void fillRadial(QPointF centre, double radius, GradientStops stops) override;
    void strokeLine(QPointF from, QPointF to, const QColor& colour, double width) override;
    void strokeLinear(QPointF from, QPointF to, double width, GradientStops stops) override;
    void fillPolygon(std::span<const QPointF> points, const QColor& colour) override;
    void fillPolygonLinear(
        std::span<const QPointF> points, QPointF from, QPointF to, GradientStops stops) override;
    void fillLeaf(const QColor& colour) override;
    void drawSymbol(const QString& name, const QRectF& rect, const QColor& colour) override;
    void drawImage(const QImage& image, const QRectF& target) override;

private:
    bool copyDisc(const QRectF& rect, const QColor& colour);
    bool copyGlow(QPointF centre, double radius, GradientStops stops);
    bool copyLeaf(const QColor& colour);
    // Copies `sprite` so that its pixel (margin, margin) lands on the device position `at`, rounded to
    // the quarter pixel the sprite was painted for.
    void copyAt(const QImage& sprite, QPointF at, double opacity);
    // Draws `sprite` into `target` through the current transform.
    void copyInto(const QImage& sprite, const QRectF& target, double opacity);

    QPainter& painter_;
    SpriteCache* sprites_;
    qreal ratio_;
    QTransform base_;
    QPainterPath leaf_;
    // The last top-to-bottom gradient as a column of pixels: strips of one gradient are plain blits.
    std::vector<GradientStop> columnStops_;
    QImage column_;
};

} // namespace kelvara::app
