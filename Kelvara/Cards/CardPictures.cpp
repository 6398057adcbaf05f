/*
 * Finds pictures by name in the resource folder, decodes them and keeps them in one map. Each
 * public lookup forms a key, tries the map, and only on a miss resolves a file and hands both to
 * remembered, which decodes and stores. Prefixes on the keys keep the sizes and kinds of one
 * picture apart in the shared map. A null image is never stored, so a failed lookup goes back to
 * the disk the next time.
 */
#include "Kelvara/Cards/CardPictures.hpp"

#include "Kelvara/Cards/CardImageReader.hpp"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace kelvara::app {

namespace {

// The order of the extensions is the order of preference: the first one that names an existing
// file wins. Empty when none does.
QString existing(const QDir& folder, const QString& base, std::initializer_list<const char*> extensions)
{
    for (const char* extension : extensions) {
        const QString path = folder.filePath(base + QLatin1Char('.') + QLatin1String(extension));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// A name that could leave the folder is no picture's name.
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

CardPictures::CardPictures(QString resourceFolder)
    : folder_(std::move(resourceFolder))
{
}

QString CardPictures::designPictureName(SnowCardDesign design)
{
    switch (design) {
    case SnowCardDesign::kraft:
        return QStringLiteral("card-kraft");
    case SnowCardDesign::nightSky:
        return QStringLiteral("card-night");
    case SnowCardDesign::snowGlobe:
        return QStringLiteral("card-globe");
    // Window snow has no picture of its own; the empty name it gets is turned down by plainName,
    // so looking it up yields a null image.
    case SnowCardDesign::windowSnow:
        break;
    }
    return {};
}

QString CardPictures::pictureFile(const QString& name) const
{
    if (folder_.isEmpty() || !plainName(name))
        return {};
    return existing(QDir(folder_), name, { "png", "heic" });
}

// The paintings are built as PNG here; a HEIC one is taken first when present.
QString CardPictures::wallpaperFile(const QString& id) const
{
    if (folder_.isEmpty() || !plainName(id))
        return {};
    return existing(QDir(folder_).filePath(QStringLiteral("wallpapers")), id, { "heic", "png", "jpg" });
}

// An empty file means nothing was found and gives a null image, but a picture already kept under
// the key is returned whatever file is passed.
QImage CardPictures::remembered(const QString& key, const QString& file, int maxSide)
{
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    if (file.isEmpty())
        return {};
    QImage image = CardImages::read(file, maxSide);
    if (!image.isNull())
        cache_[key] = image;
    return image;
}

// These results share the map with the pictures read from files, so a key equal to a picture's
// name or to a prefixed key would return that picture and make would not run.
QImage CardPictures::derived(const QString& key, const std::function<QImage()>& make)
{
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    QImage image = make();
    if (!image.isNull())
        cache_[key] = image;
    return image;
}

QImage CardPictures::picture(const QString& name)
{
    // Tried before pictureFile so that a kept picture costs no file checks; remembered looks again
    // only after a miss.
    if (const auto found = cache_.find(name); found != cache_.end())
        return found->second;
    return remembered(name, pictureFile(name), 0);
}

QImage CardPictures::smallPicture(const QString& name)
{
    // Without the prefix the small picture and the full one would take each other's place in the
    // map.
    const QString key = QStringLiteral("small-") + name;
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    return remembered(key, pictureFile(name), smallSide);
}

QImage CardPictures::designTile(SnowCardDesign design, const QString& wallpaperID)
{
    if (design != SnowCardDesign::windowSnow)
        return smallPicture(designPictureName(design));
    const QString key = QStringLiteral("thumb-") + wallpaperID;
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    const QDir wallpapers(
        folder_.isEmpty() ? QString() : QDir(folder_).filePath(QStringLiteral("wallpapers")));
    QString file;
    if (!folder_.isEmpty() && plainName(wallpaperID))
        file = existing(wallpapers, wallpaperID + QStringLiteral("-thumb"), { "jpg" });
    // Also reached when the id is no plain name. The fallback's thumbnail is then kept under the
    // asked id's key, so the next call with that id finds it at once.
    if (file.isEmpty() && !folder_.isEmpty())
        file = existing(wallpapers, QLatin1String(fallbackWallpaper) + QStringLiteral("-thumb"), { "jpg" });
    return remembered(key, file, 0);
}

QImage CardPictures::backdrop(const QString& wallpaperID)
{
    const QString key = QStringLiteral("wall-") + wallpaperID;
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    QString file = wallpaperFile(wallpaperID);
    // Asking for an id without a painting stores the fallback under "wall-" plus that id, and it
    // stays there until clear.
    if (file.isEmpty())
        file = wallpaperFile(QLatin1String(fallbackWallpaper));
    return remembered(key, file, backdropSide);
}

} // namespace kelvara::app
