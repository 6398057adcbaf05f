#include "Kelvara/Drawers/ToyArt.hpp"

#include <QPainter>
#include <QRadialGradient>

#include <initializer_list>
#include <utility>

namespace kelvara::app {
namespace {

QImage clearImage(int side)
{
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage radial(int side, std::initializer_list<std::pair<double, double>> stops)
{
    QImage image = clearImage(side);
    const double r = side / 2.0;
    QRadialGradient gradient(QPointF(r, r), r);
    for (const auto& [location, alpha] : stops)
        gradient.setColorAt(location, QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

namespace drawn_art {

QImage ploughGlow()
{
    return radial(64, { { 0.0, 0.9 }, { 0.35, 0.35 }, { 1.0, 0.0 } });
}

QImage aimDot()
{
    // Without extension: clear beyond the radius.
    return radial(32, { { 0.0, 1.0 }, { 0.4, 1.0 }, { 1.0, 0.0 } });
}

QImage targetRing()
{
    QImage image = clearImage(64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    return image;
}

} // namespace drawn_art

PloughArt PloughArt::load(ArtLoader& loader)
{
    PloughArt art;
    const auto description = loader.description(QStringLiteral("plough-art"));
    // The description is numbers under picture names, nothing else.
    if (description && !isNumberTable(*description))
        loader.fail(QStringLiteral("plough-art.json: not all numbers"));
    for (std::size_t i = 0; i < pictureNames.size(); ++i) {
        const QString name = QString::fromLatin1(pictureNames[i].data(), qsizetype(pictureNames[i].size()));
        SizedPicture& sized = art.pictures[i];
        if (description) {
            const QJsonObject entry = description->value(name).toObject();
            const QJsonValue width = entry.value(QStringLiteral("width"));
            const QJsonValue height = entry.value(QStringLiteral("height"));
            if (width.isDouble() && height.isDouble()) {
                sized.width = width.toDouble();
                sized.height = height.toDouble();
            } else {
                loader.fail(QStringLiteral("plough-art.json: ") + name);
            }
        }
        sized.picture = loader.picture(name);
    }
    art.glow = loader.drawn(QStringLiteral("plough glow"), drawn_art::ploughGlow());
    return art;
}

SlingshotArt SlingshotArt::load(ArtLoader& loader)
{
    SlingshotArt art;
    art.frame = loader.picture(QStringLiteral("slingshot-frame"));
    art.pouch = loader.picture(QStringLiteral("slingshot-pouch"));
    art.pouchPulled = loader.picture(QStringLiteral("slingshot-pouch-pulled"));
    art.band = loader.picture(QStringLiteral("slingshot-band"));
    art.dot = loader.drawn(QStringLiteral("aim dot"), drawn_art::aimDot());
    art.ring = loader.drawn(QStringLiteral("target ring"), drawn_art::targetRing());
    return art;
}

} // namespace kelvara::app
