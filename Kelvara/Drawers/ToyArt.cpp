/*
 * Gathers the pictures of the snow-play toys through the ArtLoader and paints the few that have no
 * file. Each load() asks the loader for its pictures by name; the plough and the snowmen also read
 * a number table, from which readSized() takes the width and height of each picture. Trouble with
 * an entry is reported to the loader while loading goes on, so the returned art may be incomplete
 * and the loader holds the verdict. The drawn pictures are plain white with varying alpha.
 */
#include "Kelvara/Drawers/ToyArt.hpp"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace kelvara::app {
namespace {

// A new QImage has undefined pixels, so it must be filled before anything is blended onto it.
QImage clearImage(int side)
{
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Stops are pairs of a fraction of the radius and an alpha. The corners of the square lie beyond
// the radius and take the last stop's colour, so that stop has to be clear or the square would
// show.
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

QString text(std::string_view name)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The picture and its size from its entry of the table, which must hold its width and height (the set
// is incomplete when it does not); the entry, for what else it holds.
QJsonObject readSized(ArtLoader& loader, const std::optional<QJsonObject>& table, const QString& tableName,
    std::string_view pictureName, SizedPicture& out)
{
    const QString name = text(pictureName);
    out.picture = loader.picture(name);
    // Without a table the picture is still requested, but its size stays 0 and nothing is reported
    // here.
    if (!table)
        return {};
    const QJsonObject entry = table->value(name).toObject();
    const QJsonValue width = entry.value(QStringLiteral("width"));
    const QJsonValue height = entry.value(QStringLiteral("height"));
    if (!width.isDouble() || !height.isDouble()) {
        loader.fail(tableName + ".json: " + name);
        return {};
    }
    out.width = width.toDouble();
    out.height = height.toDouble();
    return entry;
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
    // The stroke is centred on a radius of 26 and reaches 2.5 px further, to 28.5, which stays
    // inside the half side of 32.
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    return image;
}

} // namespace drawn_art

PloughArt PloughArt::load(ArtLoader& loader)
{
    PloughArt art;
    const QString tableName = QStringLiteral("plough-art");
    const auto table = loader.numberTable(tableName);
    // Places follow pictureNames, and operator[] looks them up by Name, so both lists must keep
    // the same order.
    for (std::size_t i = 0; i < pictureNames.size(); ++i)
        readSized(loader, table, tableName, pictureNames[i], art.pictures[i]);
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

SnowmanArt SnowmanArt::load(ArtLoader& loader)
{
    SnowmanArt art;
    const QString tableName = QStringLiteral("snowman-art");
    const auto table = loader.numberTable(tableName);
    for (std::size_t i = 0; i < pictureNames.size(); ++i) {
        ContentPicture& p = art.pictures[i];
        const QJsonObject entry = readSized(loader, table, tableName, pictureNames[i], p);
        // An entry without a content box counts as filled to its edges: width 200 and no
        // contentWidth gives 200.
        p.contentWidth = entry.value(QStringLiteral("contentWidth")).toDouble(p.width);
        p.contentHeight = entry.value(QStringLiteral("contentHeight")).toDouble(p.height);
    }
    return art;
}

SnowChunkArt SnowChunkArt::load(ArtLoader& loader)
{
    SnowChunkArt art;
    art.big = loader.picture(QStringLiteral("spray-big"));
    art.small = loader.picture(QStringLiteral("spray"));
    return art;
}

} // namespace kelvara::app
