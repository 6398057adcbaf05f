/*
 * Reads picture files and converts them to the one pixel format used for GPU upload, with a null
 * image for whatever cannot be read.
 */
#include "Kelvara/Drawers/PictureLoader.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>

namespace kelvara::app {

TextureMaker sharedTextureMaker()
{
    // The shared context is looked up at each call, not when the maker is handed out.
    return [](const QImage& image) -> GpuTextureId { return GpuContext::shared().makeTexture(image); };
}

namespace pictures {

QImage prepared(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage picture = image;
    // A picture without a valid colour space keeps its values, as if they were sRGB already.
    const QColorSpace space = picture.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        picture.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

QImage read(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    return prepared(reader.read());
}

int mipLevels(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    int side = std::max(width, height);
    // 300 × 200 halves through 150, 75, 37, 18, 9, 4, 2 and 1, which makes nine levels.
    int levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

} // namespace pictures
} // namespace kelvara::app
