/*
 * Checks which picture rect a moving card's scene gets and when the scene carries lights.
 * CardPictures reads a folder of pictures, CardLights works lights out from them, and
 * makeMotionScene joins both with a SnowCardModel. The flag passed to makeMotionScene decides
 * whether lights not yet found are worked out on the spot or left null. The tests share no state,
 * and those with a CardLights mostly read its renders() count to tell a remembered answer from new
 * work.
 */
#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/MotionScene.hpp"
#include "Kelvara/Cards/MovingCardScene.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"

#include "CardTestPictures.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using testing::CardTestFolder;

TEST(MovingCardScene, PictureRectsMatchTheFaces)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    // Kraft gets the full 1080 by 1920 rect even for a square card, which is only 1080 high. The
    // last check gets the same rect from a folder with no pictures.
    EXPECT_EQ(scenePictureRect(SnowCardDesign::kraft, SnowCardSize::square, QString(), pictures),
        QRectF(0, 0, 1080, 1920));
    EXPECT_EQ(scenePictureRect(SnowCardDesign::snowGlobe, SnowCardSize::square, QString(), pictures),
        CardLayout::pictureRect(SnowCardDesign::snowGlobe, SnowCardSize::square, QSizeF(1920, 1920)));
    EXPECT_EQ(scenePictureRect(
                  SnowCardDesign::windowSnow, SnowCardSize::story, QStringLiteral("w9-none"), pictures),
        CardLayout::pictureRect(SnowCardDesign::windowSnow, SnowCardSize::story, QSizeF(1920, 1080)));
    CardTestFolder empty;
    CardPictures none(empty.path());
    EXPECT_EQ(scenePictureRect(SnowCardDesign::nightSky, SnowCardSize::story, QString(), none),
        QRectF(0, 0, 1080, 1920));
}

TEST(MovingCardScene, ThePreviewUsesOnlyLightsAlreadyFound)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    CardLights lights(pictures);
    SnowCardModel model(QStringLiteral("Ana"), QStringLiteral("w4-cabin"), false, false);
    model.setKind(SnowCardKind::moving);
    // With false the scene only looks up what is already there, so the lights are null and the
    // render count stays at 0.
    EXPECT_TRUE(makeMotionScene(model, false, pictures, lights).lights.isNull());
    EXPECT_EQ(lights.renders(), 0);
    // The editor works the layer out ahead of time; the preview then has it.
    EXPECT_FALSE(lights.lights(model.wallpaperID(), model.size()).isNull());
    const SnowCardMotionScene preview = makeMotionScene(model, false, pictures, lights);
    EXPECT_FALSE(preview.lights.isNull());
    // The square card is 1080 wide, and 1080 / 3 = 360.
    EXPECT_EQ(preview.lights.size(), QSize(360, 360)) << "found on a third-size card";
    EXPECT_EQ(preview.height, 1080);
    // Another size is another entry.
    model.setSize(SnowCardSize::story);
    EXPECT_TRUE(makeMotionScene(model, false, pictures, lights).lights.isNull());
    EXPECT_FALSE(makeMotionScene(model, true, pictures, lights).lights.isNull());
    // One render for the square card and one for the story card. Reading the square entry back and
    // the null preview added none.
    EXPECT_EQ(lights.renders(), 2);
    // Only window snow has lights.
    model.setDesign(SnowCardDesign::kraft);
    // Even with true, which may work lights out, kraft must not cost a render.
    EXPECT_TRUE(makeMotionScene(model, true, pictures, lights).lights.isNull());
    EXPECT_EQ(lights.renders(), 2);
}

TEST(MovingCardScene, AWallpaperWithoutWarmLightsIsRememberedAsSuch)
{
    CardTestFolder folder;
    folder.addWallpaper(QStringLiteral("w5-forest"), testing::solidPicture(960, 540, QColor(30, 60, 90)));
    CardPictures pictures(folder.path());
    CardLights lights(pictures);
    EXPECT_TRUE(lights.lights(QStringLiteral("w5-forest"), SnowCardSize::square).isNull());
    EXPECT_TRUE(lights.lights(QStringLiteral("w5-forest"), SnowCardSize::square).isNull());
    EXPECT_EQ(lights.renders(), 1);
    // The optional keeps two answers apart: a null image inside it means no lights were found,
    // while an empty optional means nobody has looked yet, as for the story size below.
    const std::optional<QImage> cached = lights.cached(QStringLiteral("w5-forest"), SnowCardSize::square);
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->isNull());
    EXPECT_FALSE(lights.cached(QStringLiteral("w5-forest"), SnowCardSize::story).has_value());
}

// The card's dusk must not hide a painting's lit windows: every snow painting whose own picture has warm
// lights twinkles on its card in both sizes, the default and the fallback painting among them.
TEST(MovingCardScene, EveryPaintingWithLitWindowsGetsLightsOnItsCard)
{
    CardPictures pictures { QStringLiteral(KELVARA_BUILD_RESOURCES) };
    CardLights lights(pictures);
    int lit = 0;
    for (const char* id : { "w1-rooftop", "w2-market", "w3-village", "w4-cabin", "w5-forest", "w7-dusk-cabin",
             "w8-glow-snowman", "w9-sledding", "w10-snow-angels", "w11-snowfield" }) {
        const QString wallpaper = QString::fromLatin1(id);
        const QImage painting = pictures.backdrop(wallpaper);
        ASSERT_FALSE(painting.isNull()) << id;
        // The painting's own mask sets the expectation, so a painting without warm lights is
        // skipped rather than failed.
        if (lightsMask(painting).isNull())
            continue;
        ++lit;
        for (const SnowCardSize size : { SnowCardSize::square, SnowCardSize::story })
            EXPECT_FALSE(lights.lights(wallpaper, size).isNull())
                << id << " " << SnowCardSizes::toString(size);
    }
    // Without this floor the loop would pass even if lightsMask found nothing in any painting.
    EXPECT_GE(lit, 2) << "w1-rooftop and w4-cabin show lit windows";
    EXPECT_FALSE(lightsMask(pictures.backdrop(QStringLiteral("w4-cabin"))).isNull());
}

} // namespace
} // namespace kelvara::app
