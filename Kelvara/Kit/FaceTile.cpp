/*
 * Builds the awake and asleep faces as filled shapes in a unit square and paints the awake one in
 * white on a coloured tile. Lines are turned into outlines beforehand, so one fill draws a whole
 * face at any scale. The widget's paint event hands over to the static paint, which can draw the
 * same tile with any painter.
 */
#include "Kelvara/Kit/FaceTile.hpp"

#include "Kelvara/Kit/IconTile.hpp"

#include <QPainter>
#include <QPainterPathStroker>

namespace kelvara::app {

namespace {

QPainterPath buildFaceMark(bool awake)
{
    QPainterPath outline;
    outline.moveTo(0.12, 0.84);
    outline.quadTo(0.07, 0.84, 0.07, 0.79);
    outline.cubicTo(0.07, 0.4432, 0.242, 0.2, 0.5, 0.2);
    outline.cubicTo(0.758, 0.2, 0.93, 0.4432, 0.93, 0.79);
    outline.quadTo(0.93, 0.84, 0.88, 0.84);
    outline.closeSubpath();

    QPainterPathStroker outlineStroke;
    // The width is in unit-square terms and scales with the face: drawn 24 px wide, the line is 2
    // px thick.
    outlineStroke.setWidth(1.0 / 12.0);
    outlineStroke.setCapStyle(Qt::RoundCap);
    outlineStroke.setJoinStyle(Qt::RoundJoin);
    outlineStroke.setMiterLimit(10);

    QPainterPath mark;
    // Parts of a stroked outline can overlap; the winding rule keeps them filled where the
    // odd-even rule could cut holes.
    mark.setFillRule(Qt::WindingFill);
    mark.addPath(outlineStroke.createStroke(outline));

    if (awake) {
        mark.addEllipse(QRectF(0.33, 0.445, 0.1, 0.17));
        mark.addEllipse(QRectF(0.57, 0.445, 0.1, 0.17));
        return mark;
    }
    QPainterPath eyes;
    // Two separate strokes, centred at 0.38 and 0.62 across like the open eyes.
    eyes.moveTo(0.325, 0.55);
    eyes.lineTo(0.435, 0.55);
    eyes.moveTo(0.565, 0.55);
    eyes.lineTo(0.675, 0.55);
    QPainterPathStroker eyeStroke;
    eyeStroke.setWidth(0.85 / 12.0);
    eyeStroke.setCapStyle(Qt::RoundCap);
    eyeStroke.setJoinStyle(Qt::MiterJoin);
    eyeStroke.setMiterLimit(10);
    mark.addPath(eyeStroke.createStroke(eyes));
    return mark;
}
} // namespace

const QPainterPath& faceMarkAwake()
{
    // Built on the first call; the returned reference stays good for later calls.
    static const QPainterPath mark = buildFaceMark(true);
    return mark;
}

const QPainterPath& faceMarkAsleep()
{
    static const QPainterPath mark = buildFaceMark(false);
    return mark;
}

FaceTile::FaceTile(int size, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , colour_(colour)
{
    setFixedSize(size, size);
    // Decoration: the row it sits in is what a screen reader names.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void FaceTile::paint(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    // The background goes first so that the face lies on top, and in the caller's own coordinates,
    // before the scaling below.
    IconTile::paintBackground(painter, rect, colour);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The dome spans 0.2 to 0.84 of its unit square: its middle, 0.52, goes to the tile's centre.
    const qreal side = rect.width() * 0.72;
    // For a 50 px tile the face is 36 px wide and its origin goes to (7, 6.28), which puts the
    // dome's middle at 25.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side * 0.52);
    painter.scale(side, side);
    painter.fillPath(faceMarkAwake(), Qt::white);
    painter.restore();
}

void FaceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_), colour_);
}

} // namespace kelvara::app
