/*
 * Keeps an empty path from reaching the shared decoder, and tells a HEIF file by its first 64
 * bytes rather than its name.
 */
#include "Kelvara/Cards/CardImageReader.hpp"

#include "Kelvara/Previews/PictureDecoding.hpp"

#include <QFile>

namespace kelvara::app::CardImages {

bool looksLikeHeif(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return isHeifData(file.read(64));
}

QImage read(const QString& path, int maxSide)
{
    if (path.isEmpty())
        return {};
    return decodePicture(path, maxSide);
}

} // namespace kelvara::app::CardImages
