#pragma once
// Reading a picture file for the settings window and the previews: HEIC and other HEIF files through
// libheif (Qt has no reader for them here), everything else through Qt's image readers. Safe on any
// thread; a missing, truncated or foreign file gives a null picture, never a crash.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kelvara::app {

// Whether the first bytes of a file are those of a HEIF container (HEIC, AVIF and the like).
bool isHeifData(const QByteArray& head);

// The picture, with its orientation applied, scaled down (never up) so its longer side is at most
// `maxSide` pixels (0: full size); ARGB32 premultiplied. Null when it cannot be read.
QImage decodePicture(const QString& path, int maxSide = 0);

} // namespace kelvara::app
