/*
 * Reads pictures and JSON descriptions from one folder and turns pictures into textures through
 * the given maker. Each method that cannot deliver returns an invalid or absent value and notes
 * the reason through fail, so a holder can ask for everything in a row and check complete() once
 * at the end.
 */
#include "Kelvara/Drawers/ArtLoader.hpp"

#include "Kelvara/Drawers/ResourceLocator.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace kelvara::app {

ArtLoader::ArtLoader(QString folder, TextureMaker maker)
    : folder_(std::move(folder))
    , maker_(std::move(maker))
{
}

ArtLoader ArtLoader::forProcess()
{
    return ArtLoader(resources::folder(), sharedTextureMaker());
}

ArtPicture ArtLoader::picture(const QString& name)
{
    const QImage image = folder_.isEmpty() ? QImage() : pictures::read(folder_ + '/' + name + ".png");
    if (image.isNull()) {
        fail(name + ".png");
        return {};
    }
    // Texture 0 stands for failure, so a loader without a maker fails here too.
    const GpuTextureId texture = maker_ ? maker_(image) : 0;
    if (texture == 0) {
        fail(name + ".png (texture)");
        return {};
    }
    return { texture, image.width(), image.height() };
}

ArtPicture ArtLoader::drawn(const QString& name, const QImage& image)
{
    const QImage prepared = pictures::prepared(image);
    const GpuTextureId texture = maker_ && !prepared.isNull() ? maker_(prepared) : 0;
    if (texture == 0) {
        fail(name + " (drawn)");
        return {};
    }
    return { texture, prepared.width(), prepared.height() };
}

std::optional<QByteArray> ArtLoader::bytes(const QString& fileName)
{
    QFile file(folder_ + '/' + fileName);
    // With an empty folder the path would begin at the file system's root, so the check comes
    // before open.
    if (folder_.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail(fileName);
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QJsonObject> ArtLoader::description(const QString& name)
{
    // bytes has already noted a missing file, so returning here avoids a second entry.
    const auto data = bytes(name + ".json");
    if (!data)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(name + ".json");
        return std::nullopt;
    }
    return document.object();
}

std::optional<QJsonObject> ArtLoader::numberTable(const QString& name)
{
    auto table = description(name);
    if (!table)
        return std::nullopt;
    // {"a": {"x": 3}} passes, while {"a": 3} and {"a": {"x": "3"}} fail. An empty inner object
    // passes, since all_of holds for an empty range.
    for (const QJsonValue& entry : *table) {
        const QJsonObject values = entry.toObject();
        const bool numbers = entry.isObject()
            && std::all_of(
                values.begin(), values.end(), [](const QJsonValue& value) { return value.isDouble(); });
        if (!numbers) {
            fail(name + ".json: not all numbers");
            return std::nullopt;
        }
    }
    return table;
}

void ArtLoader::fail(const QString& what)
{
    // Entries are never removed, so one failure keeps this loader incomplete for good.
    failures_.push_back(what);
}

} // namespace kelvara::app
