/*
 * Tests the thumbnail cache and the picture decoding apart from each other. The cache tests swap
 * the file lookup and the decoder for fakes that record each decode: a miss returns a null picture
 * and starts a load on another thread, and the tests turn the event loop until the result is in.
 * The decoding tests write real files into a temporary folder, among them a HEIC when libheif can
 * encode one, and check sizes, colours and that broken data gives a null picture.
 */
#include "Kelvara/Previews/PaintingThumbnails.hpp"
#include "Kelvara/Previews/PictureDecoding.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <map>
#include <memory>

namespace kelvara::app::testing {

namespace {

// An upper limit, not a pause: qWaitFor returns as soon as its condition holds, so just a failing
// test takes this long.
constexpr int kDeadlineMs = 30000;

// The fake resolver looks at the id alone; the other fields are there to fill the struct.
PaintedWallpaper painting(const QString& id)
{
    return PaintedWallpaper { id.toStdString(), "Painting " + id.toStdString(), "snow", std::nullopt, false,
        std::nullopt, std::nullopt };
}

// Files by painting id; every load is recorded with the thread it ran on.
struct FakeFiles {
    // Written by the loading thread and read by the test, hence the mutex around each use of the
    // counts.
    struct Log {
        QMutex mutex;
        std::map<QString, int> loads; // file → times decoded
        bool onGuiThread = false;
    };
    // These three are shared pointers because the resolver and loader copy them into their
    // lambdas. A file or a corrupt mark a test adds later thus reaches a cache that already
    // exists, and a load still running keeps its data alive.
    std::shared_ptr<std::map<QString, QString>> files = std::make_shared<std::map<QString, QString>>();
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<QSet<QString>> corrupt = std::make_shared<QSet<QString>>();

    PaintingThumbnails::Resolver resolver() const
    {
        // Looks in the shared table at each call, so an id that gave nullopt once can give a file
        // the next time.
        return [files = files](const PaintedWallpaper& each) -> std::optional<QString> {
            const auto found = files->find(QString::fromStdString(each.id));
            if (found == files->end())
                return std::nullopt;
            return found->second;
        };
    }
    PaintingThumbnails::Loader loader() const
    {
        return [log = log, corrupt = corrupt, gui = QCoreApplication::instance()->thread()](
                   const QString& file) {
            QMutexLocker lock(&log->mutex);
            // Counted before the corrupt check, so failed decodes count too.
            ++log->loads[file];
            // Once true it stays true, so a single decode on the GUI thread is still seen at the
            // end of the test.
            log->onGuiThread = log->onGuiThread || QThread::currentThread() == gui;
            if (corrupt->contains(file))
                return QImage();
            QImage picture(32, 20, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::darkGreen);
            return picture;
        };
    }
    int loads(const QString& file) const
    {
        QMutexLocker lock(&log->mutex);
        const auto found = log->loads.find(file);
        // A file never decoded has no entry and counts as 0; find is used so that asking does not
        // add one.
        return found == log->loads.end() ? 0 : found->second;
    }
};

// Asks again and again while the event loop runs, as a repainting view would. The picture is still
// null when the deadline passes, so callers assert on it.
QImage shown(PaintingThumbnails& cache, const PaintedWallpaper& each)
{
    QImage picture;
    (void)QTest::qWaitFor(
        [&] {
            picture = cache.thumbnail(each);
            return !picture.isNull();
        },
        kDeadlineMs);
    return picture;
}

} // namespace

TEST(PaintingThumbnails, KeepsTheLastTwelveLoadedFirstInFirstOut)
{
    FakeFiles fake;
    // Thirteen files for twelve places: p0 to p11 fill the cache and p12 forces one out.
    for (int i = 0; i < 13; ++i)
        (*fake.files)[QStringLiteral("p%1").arg(i)] = QStringLiteral("/thumbs/p%1-thumb.jpg").arg(i);
    PaintingThumbnails cache(fake.resolver(), fake.loader());
    for (int i = 0; i < 12; ++i)
        ASSERT_FALSE(shown(cache, painting(QStringLiteral("p%1").arg(i))).isNull()) << i;
    // A hit reads the cache and moves nothing: p0 is still the oldest.
    EXPECT_FALSE(cache.thumbnail(painting(QStringLiteral("p0"))).isNull());
    EXPECT_EQ(fake.loads(QStringLiteral("/thumbs/p0-thumb.jpg")), 1);

    // p0 goes although it was read a moment ago, which leaves p1 to p12. If a hit renewed its
    // entry, p1 would have gone instead and p0 would be last but one.
    ASSERT_FALSE(shown(cache, painting(QStringLiteral("p12"))).isNull());
    ASSERT_EQ(cache.cachedIds().size(), PaintingThumbnails::capacity);
    EXPECT_EQ(cache.cachedIds().first(), QStringLiteral("p1"));
    EXPECT_EQ(cache.cachedIds().last(), QStringLiteral("p12"));

    // The first one was dropped, so showing it again reads its file again.
    ASSERT_FALSE(shown(cache, painting(QStringLiteral("p0"))).isNull());
    EXPECT_EQ(fake.loads(QStringLiteral("/thumbs/p0-thumb.jpg")), 2);
    EXPECT_EQ(cache.cachedIds().size(), PaintingThumbnails::capacity);
    EXPECT_FALSE(fake.log->onGuiThread) << "a thumbnail was decoded on the GUI thread";
}

TEST(PaintingThumbnails, AskingWhileItLoadsStartsOneDecodeAndTellsWhenItArrives)
{
    FakeFiles fake;
    (*fake.files)[QStringLiteral("w4")] = QStringLiteral("/thumbs/w4-thumb.jpg");
    PaintingThumbnails cache(fake.resolver(), fake.loader());
    // Attached before the first ask so that no arrival can be missed.
    QSignalSpy arrived(&cache, &PaintingThumbnails::arrived);
    EXPECT_TRUE(cache.thumbnail(painting(QStringLiteral("w4"))).isNull()) << "never decoded in the call";
    // The event loop does not run between the two asks, so the second one falls within the first
    // load and must join it.
    EXPECT_TRUE(cache.thumbnail(painting(QStringLiteral("w4"))).isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, kDeadlineMs));
    EXPECT_EQ(arrived.first().first().toString(), QStringLiteral("w4"));
    EXPECT_EQ(cache.loadsStarted(), 1);
    EXPECT_EQ(cache.thumbnail(painting(QStringLiteral("w4"))).size(), QSize(32, 20));
}

TEST(PaintingThumbnails, AMissingFileIsLookedForAgainAndABadOneIsNotDecodedAgain)
{
    FakeFiles fake;
    PaintingThumbnails cache(fake.resolver(), fake.loader());
    EXPECT_TRUE(cache.thumbnail(painting(QStringLiteral("late"))).isNull());
    // Without a file there is nothing to decode: no load starts and no entry is made, so the next
    // ask resolves the id afresh.
    EXPECT_EQ(cache.loadsStarted(), 0);
    EXPECT_TRUE(cache.cachedIds().isEmpty());
    (*fake.files)[QStringLiteral("late")] = QStringLiteral("/thumbs/late-thumb.jpg");
    EXPECT_FALSE(shown(cache, painting(QStringLiteral("late"))).isNull()) << "the file came later";

    const QString bad = QStringLiteral("/thumbs/bad-thumb.jpg");
    (*fake.files)[QStringLiteral("bad")] = bad;
    fake.corrupt->insert(bad);
    EXPECT_TRUE(cache.thumbnail(painting(QStringLiteral("bad"))).isNull());
    // A picture will never come here, so the wait is for the load to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isLoading(QStringLiteral("bad")); }, kDeadlineMs));
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_TRUE(cache.thumbnail(painting(QStringLiteral("bad"))).isNull());
    // The failure is remembered: three more asks leave the count at the one decode that failed.
    EXPECT_EQ(fake.loads(bad), 1);
    // Mended (say, by an update): tried once more after the files changed.
    fake.corrupt->remove(bad);
    // Must follow the mending. Told earlier, the cache could decode the file while still bad and
    // remember that failure instead.
    cache.filesChanged();
    EXPECT_FALSE(shown(cache, painting(QStringLiteral("bad"))).isNull());
    EXPECT_EQ(fake.loads(bad), 2);
}

namespace {

// A 64 x 40 HEIC, or an empty path when this libheif cannot encode HEVC.
QString writeHeic(const QTemporaryDir& folder)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    QString path = folder.filePath(QStringLiteral("painting.heic"));
    bool written = false;
    // The chain stops at the first step that fails, leaving later pointers null. The releases
    // below therefore check each pointer, while the context is freed in every case.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(64, 40, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, 64, 40, 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                // Rows are stepped by the stride libheif reports, since a row may be padded beyond
                // its 64 * 3 = 192 bytes. Pixel (2, 1) starts at stride + 6.
                uint8_t* pixel = pixels + y * stride + x * 3;
                pixel[0] = 200;
                pixel[1] = 40;
                pixel[2] = 40;
            }
        heif_encoder_set_lossy_quality(encoder, 90);
        // The path is returned just when both encoding and writing succeeded; otherwise the caller
        // gets an empty one and skips its HEIC part.
        written = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return written ? path : QString();
}

} // namespace

TEST(PictureDecoding, ReadsHeicThroughLibheifAndJpegThroughQt)
{
    QTemporaryDir folder;
    const QString heic = writeHeic(folder);
    if (heic.isEmpty())
        GTEST_SKIP() << "this libheif has no HEVC encoder to make the sample";
    QFile file(heic);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first 64 bytes are enough, as a HEIF file names its type in the box it opens with.
    EXPECT_TRUE(isHeifData(file.read(64)));

    const QImage full = decodePicture(heic);
    ASSERT_EQ(full.size(), QSize(64, 40));
    const QColor middle = full.pixelColor(32, 20);
    // Lossy coding shifts the colours a little, so the painted 200 and 40 are checked with room to
    // spare.
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 90);
    // 64 x 40 with a limit of 32 is halved on both sides. The JPEG below goes the same way from
    // 300 x 100 to 150 x 50, and a limit of 600 leaves it as it is.
    EXPECT_EQ(decodePicture(heic, 32).size(), QSize(32, 20)) << "scaled down to the longer side";

    QImage jpeg(300, 100, QImage::Format_RGB32);
    jpeg.fill(Qt::blue);
    const QString jpegPath = folder.filePath(QStringLiteral("thumb.jpg"));
    ASSERT_TRUE(jpeg.save(jpegPath));
    QFile jpegFile(jpegPath);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(isHeifData(jpegFile.read(64)));
    EXPECT_EQ(decodePicture(jpegPath, 150).size(), QSize(150, 50));
    EXPECT_EQ(decodePicture(jpegPath, 600).size(), QSize(300, 100)) << "never scaled up";
}

TEST(PictureDecoding, ABrokenFileGivesNoPicture)
{
    QTemporaryDir folder;
    const QString heic = writeHeic(folder);
    QByteArray heicHead;
    if (!heic.isEmpty()) {
        QFile file(heic);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        heicHead = file.readAll();
        // Half the file keeps a genuine beginning, so it still looks like a HEIC but its data runs
        // out.
        heicHead.truncate(heicHead.size() / 2);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The lengths 10 and 24 are given because the bytes contain zeros, at which a plain C string
    // would end. The HEIF literal is split in two so that the f of "ftyp" is not read as another
    // digit of the hex escape before it.
    const Case cases[] {
        { "empty", QByteArray() },
        { "text", QByteArray("not a picture at all") },
        { "a JPEG that stops after its marker", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) },
        { "a HEIF box with nothing in it",
            QByteArray("\x00\x00\x00\x18"
                       "ftypheic\x00\x00\x00\x00mif1heic",
                24) },
        { "half a HEIC", heicHead },
    };
    for (const Case& c : cases) {
        // Goes by name as well, because the "empty" case has no bytes either and must still run.
        if (c.bytes.isEmpty() && std::string(c.name) == "half a HEIC")
            continue;
        const QString path = folder.filePath(QStringLiteral("broken"));
        QFile file(path);
        // One path serves each case in turn, so it is cut to nothing first. Having no extension,
        // it gives the decoder no hint of the format.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(decodePicture(path, 64).isNull()) << c.name;
    }
    EXPECT_TRUE(decodePicture(folder.filePath(QStringLiteral("absent.jpg"))).isNull());
}

} // namespace kelvara::app::testing
