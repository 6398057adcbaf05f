#include "Kelvara/Drawers/ArtLoader.hpp"

#include "Kelvara/Drawers/ResourceLocator.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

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
    return textureOf(name + ".png", image);
}

ArtPicture ArtLoader::drawn(const QString& what, const QImage& image)
{
    if (image.isNull()) {
        fail(what);
        return {};
    }
    return textureOf(what, pictures::prepared(image));
}

ArtPicture ArtLoader::textureOf(const QString& what, const QImage& image)
{
    const GpuTextureId texture = maker_ ? maker_(image) : 0;
    if (texture == 0) {
        fail(what + " (texture)");
        return {};
    }
    return { texture, image.width(), image.height() };
}

std::optional<QJsonObject> ArtLoader::description(const QString& name)
{
    QFile file(folder_ + '/' + name + ".json");
    if (folder_.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail(name + ".json");
        return std::nullopt;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(name + ".json");
        return std::nullopt;
    }
    return document.object();
}

void ArtLoader::fail(const QString& what)
{
    failures_.push_back(what);
}

} // namespace kelvara::app
