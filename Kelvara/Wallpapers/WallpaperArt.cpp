#include "Kelvara/Wallpapers/WallpaperArt.hpp"

#include "Platform/SafeFiles.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>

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

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return false;
    image = QImage(); // the encoded picture alone is held while it is written
    return bool(platform::writeFileAtomically(path, bytes));
}

bool decodes(const QString& path)
{
    // Only a regular file of a picture's size, opened without waiting: the reader's own plain open would wait
    // on a FIFO for good.
    platform::FileRead file = platform::readRegularFile(path, maxFileBytes);
    if (!file.ok())
        return false;
    QBuffer bytes(&file.bytes);
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes);
    if (!reader.canRead())
        return false;
    return !reader.read().isNull();
}

} // namespace kelvara::app::WallpaperArt
