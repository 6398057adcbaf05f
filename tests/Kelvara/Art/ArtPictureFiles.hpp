#pragma once
// The pictures the build made, read back for the checks on them.

#include <QImage>
#include <QString>

#include <cmath>
#include <string>

namespace kelvara::art_tests {

inline QString artFolder()
{
    return QStringLiteral(KELVARA_ART_FOLDER);
}

inline QImage builtPicture(const std::string& name)
{
    return QImage(artFolder() + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// The pixel at a fraction of the picture; outside it is clear.
inline QRgb pixelAt(const QImage& image, double fx, double fy)
{
    const int x = static_cast<int>(std::floor(fx * image.width()));
    const int y = static_cast<int>(std::floor(fy * image.height()));
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return qRgba(0, 0, 0, 0);
    return image.pixel(x, y);
}

inline constexpr int opaque = 128;

} // namespace kelvara::art_tests
