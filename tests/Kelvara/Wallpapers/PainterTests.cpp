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

namespace {

using kelvara::WeatherEffect;
using namespace kelvara::app;

constexpr std::array paintedEffects { WeatherEffect::fireworks, WeatherEffect::rain, WeatherEffect::sakura,
    WeatherEffect::leaves, WeatherEffect::fireflies, WeatherEffect::starfall, WeatherEffect::aurora };

QByteArray pixelHash(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
            static_cast<qsizetype>(image.bytesPerLine())));
    return hash.result().toHex();
}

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
    if (std::max({ dr, dg, db }) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QString::number(actual & 0xffffff, 16).toStdString()
                                         << " is not near " << QString::number(expected, 16).toStdString();
}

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
    const std::map<WeatherEffect, QByteArray> recorded {
        { WeatherEffect::fireworks, "b6358f598946e1aa4d4e45c6aeedb87341360a702ff6a3ab6f06b08893ccabd5" },
        { WeatherEffect::rain, "478516601d7b0f3767a3d0154eda0680292f12976b25bab80a9950958c4d2ac5" },
        { WeatherEffect::sakura, "2f7ceb2f5bbe5f58b0a3161fa7eef7e757b06a24b0162d4d62bff1ca42c45d56" },
        { WeatherEffect::leaves, "679a75e30dd91160bd03ac5feb12f3607e5f39b9e72c1c455ee2809ff828d299" },
        { WeatherEffect::fireflies, "7c50ccd49230db85b8e27674c9e0947a47dddaa1ef5b1880c2e658b7f38dfd2c" },
        { WeatherEffect::starfall, "f7567fbc695a89d098145b13cd07ad2a52877c0b0b533e7826387f6b21256191" },
        { WeatherEffect::aurora, "bee5cd1c79303359397413d8d012ff090a10ea16069160ab740757aaaa5328ac" },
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
        const QPoint pixel(static_cast<int>(c.at.x() * 319), static_cast<int>(c.at.y() * 199));
        EXPECT_TRUE(near(image.pixel(pixel), c.srgb, c.tolerance))
            << kelvara::rawValue(c.effect) << " at " << pixel.x() << "," << pixel.y();
    }
}

// Every star takes its six draws, tinted or not; gauss takes two; counts never drop below one.
TEST(Painter, DrawsInProgramOrder)
{
    QImage image(64, 64, QImage::Format_RGBA64_Premultiplied);
    QPainter g(&image);
    const auto stepsAfter = [](int steps) {
        kelvara::SplitMix64 reference(7);
        for (int i = 0; i < steps; ++i)
            reference.next();
        return reference.state;
    };
    for (bool tinted : { false, true }) {
        Painter painter(g, 1470 * 2, 7);
        painter.stars(10, tinted, 100, 0.5);
        EXPECT_EQ(painter.generator().state, stepsAfter(20 * 6)) << "tinted " << tinted;
    }
    Painter painter(g, 10, 7);
    EXPECT_EQ(painter.count(1400), 9);
    EXPECT_EQ(painter.count(26), 1);
    EXPECT_EQ(painter.rawCount(26), 0);
    painter.gauss(30);
    EXPECT_EQ(painter.generator().state, stepsAfter(2));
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
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("aurora-64x40-v1.png") });

    QImage back(path);
    EXPECT_EQ(back.size(), QSize(64, 40));
    EXPECT_TRUE(near(back.pixel(32, 39), asSrgb(painted).pixel(32, 39), 1));

    QFile header(path);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

TEST(WallpaperArt, RefusesAMissingFolderAndDistrustsDamagedFiles)
{
    QTemporaryDir folder;
    const QImage painted = renderPainting(WeatherEffect::rain, 32, 20);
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
    cutFile.write(bytes.left(bytes.size() / 2));
    cutFile.close();
    EXPECT_FALSE(WallpaperArt::decodes(cut));
    EXPECT_FALSE(WallpaperArt::decodes(folder.filePath(QStringLiteral("nothing.png"))));
}

} // namespace
