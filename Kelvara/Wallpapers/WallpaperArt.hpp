#pragma once
// Saving a painted picture: PNG (the desktops here read it; few decode HEIC), 8-bit sRGB because no
// desktop colour-manages its background, written under a temporary name and renamed into place.

#include <QImage>
#include <QString>

namespace kelvara::app::WallpaperArt {

// False when the folder is missing or not writable, or the picture cannot be encoded or moved into
// place; a half-written file never takes the name.
bool write(QImage image, const QString& path);

// No painting is larger.
inline constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;

// Whether the file decodes as a picture (its header and every row), so a damaged file is not trusted.
bool decodes(const QString& path);

} // namespace kelvara::app::WallpaperArt
