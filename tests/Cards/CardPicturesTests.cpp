/*
 * Checks how card pictures get from a resource folder into memory. CardPictures finds them by
 * name, keeps what it has read until clear(), and turns to the cabin painting for an absent
 * wallpaper; CardImages reads a single file, with a size limit, the JPEG orientation and HEIC.
 * Each test that needs files fills its own CardTestFolder, and two of them delete a file after the
 * first read to tell a cached picture from one read again.
 */
#include "Kelvara/Cards/CardImageReader.hpp"
#include "Kelvara/Cards/CardPictures.hpp"

#include "CardTestPictures.hpp"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace kelvara::app {
namespace {

using testing::CardTestFolder;
using testing::solidPicture;

// A failed look-up leaves nothing behind, so the same object finds the file once it is there.
TEST(CardPictures, ReadsByNameAndRetriesWhatWasMissing)
{
    CardTestFolder folder;
    CardPictures pictures(folder.path());
    EXPECT_TRUE(pictures.picture(QStringLiteral("card-kraft")).isNull());
    EXPECT_EQ(pictures.cachedCount(), 0U) << "a missing picture is not remembered";
    folder.addPicture(QStringLiteral("card-kraft"), solidPicture(108, 192, Qt::red));
    const QImage kraft = pictures.picture(QStringLiteral("card-kraft"));
    EXPECT_EQ(kraft.size(), QSize(108, 192));
    // Kept: the file going away changes nothing until the cache is emptied.
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("card-kraft.png")));
    EXPECT_FALSE(pictures.picture(QStringLiteral("card-kraft")).isNull());
    pictures.clear();
    EXPECT_TRUE(pictures.picture(QStringLiteral("card-kraft")).isNull());
}

// A PNG signature without PNG content, names that climb out of the folder and an empty folder path
// must all end in a null image. This folder has no cabin, so backdrop has nothing to fall back to.
TEST(CardPictures, BadFilesAndNamesGiveNoPicture)
{
    CardTestFolder folder;
    QFile broken(QDir(folder.path()).filePath(QStringLiteral("card-night.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG not really");
    broken.close();
    CardPictures pictures(folder.path());
    EXPECT_TRUE(pictures.picture(QStringLiteral("card-night")).isNull());
    EXPECT_TRUE(pictures.picture(QStringLiteral("../card-night")).isNull());
    EXPECT_TRUE(pictures.backdrop(QStringLiteral("../../etc")).isNull());
    EXPECT_TRUE(CardPictures(QString()).picture(QStringLiteral("card-night")).isNull());
}

// A 1080 x 1920 card comes down to 240 high, an eighth, and so 135 wide. The last tile has the 320
// x 200 that addWallpaper gives its thumbnails, not the proportions of the 1920 x 1080 painting.
TEST(CardPictures, SmallPicturesAndTilesAreThumbnails)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    const QImage small = pictures.smallPicture(QStringLiteral("card-kraft"));
    EXPECT_EQ(small.size(), QSize(135, 240));
    EXPECT_EQ(pictures.designTile(SnowCardDesign::nightSky, QString()).height(), 240);
    // A wallpaper without a thumbnail shows the fallback painting's.
    const QImage tile = pictures.designTile(SnowCardDesign::windowSnow, QStringLiteral("w9-missing"));
    EXPECT_EQ(tile.size(), QSize(320, 200));
}

TEST(CardPictures, AMissingWallpaperShowsTheCabinUnderItsOwnKey)
{
    CardTestFolder folder;
    folder.addAll();
    folder.addWallpaper(QStringLiteral("w3-village"), solidPicture(400, 300, Qt::green));
    CardPictures pictures(folder.path());
    EXPECT_EQ(pictures.backdrop(QStringLiteral("w3-village")).size(), QSize(400, 300));
    const QImage missing = pictures.backdrop(QStringLiteral("w9-missing"));
    EXPECT_EQ(missing.size(), QSize(1920, 1080)) << "the cabin";
    // The last check also needs the fallback not to have kept the cabin under w4-cabin, or
    // w8-other would still find it. The cabin's thumbnail stays in the folder but does not serve
    // as a backdrop.
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("wallpapers/w4-cabin.png")));
    EXPECT_EQ(pictures.backdrop(QStringLiteral("w9-missing")).size(), QSize(1920, 1080))
        << "cached as w9-missing";
    EXPECT_TRUE(pictures.backdrop(QStringLiteral("w8-other")).isNull()) << "nothing left to fall back to";
}

// The longer side is held to the limit and the other follows: 3072 / 4000 = 0.768, so 1000 becomes
// 768.
TEST(CardImages, LargePicturesAreReadDownToTheLimit)
{
    CardTestFolder folder;
    folder.addWallpaper(QStringLiteral("big"), solidPicture(4000, 1000, Qt::blue));
    const QImage read
        = CardImages::read(QDir(folder.path()).filePath(QStringLiteral("wallpapers/big.png")), 3072);
    EXPECT_EQ(read.size(), QSize(3072, 768));
}

TEST(CardImages, TheJpegOrientationIsApplied)
{
    CardTestFolder folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("turned.jpg"));
    QImage picture = solidPicture(200, 100, Qt::white);
    picture.setPixelColor(0, 0, Qt::black);
    QImageWriter writer(path);
    // For JPEG, Qt writes the turn as metadata and leaves the pixels 200 x 100, so the swapped
    // size comes from the reader applying it.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(picture));
    const QImage read = CardImages::read(path);
    EXPECT_EQ(read.size(), QSize(100, 200));
}

TEST(CardImages, HeicIsReadThroughLibheif)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // An HEVC encoder is an optional part of libheif, so its absence skips the test. The skip
    // returns at once, so the context is freed first.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        GTEST_SKIP() << "libheif has no HEVC encoder here to make the test picture";
    }
    const int w = 64;
    const int h = 48;
    heif_image* image = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows lie stride bytes apart, which may be more than 3 * w because of padding.
            uint8_t* px = plane + y * stride + 3 * x;
            px[0] = 200;
            px[1] = 60;
            px[2] = 40;
        }
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    const heif_error encoded = heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    CardTestFolder folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("wallpapers/w2-market.heic"));
    const QByteArray file = QFile::encodeName(path);
    const heif_error written = heif_context_write_to_file(context, file.constData());
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    // Checked only after the releases: a failed ASSERT leaves the test at once and would leak the
    // libheif objects.
    ASSERT_EQ(encoded.code, heif_error_Ok);
    ASSERT_EQ(written.code, heif_error_Ok);

    EXPECT_TRUE(CardImages::looksLikeHeif(path));
    CardPictures pictures(folder.path());
    // The wallpaper exists only as .heic, so this also covers finding it by that extension. The
    // encoding is lossy, hence the tolerance of 12 on the colours.
    const QImage read = pictures.backdrop(QStringLiteral("w2-market"));
    ASSERT_EQ(read.size(), QSize(w, h));
    const QColor middle = read.pixelColor(w / 2, h / 2);
    EXPECT_NEAR(middle.red(), 200, 12);
    EXPECT_NEAR(middle.green(), 60, 12);
    EXPECT_NEAR(middle.blue(), 40, 12);
}

} // namespace
} // namespace kelvara::app
