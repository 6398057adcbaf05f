/*
 * Records drawing calls as a list of Marks in call order and paints nothing. The fill, stroke and
 * draw methods build a Mark through shape or shaded, and add stamps it with the current placement
 * before appending it. place and unplace leave no mark; they change the state that later marks are
 * stamped with. sameMarks then compares two such lists.
 */
#pragma once
// A canvas that keeps every mark a sketch makes, so tests can count and inspect them.

#include "Kelvara/Previews/PreviewCanvas.hpp"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara::app::testing {

enum class MarkKind {
    rect,
    roundedRect,
    linear,
    ellipse,
    radial,
    line,
    linearLine,
    polygon,
    linearPolygon,
    leaf,
    symbol,
    image
};

// One struct serves all kinds, and fields a call does not supply keep their defaults: a line has
// an empty rect, a gradient fill an invalid colour.
struct Mark {
    MarkKind kind = MarkKind::rect;
    QRectF rect; // the shape's rect (a radial: its disc's bounding square)
    QPointF from;
    QPointF to;
    QColor colour;
    // Stroke width of a line, but the corner radius of a roundedRect.
    double width = 0;
    double opacity = 1;
    std::vector<QPointF> points;
    std::vector<GradientStop> stops;
    QString symbol;
    bool placed = false;
    QPointF origin; // the placement, when placed
    double angle = 0;
    double scale = 1;
};

class RecordingCanvas final : public PreviewCanvas {
public:
    std::vector<Mark> marks;

    std::vector<Mark> of(MarkKind kind) const
    {
        std::vector<Mark> found;
        std::copy_if(marks.begin(), marks.end(), std::back_inserter(found),
            [&](const Mark& m) { return m.kind == kind; });
        return found;
    }

    void place(QPointF origin, double angle, double scale) override
    {
        placed_ = true;
        origin_ = origin;
        angle_ = angle;
        scale_ = scale;
    }
    // Clears the flag alone. Origin, angle and scale keep their last values and are still copied
    // into later marks, so check placed before reading them.
    void unplace() override { placed_ = false; }
    void fillRect(const QRectF& rect, const QColor& colour) override
    {
        add(shape(MarkKind::rect, rect, colour));
    }
    void fillRoundedRect(const QRectF& rect, double radius, const QColor& colour) override
    {
        Mark mark = shape(MarkKind::roundedRect, rect, colour);
        mark.width = radius;
        add(mark);
    }
    void fillLinear(
        const QRectF& rect, QPointF from, QPointF to, GradientStops stops, double opacity) override
    {
        Mark mark = shaded(MarkKind::linear, rect, from, to, stops);
        mark.opacity = opacity;
        add(mark);
    }
    void fillEllipse(const QRectF& rect, const QColor& colour) override
    {
        add(shape(MarkKind::ellipse, rect, colour));
    }
    void fillRadial(QPointF centre, double radius, GradientStops stops) override
    {
        // Centre (10, 20) with radius 5 gives the square (5, 15, 10, 10), so rect.width() is the
        // diameter; from and to both hold the centre.
        add(shaded(MarkKind::radial, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
            centre, centre, stops));
    }
    void strokeLine(QPointF from, QPointF to, const QColor& colour, double width) override
    {
        Mark mark = shape(MarkKind::line, {}, colour);
        mark.from = from;
        mark.to = to;
        mark.width = width;
        add(mark);
    }
    void strokeLinear(QPointF from, QPointF to, double width, GradientStops stops) override
    {
        Mark mark = shaded(MarkKind::linearLine, {}, from, to, stops);
        mark.width = width;
        add(mark);
    }
    void fillPolygon(std::span<const QPointF> points, const QColor& colour) override
    {
        Mark mark = shape(MarkKind::polygon, {}, colour);
        // A span does not own its points, so they are copied for the mark to outlive the call.
        mark.points.assign(points.begin(), points.end());
        add(mark);
    }
    void fillPolygonLinear(
        std::span<const QPointF> points, QPointF from, QPointF to, GradientStops stops) override
    {
        Mark mark = shaded(MarkKind::linearPolygon, {}, from, to, stops);
        mark.points.assign(points.begin(), points.end());
        add(mark);
    }
    // A leaf comes with no rect: where it lies and how big it is can be read only from the
    // placement.
    void fillLeaf(const QColor& colour) override { add(shape(MarkKind::leaf, {}, colour)); }
    void drawSymbol(const QString& name, const QRectF& rect, const QColor& colour) override
    {
        Mark mark = shape(MarkKind::symbol, rect, colour);
        mark.symbol = name;
        add(mark);
    }
    // Keeps the target but not the picture, so tests cannot tell two images apart by their marks.
    void drawImage(const QImage&, const QRectF& target) override { add(shape(MarkKind::image, target, {})); }

private:
    static Mark shape(MarkKind kind, const QRectF& rect, const QColor& colour)
    {
        Mark mark;
        mark.kind = kind;
        mark.rect = rect;
        mark.colour = colour;
        return mark;
    }
    static Mark shaded(MarkKind kind, const QRectF& rect, QPointF from, QPointF to, GradientStops stops)
    {
        Mark mark = shape(kind, rect, {});
        mark.from = from;
        mark.to = to;
        mark.stops.assign(stops.begin(), stops.end());
        return mark;
    }
    // The recording methods end here, so a mark gets the placement in force when it is drawn, and
    // a later place does not alter it.
    void add(Mark mark)
    {
        mark.placed = placed_;
        mark.origin = origin_;
        mark.angle = angle_;
        mark.scale = scale_;
        marks.push_back(std::move(mark));
    }

    bool placed_ = false;
    QPointF origin_;
    double angle_ = 0;
    double scale_ = 1;
};

// Compares pairwise, so order counts. Marks that differ only in width, stops, symbol, placed or
// scale still count as equal.
inline bool sameMarks(const std::vector<Mark>& a, const std::vector<Mark>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].rect != b[i].rect || a[i].from != b[i].from || a[i].to != b[i].to
            || a[i].colour != b[i].colour || a[i].points != b[i].points || a[i].origin != b[i].origin
            || a[i].angle != b[i].angle || a[i].opacity != b[i].opacity)
            return false;
    }
    return true;
}

} // namespace kelvara::app::testing
