/*
 * Makes the pictures and the folder layout that card tests read, and measures colours in what they
 * draw. The sizes and colours are fixed by the caller or here, so tests can expect exact results.
 * addAll builds a full set from solidPicture and warmWindowPicture and stores it through
 * addPicture and addWallpaper.
 */
#include "CardTestPictures.hpp"

#include <QDir>
#include <QPainter>

namespace kelvara::app::testing {

QImage solidPicture(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The window takes a quarter of each side, so a sixteenth of the area: 360 x 360 gives a 90 x 90
// window at (135, 135).
QImage warmWindowPicture(int width, int height)
{
    QImage image = solidPicture(width, height, QColor(20, 30, 70));
    QPainter painter(&image);
    painter.fillRect(QRect(width * 3 / 8, height * 3 / 8, width / 4, height / 4), QColor(255, 190, 60));
    return image;
}

// The area is clipped to the image first. When nothing is left the loops do not run and n is 1, so
// the result is black rather than a division by zero.
QColor meanColor(const QImage& image, const QRect& area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect clipped = area.intersected(rgb.rect());
    double r = 0, g = 0, b = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb px = rgb.pixel(x, y);
            r += qRed(px);
            g += qGreen(px);
            b += qBlue(px);
        }
    }
    const double n = std::max<qsizetype>(1, static_cast<qsizetype>(clipped.width()) * clipped.height());
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n));
}

CardTestFolder::CardTestFolder()
{
    // QImage::save makes no folders, so this one must exist before addWallpaper runs.
    QDir(dir_.path()).mkpath(QStringLiteral("wallpapers"));
}

void CardTestFolder::addPicture(const QString& name, const QImage& picture) const
{
    picture.save(QDir(dir_.path()).filePath(name + QStringLiteral(".png")));
}

void CardTestFolder::addWallpaper(const QString& id, const QImage& picture) const
{
    const QDir wallpapers(QDir(dir_.path()).filePath(QStringLiteral("wallpapers")));
    picture.save(wallpapers.filePath(id + QStringLiteral(".png")));
    // scaled ignores the proportions by default, so the thumbnail is 320 x 200 for a painting of
    // any shape.
    picture.scaled(320, 200).save(wallpapers.filePath(id + QStringLiteral("-thumb.jpg")));
}

void CardTestFolder::addAll() const
{
    addPicture(QStringLiteral("card-kraft"), solidPicture(1080, 1920, QColor(150, 110, 70)));
    addPicture(QStringLiteral("card-night"), solidPicture(1080, 1920, QColor(10, 20, 60)));
    addPicture(QStringLiteral("card-globe"), solidPicture(1920, 1920, QColor(120, 160, 200)));
    QImage frost = solidPicture(1080, 1920, QColor(240, 248, 255));
    addPicture(QStringLiteral("card-frost"), frost);
    addWallpaper(QStringLiteral("w4-cabin"), warmWindowPicture(1920, 1080));
}

} // namespace kelvara::app::testing
