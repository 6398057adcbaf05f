/*
 * Turns loaded pictures into the data that goes with them: a JSON entry of sizes and mark
 * positions per picture, or one packed image with the cell of each picture. Both functions take
 * the scale from pictureFactor, so their numbers match images rendered at that factor. The packer
 * first places rendered pictures in rows, and only then, with the height known, creates the atlas
 * and copies them in.
 */
#include "tools/art/ArtOutputs.hpp"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace kelvara::art {

namespace {

// "front-wheel" → "frontWheel"
QString camelCase(const QString& markName)
{
    // A dash is dropped and raises the next character, so "arm-pivot" gives "armPivot"; several
    // dashes in a row act as one.
    QString out;
    bool upper = false;
    for (const QChar c : markName) {
        if (c == QLatin1Char('-')) {
            upper = true;
            continue;
        }
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    return out;
}

// Three decimals are far below a pixel in every unit we use.
double rounded(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

// Serves both as the gap between cells and as the grid they start on, so alignedUp follows any
// change to it.
constexpr int gutter = 8;

int alignedUp(int value)
{
    // Integer division drops the remainder, so 58 gives 65 / 8 * 8 = 64 while 64 stays 64. This
    // holds for values from zero up.
    return (value + gutter - 1) / gutter * gutter;
}

} // namespace

QJsonObject describeSet(const ArtSet& set, const std::vector<ArtPicture>& pictures)
{
    QJsonObject description;
    for (const ArtPicture& picture : pictures) {
        const double factor = pictureFactor(set, picture.name);
        const double unit = set.description == Description::pixels ? factor : 1.0;
        QJsonObject entry;
        if (set.description == Description::pixels) {
            // pixelSize is also what render uses, so the described size equals that of the image,
            // rounding included.
            const QSize pixels = picture.pixelSize(factor);
            entry.insert(QStringLiteral("width"), pixels.width());
            entry.insert(QStringLiteral("height"), pixels.height());
        } else {
            entry.insert(QStringLiteral("width"), rounded(picture.size.width()));
            entry.insert(QStringLiteral("height"), rounded(picture.size.height()));
        }
        for (const Mark& mark : picture.marks) {
            if (mark.name == QLatin1String("content")) {
                entry.insert(QStringLiteral("contentWidth"), rounded(mark.box.width() * unit));
                entry.insert(QStringLiteral("contentHeight"), rounded(mark.box.height() * unit));
                // The content mark gives a size only; its position is not described.
                continue;
            }
            const QString key = camelCase(mark.name);
            entry.insert(key + QLatin1Char('X'), rounded(mark.box.center().x() * unit));
            entry.insert(key + QLatin1Char('Y'), rounded(mark.box.center().y() * unit));
        }
        description.insert(picture.name, entry);
    }
    return description;
}

Atlas packAtlas(const ArtSet& set, const std::vector<ArtPicture>& pictures)
{
    constexpr int atlasWidth = 1024;
    struct Placed {
        // Points into the caller's vector, which stays unchanged for the whole call.
        const ArtPicture* picture;
        QImage image;
        QPoint at;
    };
    std::vector<Placed> placed;
    placed.reserve(pictures.size());
    int x = gutter;
    int y = gutter;
    int rowHeight = 0;
    for (const ArtPicture& picture : pictures) {
        QImage image = picture.render(pictureFactor(set, picture.name));
        // The second condition keeps a picture that starts a row from wrapping again and leaving
        // an empty row behind.
        if (x + image.width() + gutter > atlasWidth && x > gutter) {
            x = gutter;
            y = alignedUp(y + rowHeight + gutter);
            rowHeight = 0;
        }
        placed.push_back({ &picture, image, QPoint(x, y) });
        // A picture 42 pixels wide at x = 8 ends at 50; with the gutter that is 58, so the next
        // cell starts at 64.
        x = alignedUp(x + image.width() + gutter);
        rowHeight = std::max(rowHeight, image.height());
    }
    // Counts the last row and the gutter below it. Without pictures this gives 16.
    const int atlasHeight = alignedUp(y + rowHeight + gutter);

    Atlas atlas;
    // The rows below are copied as raw bytes, four to a pixel, so this format has to be the one
    // render returns.
    atlas.image = QImage(atlasWidth, atlasHeight, QImage::Format_RGBA8888);
    // A new QImage holds arbitrary memory, and the gutters are not written again after this.
    atlas.image.fill(Qt::transparent);
    QJsonObject items;
    for (const Placed& cell : placed) {
        for (int row = 0; row < cell.image.height(); ++row)
            std::copy_n(cell.image.constScanLine(row), cell.image.width() * 4,
                atlas.image.scanLine(cell.at.y() + row) + cell.at.x() * 4);
        items.insert(cell.picture->name,
            QJsonArray { cell.at.x(), cell.at.y(), cell.image.width(), cell.image.height() });
    }
    atlas.description.insert(QStringLiteral("width"), atlasWidth);
    atlas.description.insert(QStringLiteral("height"), atlasHeight);
    atlas.description.insert(QStringLiteral("items"), items);
    return atlas;
}

} // namespace kelvara::art
