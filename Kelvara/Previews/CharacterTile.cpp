/*
 * Paints a rounded, tinted square with a character's icon and its small shadow on it. The widget
 * only stores a name and a tint and hands them to a static painting routine, which other code can
 * call with its own painter. Sizes follow from the side of the square, so the tile looks alike at
 * any size, and the device pixel ratio only decides how finely the shadow is made.
 */
#include "Kelvara/Previews/CharacterTile.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// The picture fitted (aspect kept) and centred in `box`.
QRectF fitted(const QSizeF& picture, const QRectF& box)
{
    // An empty size would divide by zero below. Otherwise the tighter side decides: 200 x 100 in
    // an 80 x 80 box scales by 0.4 to 80 x 40, centred with 20 above and below.
    if (picture.isEmpty())
        return box;
    const double scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF size = picture * scale;
    return { box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
        size.height() };
}

} // namespace

CharacterTile::CharacterTile(CharacterName name, int size, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , name_(name)
    , tint_(tint)
{
    setFixedSize(size, size);
    setAccessibleName(QString()); // decoration: the row or tile beside it names the character
}

void CharacterTile::paint(
    QPainter& painter, const QRectF& rect, CharacterName name, const QColor& tint, qreal ratio)
{
    const double side = rect.width();
    const double radius = 0.28 * side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, withAlpha(tint, 0.32));
    fill.setColorAt(1, withAlpha(tint, 0.14));
    painter.fillPath(shape, fill);
    QPainterPath border;
    // Inset by half the pen's width, so that the 1 px stroke lies wholly inside the tile.
    border.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(withAlpha(Qt::white, 0.12), 1));
    painter.drawPath(border);

    const QImage picture = CharacterArt::icon(name);
    if (!picture.isNull()) {
        const QRectF place
            = fitted(picture.size(), rect.adjusted(0.1 * side, 0.1 * side, -0.1 * side, -0.1 * side));
        // In device pixels, as is the shadow's height: side 40 at ratio 2 gives 3.2, so a blur of
        // 3.
        const int blur = std::max(1, static_cast<int>(std::lround(0.04 * side * ratio)));
        const QImage shadow = CharacterArt::shadow(
            picture, std::max(1, static_cast<int>(std::lround(place.height() * ratio))), blur);
        if (!shadow.isNull()) {
            // The blur margin back in the painter's units, 1.5 for a blur of 3 at ratio 2, so that
            // the silhouette lines up with the picture.
            const double margin = static_cast<double>(blur) / ratio;
            painter.save();
            painter.setOpacity(painter.opacity() * 0.25);
            painter.drawImage(
                place.adjusted(-margin, -margin, margin, margin).translated(0, 0.02 * side), shadow);
            painter.restore();
        }
        painter.drawImage(place, picture);
    }
    painter.restore();
}

void CharacterTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), name_, tint_, devicePixelRatioF());
}

} // namespace kelvara::app
