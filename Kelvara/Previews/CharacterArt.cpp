/*
 * Loads character pictures from PNG files and derives scaled copies and soft shadows from them,
 * keeping the results in one store for the whole process. A drawing gets a picture by name, and
 * the derived images are then found through that picture's cacheKey, so they are reused as long as
 * the same loaded picture comes back. Changing the folder empties the store. Nothing here locks,
 * so calls must stay on one thread.
 */
#include "Kelvara/Previews/CharacterArt.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kelvara::app {

namespace {

struct ArtStore {
    std::optional<QString> folder;
    QHash<QString, QImage> pictures;
    // Holds the scaled pictures as well as the shadows; the "scaled/" prefix on the keys of the
    // former keeps the two kinds apart.
    QHash<QString, QImage> shadows;
};

ArtStore& store()
{
    static ArtStore art;
    return art;
}

QString folder()
{
    return store().folder.value_or(KelvaraIcon::resourceFolder());
}

// In the order of CharacterName, whose values are the indexes here: a new character needs its
// entry at the same position in both.
constexpr std::array<const char*, 9> rawNames
    = { "fox", "snowman", "santa", "tree", "slingshot", "plough", "bells", "reindeer", "gift" };

} // namespace

QString characterRawName(CharacterName name)
{
    return QString::fromLatin1(rawNames.at(static_cast<std::size_t>(name)));
}

std::optional<CharacterName> characterNamed(const QString& raw)
{
    for (std::size_t index = 0; index < rawNames.size(); ++index)
        if (raw == QLatin1String(rawNames[index]))
            return static_cast<CharacterName>(index);
    return std::nullopt;
}

QImage CharacterArt::image(const QString& name)
{
    ArtStore& art = store();
    if (const auto known = art.pictures.constFind(name); known != art.pictures.constEnd())
        return *known;
    QImage picture(folder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (picture.isNull())
        return picture;
    // Premultiplied alpha is a format QPainter blends quickly, so the conversion is paid once at
    // loading instead of at each drawing.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    art.pictures.insert(name, picture);
    return picture;
}

QImage CharacterArt::stage(const QString& name)
{
    const QImage staged = image(QStringLiteral("stage-") + name);
    return staged.isNull() ? image(QStringLiteral("icon-") + name) : staged;
}

QImage CharacterArt::icon(CharacterName name)
{
    return image(QStringLiteral("icon-") + characterRawName(name));
}

QImage CharacterArt::stage(CharacterName name)
{
    return stage(characterRawName(name));
}

QImage CharacterArt::atHeight(const QImage& picture, double height, qreal ratio)
{
    if (picture.isNull() || height <= 0)
        return {};
    // Rounded to the nearest device pixel and at least 1: height 33 at ratio 1.5 gives 49.5 + 0.5,
    // so 50.
    const int pixels = std::max(1, static_cast<int>(height * ratio + 0.5));
    const QString key = QStringLiteral("scaled/%1/%2").arg(picture.cacheKey()).arg(pixels);
    ArtStore& art = store();
    if (const auto known = art.shadows.constFind(key); known != art.shadows.constEnd())
        return *known;
    QImage scaled = picture.scaledToHeight(pixels, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    art.shadows.insert(key, scaled);
    return scaled;
}

QImage CharacterArt::shadow(const QImage& picture, int height, int blur)
{
    if (picture.isNull() || height <= 0)
        return {};
    const QString key = QStringLiteral("%1/%2/%3").arg(picture.cacheKey()).arg(height).arg(blur);
    ArtStore& art = store();
    if (const auto known = art.shadows.constFind(key); known != art.shadows.constEnd())
        return *known;
    // A 200 x 100 picture at height 50 becomes 100 wide; with blur 4 the silhouette is 108 x 58
    // and its shrunken copy 27 x 14.
    const int width = std::max(1, picture.width() * height / std::max(1, picture.height()));
    // The silhouette on a margin of `blur`, shrunk and grown again: a cheap blur of its edge.
    QImage silhouette(width + 2 * blur, height + 2 * blur, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(blur, blur, width, height), picture);
        // SourceIn keeps the alpha already drawn and replaces the colour, so the picture turns
        // black while the margin stays transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(silhouette.rect(), Qt::black);
    }
    // At least 1, since the sizes below are divided by it; a blur of 0 leaves the silhouette at
    // its own size.
    const int step = std::max(1, blur);
    const QImage small = silhouette.scaled(std::max(1, silhouette.width() / step),
        std::max(1, silhouette.height() / step), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage soft = small.scaled(silhouette.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    art.shadows.insert(key, soft);
    return soft;
}

void CharacterArt::setFolder(const QString& folderPath)
{
    ArtStore& art = store();
    art.folder = folderPath.isEmpty() ? std::nullopt : std::optional<QString>(folderPath);
    // Pictures are keyed by name alone, so without this the old folder's would still be served.
    art.pictures.clear();
    art.shadows.clear();
}

void CharacterArt::paintStanding(QPainter& painter, const QImage& picture, const QRectF& frame)
{
    constexpr int blur = 4;
    if (picture.isNull() || frame.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QImage shadow = CharacterArt::shadow(picture, static_cast<int>(std::lround(frame.height())), blur);
    const QImage scaled = CharacterArt::atHeight(picture, frame.height(), ratio);
    const double opacity = painter.opacity();
    // Standing still, both are plain blits at whole pixels; springing in, they follow the transform.
    const bool still = painter.transform().type() <= QTransform::TxTranslate && ratio == 1;
    // The shadow image has a margin of `blur` on each side, so its frame grows equally to keep the
    // silhouette at the picture's size.
    const QRectF shadowFrame = frame.adjusted(-blur, -blur, blur, blur).translated(0, 2);
    // Multiplied into the painter's own opacity: a figure fading in at 0.5 casts its shadow at
    // 0.175.
    painter.setOpacity(opacity * 0.35);
    if (still)
        painter.drawImage(shadowFrame.topLeft().toPoint(), shadow);
    else
        painter.drawImage(shadowFrame, shadow);
    painter.setOpacity(opacity);
    if (still)
        painter.drawImage(frame.topLeft().toPoint(), scaled);
    else
        painter.drawImage(frame, scaled);
}

} // namespace kelvara::app
