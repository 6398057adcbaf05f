#pragma once
// Reading the card's pictures from files: HEIC through libheif, everything else through Qt's image
// readers, with the file's orientation applied either way (the previews' decoder).

#include <QImage>
#include <QString>

namespace kelvara::app::CardImages {

// The file's first picture, scaled down (never up) so that its longer side is at most maxSide when
// maxSide > 0; null when the file is missing or cannot be decoded.
QImage read(const QString& path, int maxSide = 0);

// Whether the file starts like a HEIF file (an "ftyp" box of a HEIF brand).
bool looksLikeHeif(const QString& path);

} // namespace kelvara::app::CardImages
