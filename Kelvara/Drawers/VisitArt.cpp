/*
 * Fetches the visit's gift and wish pictures by name through an ArtLoader and paints the six glow
 * pictures in code. Each glow painter makes its own Canvas, fills it with shapes or gradients and
 * returns the finished QImage, which GlowArt::load passes to the loader under a name. The painters
 * share no state and can run in any order.
 */
#include "Kelvara/Drawers/VisitArt.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kelvara::app {
namespace {

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha));
}

// A clear picture to paint on, measured from the bottom left with y up.
struct Canvas {
    QImage image;
    QPainter painter;

    Canvas(int width, int height)
        : image(width, height, QImage::Format_RGBA8888_Premultiplied)
    {
        // A new QImage holds uninitialised pixels, so they are cleared before painting starts.
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the bottom edge, then flips y: in a 64-pixel picture y = 2 lands 62
        // down from the top. In the other order everything would fall outside the image.
        painter.translate(0, height);
        painter.scale(1, -1);
        painter.setPen(Qt::NoPen);
    }
    QImage done()
    {
        painter.end();
        return image;
    }
};

// Beyond the radius the alpha stays 0, as Qt pads a gradient with its last stop, so callers can
// fill the whole square.
QRadialGradient fading(double x, double y, double radius, double innerAlpha)
{
    QRadialGradient gradient(QPointF(x, y), radius);
    gradient.setColorAt(0, white(innerAlpha));
    gradient.setColorAt(1, white(0));
    return gradient;
}

} // namespace

GiftArt GiftArt::load(ArtLoader& loader)
{
    GiftArt art;
    // The index ties name to picture, so pictureNames must keep the enum's order: tag is 8 and
    // pictureNames[8] is "gift-tag".
    for (std::size_t i = 0; i < pictureNames.size(); ++i)
        art.pictures[i]
            = loader.picture(QString::fromLatin1(pictureNames[i].data(), qsizetype(pictureNames[i].size())));
    return art;
}

WishArt WishArt::load(ArtLoader& loader)
{
    return { loader.picture(QStringLiteral("wish-scroll")), loader.picture(QStringLiteral("wish-star")) };
}

GlowArt GlowArt::load(ArtLoader& loader)
{
    GlowArt art;
    art.sparkle = loader.drawn(QStringLiteral("sparkle"), drawSparkle());
    art.ring = loader.drawn(QStringLiteral("ring"), drawRing());
    art.band = loader.drawn(QStringLiteral("band"), drawBand());
    art.beam = loader.drawn(QStringLiteral("beam"), drawBeam());
    art.paper = loader.drawn(QStringLiteral("paper"), drawPaper());
    art.halo = loader.drawn(QStringLiteral("halo"), drawHalo());
    return art;
}

QImage GlowArt::drawSparkle()
{
    Canvas canvas(64, 64);
    QPainter& p = canvas.painter;
    p.fillRect(QRectF(0, 0, 64, 64), fading(32, 32, 30, 0.55));
    QPainterPath star;
    star.setFillRule(Qt::WindingFill);
    star.addPolygon(QPolygonF({ { 2, 32 }, { 32, 35 }, { 62, 32 }, { 32, 29 }, { 2, 32 } }));
    star.addPolygon(QPolygonF({ { 32, 2 }, { 35, 32 }, { 32, 62 }, { 29, 32 }, { 32, 2 } }));
    p.fillPath(star, white(1));
    p.fillRect(QRectF(0, 0, 64, 64), fading(32, 32, 8, 1));
    return canvas.done();
}

QImage GlowArt::drawRing()
{
    Canvas canvas(128, 128);
    canvas.painter.setPen(QPen(white(1), 5));
    // The pen straddles this outline, so the line spans 3.5 to 124.5 and the border does not cut
    // it.
    canvas.painter.drawEllipse(QRectF(6, 6, 116, 116));
    return canvas.done();
}

QImage GlowArt::drawBand()
{
    Canvas canvas(16, 128);
    QLinearGradient gradient(0, 0, 0, 128);
    gradient.setColorAt(0, white(0));
    gradient.setColorAt(0.5, white(1));
    gradient.setColorAt(1, white(0));
    canvas.painter.fillRect(QRectF(0, 0, 16, 128), gradient);
    return canvas.done();
}

QImage GlowArt::drawBeam()
{
    Canvas canvas(64, 128);
    QLinearGradient gradient(0, 0, 0, 128);
    gradient.setColorAt(0, white(0.9));
    gradient.setColorAt(1, white(0));
    QPainterPath cone;
    // The narrow end is on the bottom row, 28 wide against 64 at the top; writeOpening anchors the
    // beams there, so its rays turn about that end.
    cone.addPolygon(QPolygonF({ { 18, 0 }, { 46, 0 }, { 64, 128 }, { 0, 128 }, { 18, 0 } }));
    canvas.painter.fillPath(cone, gradient);
    return canvas.done();
}

QImage GlowArt::drawPaper()
{
    Canvas canvas(24, 24);
    canvas.painter.setRenderHint(QPainter::Antialiasing, false);
    canvas.painter.fillRect(QRectF(2, 2, 20, 20), white(1));
    // Half-opaque 0.8 grey over white gives 0.9, and the alpha stays 1.
    canvas.painter.fillRect(QRectF(2, 2, 20, 7), QColor::fromRgbF(0.8F, 0.8F, 0.8F, 0.5F));
    return canvas.done();
}

QImage GlowArt::drawHalo()
{
    Canvas canvas(128, 128);
    canvas.painter.fillRect(QRectF(0, 0, 128, 128), fading(64, 64, 64, 1));
    return canvas.done();
}

} // namespace kelvara::app
