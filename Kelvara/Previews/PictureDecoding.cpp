/*
 * Sniffs the start of a picture file and sends it down one of two decoding paths. decodePicture
 * reads up to 64 bytes and asks isHeifData about them; a HEIF file goes to decodeHeif, the rest to
 * QImageReader. Both paths end in scaledDown, which enforces the size limit and gives callers one
 * pixel format whichever decoder ran. Failures along the way come back as a null QImage, so
 * callers test isNull() and need no error handling of their own.
 */
#include "Kelvara/Previews/PictureDecoding.hpp"

#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

namespace kelvara::app {

namespace {

// Bigger than any painting we ship or download; a file that claims more is refused before decoding.
constexpr int largestHeifSide = 16384;

struct HeifContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleFree {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageFree {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

QImage scaledDown(QImage picture, int maxSide)
{
    if (picture.isNull())
        return {};
    // Landscape and portrait obey the same limit because the longer side is compared: with maxSide
    // 1100 a 4000×3000 picture becomes 1100×825, while 800×600 keeps its size.
    if (maxSide > 0 && std::max(picture.width(), picture.height()) > maxSide)
        picture = picture.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage decodeHeif(const QString& path, int maxSide)
{
    // Loads libheif's decoder plugins once; never undone, the process keeps using them.
    static const bool ready = heif_init(nullptr).code == heif_error_Ok;
    if (!ready)
        return {};
    std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    if (!context)
        return {};
    // The limit has to be on the context before the file is read into it, otherwise it could not
    // refuse an oversized picture there.
    heif_context_set_maximum_image_size_limit(context.get(), largestHeifSide);
    const QByteArray file = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), file.constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    // Ownership passes to a smart pointer as soon as the call has succeeded, so the early returns
    // below release it; locals go in reverse order: image, handle, context.
    std::unique_ptr<heif_image_handle, HeifHandleFree> handle(rawHandle);
    heif_image* rawImage = nullptr;
    // The primary image with its rotation and mirroring applied (libheif's default decoding options).
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, HeifImageFree> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // RGBA takes four bytes a pixel, so a row 1000 pixels wide needs a stride of at least 4000; a
    // shorter one would make QImage read past the row.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4)
        return {};
    // Copied out before libheif's buffer goes.
    const QImage view(pixels, width, height, stride, QImage::Format_RGBA8888);
    return scaledDown(view.copy(), maxSide);
}

} // namespace

bool isHeifData(const QByteArray& head)
{
    const heif_filetype_result kind = heif_check_filetype(
        reinterpret_cast<const uint8_t*>(head.constData()), static_cast<int>(head.size()));
    // A HEIF file this libheif build cannot decode still counts as HEIF, so it does not end up
    // with Qt's readers.
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

QImage decodePicture(const QString& path, int maxSide)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(64);
    file.close();
    if (isHeifData(head))
        return decodeHeif(path, maxSide);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Asking the reader for a smaller picture up front can spare a full-size decode. Where the
    // size is not known beforehand, scaledDown does the shrinking after the read.
    if (maxSide > 0 && size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return scaledDown(reader.read(), maxSide);
}

} // namespace kelvara::app
