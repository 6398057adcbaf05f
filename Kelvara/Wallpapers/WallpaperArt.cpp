#include "Kelvara/Wallpapers/WallpaperArt.hpp"

#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace kelvara::app::WallpaperArt {

bool write(QImage image, const QString& path)
{
    if (image.isNull())
        return false;
    // In place, so at most the painted and the 8-bit picture are held at once.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.convertTo(QImage::Format_RGB32);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool decodes(const QString& path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    return !reader.read().isNull();
}

} // namespace kelvara::app::WallpaperArt
