/*
 * Paints a radial gradient into a small square image and passes it to the loader as a picture.
 */
#include "Kelvara/Drawers/SnowPuffArt.hpp"

#include <QPainter>
#include <QRadialGradient>

namespace kelvara::app {

SnowPuffArt SnowPuffArt::load(ArtLoader& loader)
{
    return { loader.drawn(QStringLiteral("snow puff"), drawPuff()) };
}

QImage SnowPuffArt::drawPuff()
{
    QImage image(size, size, QImage::Format_RGBA8888_Premultiplied);
    // A QImage made from a size starts with undefined pixels, and the gradient is blended over
    // them, so they are cleared first.
    image.fill(Qt::transparent);
    // The light spot sits up and to the left of the middle.
    QRadialGradient gradient(QPointF(32, 32), 32, QPointF(26, 26), 0);
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
    gradient.setColorAt(0.55, QColor::fromRgbF(0.93F, 0.96F, 1, 0.9F));
    gradient.setColorAt(1, QColor::fromRgbF(0.85F, 0.9F, 1, 0));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace kelvara::app
