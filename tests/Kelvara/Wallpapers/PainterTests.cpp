/*
 * Checks the weather paintings at three levels: the finished pictures, the Painter's use of its
 * random generator, and the PNG files written from them. Pictures are compared by hash, where one
 * changed bit matters, or by sampled sRGB colours, where a tolerance leaves room for rounding and
 * detail. The generator checks compare its state with a reference SplitMix64 advanced by a known
 * number of steps, so a drawing step that takes one draw more or fewer is caught without looking
 * at pixels.
 */
#include "Kelvara/Wallpapers/PaintedScenes.hpp"
#include "Kelvara/Wallpapers/Painter.hpp"
#include "Kelvara/Wallpapers/WallpaperArt.hpp"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sys/stat.h>

namespace {

using kelvara::WeatherEffect;
using namespace kelvara::app;

// Snow is left out because it has no painting. An effect added here also needs a line in the
// recorded hashes below, since they are read with at(), which throws for a missing key.
constexpr std::array paintedEffects { WeatherEffect::fireworks, WeatherEffect::rain, WeatherEffect::sakura,
    WeatherEffect::leaves, WeatherEffect::fireflies, WeatherEffect::starfall, WeatherEffect::aurora };

// Hashes full scan lines. QImage pads rows to four bytes, but 64-bit pixels leave no padding: 160
// pixels of 8 bytes make 1280 bytes, so no undefined bytes enter the hash.
QByteArray pixelHash(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
            static_cast<qsizetype>(image.bytesPerLine())));
    return hash.result().toHex();
}

// The colours are converted while the picture still has 16 bits a channel and cut to 8 bits only
// afterwards, so the coarse rounding comes last.
QImage asSrgb(const QImage& painted)
{
    return painted.convertedToColorSpace(QColorSpace(QColorSpace::SRgb))
        .convertToFormat(QImage::Format_RGB32);
}

// Colour channels within `tolerance` of the sRGB value.
::testing::AssertionResult near(QRgb actual, std::uint32_t expected, int tolerance)
{
    const int dr = std::abs(qRed(actual) - static_cast<int>((expected >> 16) & 0xff));
    const int dg = std::abs(qGreen(actual) - static_cast<int>((expected >> 8) & 0xff));
    const int db = std::abs(qBlue(actual) - static_cast<int>(expected & 0xff));
    // The worst channel decides, not the sum: 0x05060c against 0x03060f differs by 2, 0 and 3 and
    // passes with a tolerance of 3.
    if (std::max({ dr, dg, db }) <= tolerance)
        return ::testing::AssertionSuccess();
    // The mask drops the alpha byte of the QRgb, so that both numbers print as plain RRGGBB.
    return ::testing::AssertionFailure() << QString::number(actual & 0xffffff, 16).toStdString()
                                         << " is not near " << QString::number(expected, 16).toStdString();
}

// A zero or negative side gives a null image, just as snow does, so callers can test for isNull()
// alone.
TEST(PaintedScenes, SnowAndEmptySizesPaintNothing)
{
    EXPECT_TRUE(renderPainting(WeatherEffect::snow, 64, 40).isNull());
    for (const auto& [w, h] : { std::pair { 0, 40 }, { 64, 0 }, { -5, 40 }, { 64, -1 } })
        EXPECT_TRUE(renderPainting(WeatherEffect::aurora, w, h).isNull()) << w << "x" << h;
    EXPECT_FALSE(paintingSeed(WeatherEffect::snow).has_value());
}

TEST(PaintedScenes, AreSixteenBitDisplayP3AndFullyOpaque)
{
    const QImage image = renderPainting(WeatherEffect::rain, 96, 60);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGBA64_Premultiplied);
    EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(image.size(), QSize(96, 60));
    for (const QPoint at : { QPoint(0, 0), QPoint(95, 59), QPoint(48, 30) })
        EXPECT_EQ(image.pixelColor(at).alpha(), 255);
}

// Same effect and size: the same pixels, in this process and as recorded (a changed draw order or a
// step that takes a different number of draws shows here).
TEST(PaintedScenes, AreDeterministicAndDistinct)
{
    // The hashes hold for 160 × 100 only; rendering at another size below would need new ones.
    const std::map<WeatherEffect, QByteArray> recorded {
        { WeatherEffect::fireworks, "79495ec0c99653bacb2debe104827167492071375bdfaa8a61a69aefd034fbb9" },
        { WeatherEffect::rain, "21fe81b770b68f6c2eb8ee81200797008ed12a65b04470776b7730969c1079a6" },
        { WeatherEffect::sakura, "b222d5a0d37ac6b1574810a494a9397697af677f8abfc624c3206db7ea0e78f3" },
        { WeatherEffect::leaves, "dc761766b1d2bbf7e55b8dc9eb5f51dd0c030ad7b72f28e3f833af3775648aa4" },
        { WeatherEffect::fireflies, "d32606260a1c20e79640c82927660d048f968931ac3396408ce46dc1ea242648" },
        { WeatherEffect::starfall, "187ef0fccfad0c370c946272ebcfb8738deb16d30fa419fb005a756f8c7df859" },
        { WeatherEffect::aurora, "e765263617ab366180ba27d5123d1d99354c6da56a620739d2d01a8092d6d46e" },
    };
    std::set<QByteArray> seen;
    for (WeatherEffect effect : paintedEffects) {
        const QByteArray first = pixelHash(renderPainting(effect, 160, 100));
        EXPECT_EQ(first, pixelHash(renderPainting(effect, 160, 100))) << kelvara::rawValue(effect);
        EXPECT_EQ(first, recorded.at(effect)) << kelvara::rawValue(effect);
        EXPECT_TRUE(seen.insert(first).second) << kelvara::rawValue(effect) << " looks like another scene";
    }
}

// Landmarks of each scene at a screen shape: the sky's top, the foreground at the bottom.
TEST(PaintedScenes, PaintTheirSkyAndGround)
{
    struct Case {
        WeatherEffect effect;
        QPointF at; // in fractions of the picture
        std::uint32_t srgb;
        int tolerance;
    };
    const Case cases[] {
        { WeatherEffect::fireworks, { 0.02, 0.001 }, 0x03060f, 3 },
        { WeatherEffect::fireworks, { 0.5, 0.999 }, 0x03060f, 4 },
        // Under the ground's faint streaks.
        { WeatherEffect::rain, { 0.5, 0.999 }, 0x151c23, 16 },
        { WeatherEffect::sakura, { 0.02, 0.001 }, 0xf1b4c4, 3 },
        { WeatherEffect::leaves, { 0.98, 0.001 }, 0xf5c26b, 3 },
        { WeatherEffect::fireflies, { 0.9, 0.001 }, 0x06110d, 3 },
        { WeatherEffect::starfall, { 0.02, 0.001 }, 0x060a1f, 3 },
        { WeatherEffect::aurora, { 0.5, 0.999 }, 0x0b1a24, 4 },
        // The aurora's lake meets the shore at 772 of 956.
        { WeatherEffect::aurora, { 0.5, 0.83 }, 0x2a4a5a, 6 },
    };
    for (const Case& c : cases) {
        const QImage image = asSrgb(renderPainting(c.effect, 320, 200));
        // Fractions are scaled by the last index, not the size, so even 1.0 would stay inside the
        // picture. For the aurora's lake, 0.83 * 199 = 165.17 gives row 165, just below the shore,
        // which falls near row 161 of 200.
        const QPoint pixel(static_cast<int>(c.at.x() * 319), static_cast<int>(c.at.y() * 199));
        EXPECT_TRUE(near(image.pixel(pixel), c.srgb, c.tolerance))
            << kelvara::rawValue(c.effect) << " at " << pixel.x() << "," << pixel.y();
    }
}

// Every star takes its six draws, tinted or not; gauss takes two; counts never drop below one.
TEST(Painter, DrawsInProgramOrder)
{
    // The image is declared before the QPainter and so outlives it, as Qt requires of a paint
    // device.
    QImage image(64, 64, QImage::Format_RGBA64_Premultiplied);
    QPainter g(&image);
    // Gives the state a generator with the same seed, 7, has after that many draws; equal states
    // mean equal numbers of draws.
    const auto stepsAfter = [](int steps) {
        kelvara::SplitMix64 reference(7);
        for (int i = 0; i < steps; ++i)
            reference.next();
        return reference.state;
    };
    for (bool tinted : { false, true }) {
        // At this width the ten stars asked for become twenty, and at six draws each the generator
        // must stand at step 120 in both passes.
        Painter painter(g, 1470 * 2, 7);
        painter.stars(10, tinted, 100, 0.5);
        EXPECT_EQ(painter.generator().state, stepsAfter(20 * 6)) << "tinted " << tinted;
    }
    Painter painter(g, 10, 7);
    // The expected counts fit a scale of width over 1470 with the fraction dropped: 1400 * 10 /
    // 1470 = 9.52 gives 9, while 26 comes to 0.18, which rawCount leaves at 0 and count raises to
    // 1.
    EXPECT_EQ(painter.count(1400), 9);
    EXPECT_EQ(painter.count(26), 1);
    EXPECT_EQ(painter.rawCount(26), 0);
    painter.gauss(30);
    EXPECT_EQ(painter.generator().state, stepsAfter(2));
    // The same painter carries on from the two draws of gauss, so the 27 draws of the tree must
    // end at step 29.
    const std::array<Rgb, 3> palette { 1, 2, 3 };
    painter.roundTree(palette, 0, 5, 5, 4);
    EXPECT_EQ(painter.generator().state, stepsAfter(2 + 9 * 3));
}

TEST(WallpaperArt, WritesADecodablePngThroughARename)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("aurora-64x40-v1.png"));
    const QImage painted = renderPainting(WeatherEffect::aurora, 64, 40);
    ASSERT_TRUE(WallpaperArt::write(painted, path));
    EXPECT_TRUE(WallpaperArt::decodes(path));
    // A second visible file here would mean that a temporary one was left beside the picture.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("aurora-64x40-v1.png") });

    QImage back(path);
    EXPECT_EQ(back.size(), QSize(64, 40));
    // The source is converted first because the file is expected to hold sRGB values; one step a
    // channel is allowed for rounding.
    EXPECT_TRUE(near(back.pixel(32, 39), asSrgb(painted).pixel(32, 39), 1));

    QFile header(path);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

TEST(WallpaperArt, RefusesAMissingFolderAndDistrustsDamagedFiles)
{
    QTemporaryDir folder;
    const QImage painted = renderPainting(WeatherEffect::rain, 32, 20);
    // The parent folder is not created on the way: a path into a missing one is refused.
    EXPECT_FALSE(WallpaperArt::write(painted, folder.filePath(QStringLiteral("missing/rain.png"))));
    EXPECT_FALSE(WallpaperArt::write(QImage(), folder.filePath(QStringLiteral("empty.png"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("empty.png"))));

    const QString good = folder.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(WallpaperArt::write(painted, good));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    const QString cut = folder.filePath(QStringLiteral("cut.png"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // The first half still begins with the PNG signature, so a check of the opening bytes alone
    // would accept it.
    cutFile.write(bytes.left(bytes.size() / 2));
    cutFile.close();
    EXPECT_FALSE(WallpaperArt::decodes(cut));
    EXPECT_FALSE(WallpaperArt::decodes(folder.filePath(QStringLiteral("nothing.png"))));

    // Without waiting on it: a FIFO at a painting's name is no painting, and the next one replaces it.
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(WallpaperArt::decodes(fifo));
    // Opening a FIFO for writing blocks until a reader comes, so the picture has to take over the
    // name instead of being written into what lies there.
    ASSERT_TRUE(WallpaperArt::write(painted, fifo));
    EXPECT_TRUE(WallpaperArt::decodes(fifo));
}

} // namespace
