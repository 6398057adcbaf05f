/*
 * Carries out the sketches' drawing calls on a QPainter, by copying a cached sprite where one fits
 * and by painting the shape itself otherwise. The fill methods first try a sprite; the disc, glow
 * and leaf helpers answer false when the shape is too large or its transform does not suit, and
 * the caller then paints it. Unturned sprites go through copyAt on whole device pixels, turned
 * ones through copyInto. Filled shapes count on the painter having no pen, so each stroke clears
 * its pen afterwards.
 */
#include "Kelvara/Previews/PainterCanvas.hpp"

#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kelvara::app {

namespace {

// Gradient strips up to this tall are drawn from a pre-painted column.
constexpr int columnHeight = 128;

// QGradient ignores a stop outside 0 to 1, so positions are clamped to keep its colour.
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

// Multiplies the opacity the colour already has: 0.5 with 0.4 gives 0.2.
QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    return colour;
}

// The painter must already be active, as its device is asked for the pixel ratio, and it must
// outlive the canvas. Ratio and base transform are read once here, so later changes to either are
// not followed.
PainterCanvas::PainterCanvas(QPainter& painter, SpriteCache* sprites)
    : painter_(painter)
    , sprites_(sprites)
    , ratio_(painter.device()->devicePixelRatioF())
    , base_(painter.transform())
{
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(Qt::NoPen);
    // The leaf runs from -1 to 1. A quadratic curve reaches half way to its control point, so the
    // leaf is 0.4 deep on each side.
    leaf_.moveTo(-1, 0);
    leaf_.quadTo(0, -0.8, 1, 0);
    leaf_.quadTo(0, 0.8, -1, 0);
}

void PainterCanvas::place(QPointF origin, double angle, double scale)
{
    // Starting from the base means placements replace one another instead of adding up. A point is
    // scaled first, then turned, then moved: with origin (10, 20), angle 0 and scale 6, the leaf
    // tip (1, 0) lands on (16, 20).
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
    const QTransform& m = painter_.transform();
    const QSizeF size = rect.size() * ratio_;
    // A sprite is copied unscaled and unturned, hence the limit to pure translation.
    if (sprites_ && m.type() <= QTransform::TxTranslate && !size.isEmpty()
        && std::max(size.width(), size.height()) <= SpriteCache::largestRect) {
        // Device position: a left edge of 5 under a translation of 10 is 30 at ratio 2. The sprite
        // is asked for in the opaque colour and the alpha becomes the copy's opacity, so one
        // sprite serves every strength.
        const QPointF at = m.map(rect.topLeft()) * ratio_;
        copyAt(sprites_->roundedRect(size, radius * ratio_, colour.rgb(), at), at, colour.alphaF());
        return;
    }
    painter_.setBrush(colour);
    painter_.drawRoundedRect(rect, radius, radius);
}

void PainterCanvas::fillLinear(
    const QRectF& rect, QPointF from, QPointF to, GradientStops stops, double opacity)
{
    const QTransform& m = painter_.transform();
    const QSizeF size = rect.size() * ratio_;
    // A strip sprite holds a vertical gradient only. Its ends are passed relative to the rect's
    // top, so they do not change when the same strip is drawn elsewhere.
    if (sprites_ && from.x() == to.x() && m.type() <= QTransform::TxTranslate && !size.isEmpty()
        && std::max(size.width(), size.height()) <= SpriteCache::largestRect) {
        const QPointF at = m.map(rect.topLeft()) * ratio_;
        const QImage& strip = sprites_->strip(
            size, (from.y() - rect.top()) * ratio_, (to.y() - rect.top()) * ratio_, stops, at);
        copyAt(strip, at, opacity);
        return;
    }
    // Multiplied into the present opacity, so a fade set on the painter still applies.
    const double before = painter_.opacity();
    painter_.setOpacity(before * opacity);
    // The column holds the gradient from end to end, so it can stand in only when the gradient
    // spans exactly the rect's height.
    const bool topToBottom = from.x() == to.x() && from.y() == rect.top() && to.y() == rect.bottom();
    if (topToBottom && rect.height() <= columnHeight) {
        // The lengths are compared too, so a list that merely begins with the same stops also
        // repaints the column. Only the latest gradient is kept; alternating between two repaints
        // it each time.
        if (!std::equal(stops.begin(), stops.end(), columnStops_.begin(), columnStops_.end(),
                [](const GradientStop& a, const GradientStop& b) {
                    return a.at == b.at && a.colour == b.colour;
                })) {
            columnStops_.assign(stops.begin(), stops.end());
            column_ = QImage(1, columnHeight, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, which would show through translucent stops.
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
    if (sprites_ && copyDisc(rect, colour))
        return;
    painter_.setBrush(colour);
    painter_.drawEllipse(rect);
}

void PainterCanvas::fillRadial(QPointF centre, double radius, GradientStops stops)
{
    // A radius of zero or less draws nothing; copyGlow relies on this check.
    if (radius <= 0 || (sprites_ && copyGlow(centre, radius, stops)))
        return;
    QRadialGradient gradient(centre, radius);
    setStops(gradient, stops);
    painter_.setBrush(gradient);
    painter_.drawEllipse(centre, radius, radius);
}

void PainterCanvas::strokeLine(QPointF from, QPointF to, const QColor& colour, double width)
{
    const QTransform& m = painter_.transform();
    // The sprite depends on the line's run, width and colour, not on its place, so a raindrop can
    // reuse one as it falls.
    const QPointF run = (to - from) * ratio_;
    if (sprites_ && m.type() <= QTransform::TxTranslate && width * ratio_ <= 8
        && std::max(std::abs(run.x()), std::abs(run.y())) <= SpriteCache::largest) {
        // Drops fall too fast for a part of a pixel to show: copied at whole pixels.
        const QImage& line = sprites_->line(run, width * ratio_, colour.rgb());
        const QPointF start = m.map(from) * ratio_;
        const QPointF at(std::round(start.x()), std::round(start.y()));
        // copyAt takes the margin off again, so adding it here puts the sprite's corner at `at`
        // minus the line's start within the sprite.
        copyAt(line, at - SpriteCache::lineStart(run, width * ratio_) + QPointF(1, 1) * SpriteCache::margin,
            colour.alphaF());
        return;
    }
    painter_.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
    // Without this, the next filled shape would get an outline in this colour.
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

// Drawn in the leaf's own units, so place() has to give it a position and size first.
void PainterCanvas::fillLeaf(const QColor& colour)
{
    if (sprites_ && copyLeaf(colour))
        return;
    painter_.fillPath(leaf_, colour);
}

void PainterCanvas::drawSymbol(const QString& name, const QRectF& rect, const QColor& colour)
{
    // The height alone chooses the symbol's size, at least 1; the image is then fitted to the
    // rect.
    const int size = std::max(1, static_cast<int>(std::lround(rect.height())));
    painter_.drawImage(rect, SymbolIcon::image(name, size, colour, painter_.device()->devicePixelRatioF()));
}

void PainterCanvas::drawImage(const QImage& image, const QRectF& target)
{
    if (image.isNull())
        return;
    // A picture already scaled to the target is a plain copy.
    const qreal ratio = painter_.device()->devicePixelRatioF();
    // Less than half a device pixel of difference counts as the same size: at ratio 2 a target
    // 200.2 wide needs 400.4 pixels and takes a 400 pixel image unresampled.
    if (std::abs(target.width() * ratio - image.width()) < 0.5
        && std::abs(target.height() * ratio - image.height()) < 0.5
        && painter_.transform().type() <= QTransform::TxTranslate)
        painter_.drawImage(target.topLeft(), image);
    else
        painter_.drawImage(target, image);
}

bool PainterCanvas::copyDisc(const QRectF& rect, const QColor& colour)
{
    const QTransform& m = painter_.transform();
    if (m.type() <= QTransform::TxTranslate) {
        // Round flakes and sparks: copied at the phase they land on.
        if (rect.width() != rect.height())
            return false;
        const double size = rect.width() * ratio_;
        if (size <= 0 || size > SpriteCache::largest)
            return false;
        // The sprite is painted at a quantised size, so it is centred by that size; using the
        // requested one would shift the disc off its centre.
        const double painted = SpriteCache::quantised(size);
        const QPointF centre = m.map(rect.center()) * ratio_;
        const QPointF at = centre - QPointF(painted, painted) / 2;
        copyAt(sprites_->disc(size, colour.rgb(), at), at, colour.alphaF());
        return true;
    }
    // Turned petals: a disc about their device size, stretched into the rect.
    const double scale = std::sqrt(std::abs(m.determinant())) * ratio_;
    // place() scales both axes alike, so the root of the determinant is that scale whatever the
    // angle. A rect 8 wide at scale 2 and ratio 2 needs a disc of 32 device pixels.
    const double size = std::max(rect.width(), rect.height()) * scale;
    if (size <= 0 || size > SpriteCache::largest)
        return false;
    const QImage& sprite = sprites_->disc(size, colour.rgb(), QPointF());
    const double painted = SpriteCache::quantised(size);
    // Rect units per sprite pixel: a disc painted 20 wide for a 10 × 4 petal gives 0.5 and 0.2.
    // The target below grows by the margin in these units, so the disc itself, not its clear
    // border, fills the rect.
    const double sx = rect.width() / painted;
    const double sy = rect.height() / painted;
    copyInto(sprite,
        QRectF(rect.left() - SpriteCache::margin * sx, rect.top() - SpriteCache::margin * sy,
            sprite.width() * sx, sprite.height() * sy),
        colour.alphaF());
    return true;
}

bool PainterCanvas::copyGlow(QPointF centre, double radius, GradientStops stops)
{
    constexpr std::size_t mostStops = 8;
    const QTransform& m = painter_.transform();
    const double size = 2 * radius * ratio_;
    if (m.type() > QTransform::TxTranslate || size > SpriteCache::largest || stops.size() > mostStops)
        return false;
    // The sprite holds the gradient at full strength; its strongest opacity is drawn as the copy's.
    double strongest = 0;
    // Opacities 0.8, 0.2 and 0 have 0.8 as strongest; they become 255, 64 and 0 in the sprite,
    // which is then copied at 0.8.
    for (const GradientStop& stop : stops)
        strongest = std::max(strongest, stop.colour.alphaF() * 1.0);
    // A fully clear glow counts as drawn, which also keeps the division below from dividing by
    // zero.
    if (strongest <= 0)
        return true;
    std::array<GradientStop, mostStops> normal;
    // Opacities to whole steps of 1/255, so that the same glow at another strength is the same sprite.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        QColor colour = stops[i].colour.toRgb();
        colour.setAlpha(static_cast<int>(std::lround(std::min(1.0, colour.alphaF() / strongest) * 255)));
        normal[i] = { stops[i].at, colour };
    }
    const double painted = SpriteCache::quantised(size);
    const QPointF at = m.map(centre) * ratio_ - QPointF(painted, painted) / 2;
    copyAt(sprites_->glow(size / 2, GradientStops(normal.data(), stops.size()), at), at, strongest);
    return true;
}

bool PainterCanvas::copyLeaf(const QColor& colour)
{
    // The leaf reaches 1 unit either way, so the scale times the ratio is half its length in
    // device pixels: scale 6 at ratio 2 gives 12, a leaf 24 long.
    const double halfLength = std::sqrt(std::abs(painter_.transform().determinant())) * ratio_;
    if (halfLength <= 0 || 2 * halfLength > SpriteCache::largest)
        return false;
    const QImage& sprite = sprites_->leaf(halfLength, colour.rgb());
    // Leaf units per sprite pixel; the target is centred on the origin, which place() puts at the
    // leaf's middle.
    const double unit = 1 / SpriteCache::quantised(halfLength);
    copyInto(sprite,
        QRectF(-sprite.width() * unit / 2, -sprite.height() * unit / 2, sprite.width() * unit,
            sprite.height() * unit),
        colour.alphaF());
    return true;
}

void PainterCanvas::copyAt(const QImage& sprite, QPointF at, double opacity)
{
    const QTransform& m = painter_.transform();
    // Rounding to quarters comes before the floor, so 10.9 becomes 11 and lands on pixel 11, while
    // 10.6 becomes 10.5 and lands on pixel 10, the remaining half being painted into the sprite.
    const double x = std::floor(std::round(at.x() * 4) / 4) - SpriteCache::margin;
    const double y = std::floor(std::round(at.y() * 4) / 4) - SpriteCache::margin;
    // Back to logical units, less the translation the painter will add again; this holds only for
    // transforms that do no more than translate.
    const QPointF logical(x / ratio_ - m.dx(), y / ratio_ - m.dy());
    const double before = painter_.opacity();
    painter_.setOpacity(before * opacity);
    // At other ratios the target is the sprite's size divided by the ratio, so one sprite pixel
    // still covers one device pixel.
    if (ratio_ == 1)
        painter_.drawImage(logical, sprite);
    else
        painter_.drawImage(QRectF(logical, QSizeF(sprite.size()) / ratio_), sprite);
    painter_.setOpacity(before);
}

void PainterCanvas::copyInto(const QImage& sprite, const QRectF& target, double opacity)
{
    // The sprite's clear margin already softens its edge: filling the turned rect without
    // antialiasing gives the same pixels for a fraction of the work.
    const double before = painter_.opacity();
    const QPainter::RenderHints hints = painter_.renderHints();
    painter_.setOpacity(before * opacity);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.drawImage(target, sprite);
    // This call only switches hints on; the next one switches off those that were not set before.
    // Both are needed to put the painter back.
    painter_.setRenderHints(hints, true);
    painter_.setRenderHints(~hints, false);
    painter_.setOpacity(before);
}

} // namespace kelvara::app
