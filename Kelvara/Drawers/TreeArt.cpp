/*
 * Loads the tree's pictures by walking one list of names in step with the fields they fill, and
 * paints the glow of the lights in code. The order of pictureNames() is therefore the contract:
 * load() takes names from the front and never checks which one it got.
 */
#include "Kelvara/Drawers/TreeArt.hpp"

#include <QPainter>
#include <QRadialGradient>

namespace kelvara::app {

QStringList TreeArt::pictureNames()
{
    return {
        QStringLiteral("tree-bonsai"),
        QStringLiteral("tree-small"),
        QStringLiteral("tree-medium"),
        QStringLiteral("tree-large"),
        QStringLiteral("topper-star"),
        QStringLiteral("topper-snowflake"),
        QStringLiteral("topper-bow"),
        QStringLiteral("topper-bell"),
        QStringLiteral("topper-heart"),
        QStringLiteral("topper-spire"),
        QStringLiteral("ornament-bauble-red"),
        QStringLiteral("ornament-bauble-gold"),
        QStringLiteral("ornament-bauble-silver"),
        QStringLiteral("ornament-bulb-on"),
        QStringLiteral("ornament-tinsel"),
        QStringLiteral("ornament-candy-cane"),
        QStringLiteral("ornament-bell"),
        QStringLiteral("ornament-gingerbread"),
        QStringLiteral("ornament-bow"),
        QStringLiteral("ornament-star"),
    };
}

TreeArt TreeArt::load(ArtLoader& loader)
{
    // The list is used up as 4 trees, 6 toppers, 3 baubles and 7 single ornaments, 20 in all. A
    // name added, dropped or moved without the same change here shifts every later picture into
    // the wrong field.
    const QStringList names = pictureNames();
    int next = 0;
    const auto take = [&] { return loader.picture(names.at(next++)); };
    TreeArt art;
    for (ArtPicture& tree : art.trees)
        tree = take();
    for (ArtPicture& topper : art.toppers)
        topper = take();
    for (ArtPicture& bauble : art.baubles)
        bauble = take();
    for (ArtPicture* single :
        { &art.bulb, &art.tinsel, &art.candyCane, &art.bell, &art.gingerbread, &art.bow, &art.star })
        *single = take();
    art.glow = loader.drawn(QStringLiteral("tree glow"), drawGlow());
    return art;
}

QImage TreeArt::drawGlow()
{
    QImage image(glowSize, glowSize, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    const double middle = glowSize / 2.0;
    QRadialGradient gradient(middle, middle, middle);
    gradient.setColorAt(0, QColor::fromRgbF(1, 0.88F, 0.55F, 0.9F));
    gradient.setColorAt(0.35, QColor::fromRgbF(1, 0.75F, 0.35F, 0.35F));
    gradient.setColorAt(1, QColor::fromRgbF(1, 0.7F, 0.3F, 0));
    QPainter painter(&image);
    // QPainter starts with a visible pen, which would outline the square. The corners outside the
    // circle take the clear last stop.
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(image.rect());
    return image;
}

} // namespace kelvara::app
