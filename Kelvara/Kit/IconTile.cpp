#include "Kelvara/Kit/IconTile.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QPainter>
#include <QPainterPath>

namespace kelvara::app {

IconTile::IconTile(const QString& symbol, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , colour_(colour)
    , size_(size)
{
    setFixedSize(size, size);
    // Decoration: the row it sits in is what a screen reader names.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void IconTile::paintBackground(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    const qreal radius = rect.width() * 0.27;
    tile.addRoundedRect(rect, radius, radius);
    painter.fillPath(tile, standardGradient(colour, rect));
    painter.restore();
}

void IconTile::paint(
    QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& colour, qreal ratio)
{
    paintBackground(painter, rect, colour);
    painter.save();
    // Half the side for the glyph itself; the Tabler artwork keeps a twelfth of its box empty on each
    // side, so its box is drawn a little larger.
    const int glyph = qRound(rect.width() * 0.5 * 1.2);
    const QImage image = SymbolIcon::image(symbol, glyph, Qt::white, ratio);
    const QPointF corner(rect.center().x() - glyph / 2.0, rect.center().y() - glyph / 2.0);
    painter.drawImage(QRectF(corner, QSizeF(glyph, glyph)), image);
    painter.restore();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_), symbol_, colour_, devicePixelRatioF());
}

} // namespace kelvara::app
