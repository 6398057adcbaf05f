#include "Kelvara/Cards/CardImageReader.hpp"

#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kelvara::app::CardImages {

namespace {

QSize limited(QSize size, int maxSide)
{
    const int longer = std::max(size.width(), size.height());
    if (maxSide <= 0 || longer <= maxSide)
        return size;
    const double scale = static_cast<double>(maxSide) / longer;
    return QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
        std::max(1, static_cast<int>(std::lround(size.height() * scale))));
}

struct HeifDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image* image) const { heif_image_release(image); }
};

QImage readHeif(const QString& path)
{
    std::unique_ptr<heif_context, HeifDeleter> context(heif_context_alloc());
    if (!context)
        return {};
    const QByteArray file = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), file.constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, HeifDeleter> handle(rawHandle);
    // The default decoding options apply the file's rotation and mirroring.
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, HeifDeleter> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0 || stride < width * 4)
        return {};
    QImage out(width, height, QImage::Format_RGBA8888);
    if (out.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(out.scanLine(y), plane + static_cast<std::ptrdiff_t>(y) * stride,
            static_cast<std::size_t>(width) * 4);
    return out;
}

} // namespace

bool looksLikeHeif(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = head.mid(8, 4);
    for (const char* heif : { "heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif" }) {
        if (brand == heif)
            return true;
    }
    return false;
}

QImage read(const QString& path, int maxSide)
{
    if (path.isEmpty())
        return {};
    if (looksLikeHeif(path)) {
        const QImage full = readHeif(path);
        if (full.isNull())
            return {};
        const QSize size = limited(full.size(), maxSide);
        return size == full.size() ? full
                                   : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // The orientation may swap the sides; the longer side stays the longer side.
    if (size.isValid() && maxSide > 0)
        reader.setScaledSize(limited(size, maxSide));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (maxSide > 0 && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(limited(image.size(), maxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace kelvara::app::CardImages
