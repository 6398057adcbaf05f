/*
 * Turns the numbers of santa-art.json and the pictures they describe into a table looked up by
 * name. load() fills the table, checks that the required names made it in and adds the rein strip.
 * Faults are reported to the loader, and the art is returned either way.
 */
#include "Kelvara/Drawers/SantaArt.hpp"

#include <QPainter>

namespace kelvara::app {

const SantaArt::Picture* SantaArt::find(std::string_view name) const
{
    const auto found = pictures.find(name);
    return found == pictures.end() ? nullptr : &found->second;
}

SantaArt SantaArt::load(ArtLoader& loader)
{
    SantaArt art;
    const auto description = loader.numberTable(QStringLiteral("santa-art"));
    if (!description)
        return art;
    for (auto entry = description->begin(); entry != description->end(); ++entry) {
        const QJsonObject numbers = entry.value().toObject();
        const QJsonValue width = numbers.value(QStringLiteral("width"));
        const QJsonValue height = numbers.value(QStringLiteral("height"));
        if (!width.isDouble() || !height.isDouble()) {
            loader.fail(QStringLiteral("santa-art.json: ") + entry.key());
            continue;
        }
        Picture picture;
        picture.texture = loader.picture(entry.key());
        picture.width = width.toDouble();
        picture.height = height.toDouble();
        // A missing harness point falls back to the centre: a picture 40 wide gets harnessX 20.
        picture.harnessX = numbers.value(QStringLiteral("harnessX")).toDouble(picture.width / 2);
        picture.harnessY = numbers.value(QStringLiteral("harnessY")).toDouble(picture.height / 2);
        art.pictures.insert_or_assign(entry.key().toStdString(), picture);
    }
    // An entry skipped above for its size is absent here too, so a required one is reported twice.
    for (const std::string_view name : pictureNames)
        if (art.find(name) == nullptr)
            loader.fail(QStringLiteral("santa-art.json lacks ")
                + QString::fromLatin1(name.data(), qsizetype(name.size())));
    art.strip = loader.drawn(QStringLiteral("reins"), drawStrip());
    return art;
}

QImage SantaArt::drawStrip()
{
    QImage image(4, 8, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage starts with uninitialised pixels, and rows 0 and 7 are not painted below.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Rows counted from the top here: the strip is the same either way up.
    for (int row = 1; row <= 6; ++row)
        painter.fillRect(QRect(0, row, 4, 1), QColor::fromRgbF(1, 1, 1, row == 1 || row == 6 ? 0.5F : 1.0F));
    return image;
}

} // namespace kelvara::app
