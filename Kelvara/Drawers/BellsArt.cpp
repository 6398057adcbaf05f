/*
 * Supplies the bells' pictures from one of two sources: five loaded pictures, or images painted
 * here with QPainter. load tries the first source through a trial loader and falls back to the
 * second as a whole, so the two are not mixed. With either set go each bell's body measurements as
 * fractions, which let a caller place a bell without knowing which set it has. The painters share
 * a cleared image and a flipped coordinate system.
 */
#include "Kelvara/Drawers/BellsArt.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kelvara::app {
namespace {

QImage clearImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the unpainted parts would show
    // garbage.
    image.fill(Qt::transparent);
    return image;
}

// The drawings are measured from the bottom left, y up.
void flipUp(QPainter& painter, int height)
{
    // The order matters: with the move first, a drawing's y lands at height - y, so 0 is the
    // bottom edge. Scaling first would throw the drawing off the image.
    painter.translate(0, height);
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing);
}

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(
        static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

} // namespace

const ArtPicture& BellsArt::bell(int index) const
{
    return index == 1 ? big : index == 2 ? smallRight : smallLeft;
}

BellsArt BellsArt::load(ArtLoader& loader)
{
    ArtLoader pictures = loader.trial();
    BellsArt art;
    art.bow = pictures.picture(QStringLiteral("bells-bow"));
    art.big = pictures.picture(QStringLiteral("bell-big"));
    art.smallLeft = pictures.picture(QStringLiteral("bell-small-1"));
    art.smallRight = pictures.picture(QStringLiteral("bell-small-2"));
    art.ribbon = pictures.picture(QStringLiteral("bells-ribbon"));
    // One missing picture is enough to refuse the set.
    if (pictures.complete()) {
        // In the order left, big, right, the same order that bell() uses for its index.
        art.shapes = { Geometry { 0.498, 0.576, 0.468, 0.026 }, Geometry { 0.499, 0.563, 0.48, 0.017 },
            Geometry { 0.5, 0.571, 0.462, 0.026 } };
        return art;
    }
    // Failures here make the holder absent: then no bells at all.
    art = BellsArt {};
    art.drawnInCode = true;
    art.bow = loader.drawn(QStringLiteral("bells bow"), drawBow());
    art.big = loader.drawn(QStringLiteral("bell"), drawBell());
    art.smallLeft = art.big;
    art.smallRight = art.big;
    art.ribbon = loader.drawn(QStringLiteral("bells ribbon"), drawRibbon());
    // The drawn ribbon is white, so its red comes from this tint. Loaded pictures keep the default
    // tint of 1, 1, 1.
    art.ribbonTint = { 0.72F, 0.08F, 0.17F };
    // Measured from drawBell's 128-pixel image: the body's radius is 56 / 128 = 0.4375, its middle
    // is 68 pixels from the top (0.53) and the loop's top is 2 pixels down (0.016). Change these
    // together with the ellipses there.
    const Geometry drawn { 0.5, 0.53, 0.4375, 0.016 };
    art.shapes = { drawn, drawn, drawn };
    return art;
}

QImage BellsArt::drawBell()
{
    QImage image = clearImage(128, 128);
    QPainter painter(&image);
    flipUp(painter, 128);
    // Saved so that restore() lifts the clip again: the loop reaches y 126, above the body's top
    // at 116, and would be cut off.
    painter.save();
    QPainterPath body;
    body.addEllipse(QRectF(8, 4, 112, 112));
    painter.setClipPath(body);
    QRadialGradient gold(QPointF(64, 60), 62, QPointF(46, 84), 2);
    gold.setColorAt(0, rgb(1, 0.9, 0.55));
    gold.setColorAt(0.55, rgb(0.85, 0.66, 0.23));
    gold.setColorAt(1, rgb(0.54, 0.35, 0.11));
    painter.fillRect(QRectF(0, 0, 128, 128), gold);
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rgb(0.45, 0.28, 0.08, 0.6), 3));
    painter.drawEllipse(QRectF(10, 52, 108, 14)); // the rim
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(0.22, 0.12, 0.03)); // the mouth
    painter.drawRect(QRectF(30, 26, 68, 7));
    painter.drawEllipse(QRectF(22, 21, 16, 16));
    painter.drawEllipse(QRectF(90, 21, 16, 16));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rgb(0.62, 0.44, 0.14), 6));
    painter.drawEllipse(QRectF(52, 108, 24, 18)); // the loop
    return image;
}

QImage BellsArt::drawBow()
{
    QImage image = clearImage(192, 90);
    QPainter painter(&image);
    flipUp(painter, 90);
    painter.setPen(Qt::NoPen);
    const QColor dark = rgb(0.45, 0.03, 0.1);
    const QColor red = rgb(0.7, 0.07, 0.18);
    // Later ellipses cover earlier ones, so the calls below run from back to front.
    const auto ellipses = [&](const QColor& colour, std::initializer_list<QRectF> boxes) {
        painter.setBrush(colour);
        for (const QRectF& box : boxes)
            painter.drawEllipse(box);
    };
    painter.setBrush(dark); // the tails
    painter.drawRect(QRectF(70, 0, 18, 40));
    painter.drawRect(QRectF(104, 0, 18, 40));
    ellipses(red, { { 12, 22, 84, 56 }, { 96, 22, 84, 56 } }); // the loops
    ellipses(dark, { { 34, 38, 40, 24 }, { 118, 38, 40, 24 } });
    ellipses(red, { { 78, 30, 36, 40 } }); // the knot
    ellipses(rgb(0.12, 0.36, 0.2), { { 60, 62, 34, 16 }, { 98, 62, 34, 16 } }); // holly
    ellipses(rgb(0.85, 0.1, 0.12), { { 80, 66, 12, 12 }, { 90, 66, 12, 12 }, { 100, 66, 12, 12 } });
    ellipses(rgb(0.97, 0.98, 1, 0.95), { { 30, 70, 40, 14 }, { 122, 70, 40, 14 } }); // snow
    return image;
}

QImage BellsArt::drawRibbon()
{
    QImage image = clearImage(4, 8);
    QPainter painter(&image);
    flipUp(painter, 8);
    // Rows 0 and 7 stay clear and rows 1 and 6 are at 0.6, which softens the ribbon's long edges
    // when it is stretched.
    for (const auto& [row, alpha] :
        { std::pair { 1, 0.6 }, { 2, 1.0 }, { 3, 1.0 }, { 4, 1.0 }, { 5, 1.0 }, { 6, 0.6 } })
        painter.fillRect(QRectF(0, row, 4, 1), rgb(1, 1, 1, alpha));
    return image;
}

} // namespace kelvara::app
