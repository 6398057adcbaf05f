/*
 * Draws moving card scenes at chosen times and compares the images, pixel for pixel or by mean
 * colour. scene() builds a scene without artwork and draw() paints it on black, so two scenes
 * drawn at the same t can be compared for one layer alone: stars, glint or lights. lightsMask is
 * first checked by itself and then supplies the lights of the window scene.
 */
#include "Kelvara/Cards/MotionScene.hpp"

#include "CardTestPictures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara::app {
namespace {

SnowCardMotionScene scene(SnowCardDesign design, double height = 1080)
{
    SnowCardMotionScene made;
    made.design = design;
    made.width = 1080;
    made.height = height;
    made.picture = QRectF(0, 0, 1080, height);
    return made;
}

// The flake buffer is new for each call, so nothing carries over between drawings and equal inputs
// must give equal images.
QImage draw(const SnowCardMotionScene& s, double t)
{
    QImage image(static_cast<int>(s.width), static_cast<int>(s.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    std::vector<SnowCardFlake> flakes;
    drawMotionScene(s, painter, flakes, t);
    return image;
}

bool differsIn(const QImage& a, const QImage& b, const QRect& area)
{
    return a.copy(area) != b.copy(area);
}

// A pixel glows by how far the mean of red and green exceeds blue, less 0.28 and divided by 0.3.
// For the lamp, 0.892 - 0.157 - 0.28 = 0.455, and over 0.3 that is 1.52, capped at 1. The last
// pixel reaches only 0.667 - 0.471 = 0.196, below 0.28, so it stays clear. A picture with no
// glowing pixel gives a null mask.
TEST(LightsMask, KeepsOnlyWarmBrightPixels)
{
    QImage picture = testing::solidPicture(4, 1, Qt::black);
    picture.setPixelColor(0, 0, QColor(255, 200, 40)); // a lamp
    picture.setPixelColor(1, 0, QColor(255, 255, 255)); // snow: bright but not warm
    picture.setPixelColor(2, 0, QColor(40, 80, 230)); // night blue
    picture.setPixelColor(3, 0, QColor(200, 140, 120)); // warm but too blue to glow
    const QImage mask = lightsMask(picture);
    ASSERT_FALSE(mask.isNull());
    const QColor lamp = mask.pixelColor(0, 0);
    const double f = std::min(1.0, ((1.0 + 200 / 255.0) / 2 - 40 / 255.0 - 0.28) / 0.3);
    EXPECT_NEAR(lamp.alphaF(), f, 0.01);
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(mask.pixelColor(x, 0).alpha(), 0) << x;
    EXPECT_TRUE(lightsMask(testing::solidPicture(8, 8, QColor(30, 40, 90))).isNull());
    EXPECT_TRUE(lightsMask(QImage()).isNull());
}

// Times 6 s apart must give the same image to the last pixel; 1.9 and 7.9 test this in the middle
// of the loop.
TEST(MotionScene, TheLoopHasNoSeam)
{
    for (SnowCardDesign design : SnowCardDesigns::allCases) {
        SnowCardMotionScene s = scene(design);
        if (design == SnowCardDesign::windowSnow)
            s.lights = lightsMask(testing::warmWindowPicture(360, 360));
        EXPECT_EQ(draw(s, 0), draw(s, 6)) << SnowCardDesigns::toString(design);
        EXPECT_EQ(draw(s, 1.9), draw(s, 7.9)) << SnowCardDesigns::toString(design);
    }
}

TEST(MotionScene, AStarIsDrawnOnlyWhileItTwinkles)
{
    // Night sky and kraft draw the same flakes; what differs are the stars.
    const SnowCardMotionScene night = scene(SnowCardDesign::nightSky, 1920);
    const SnowCardMotionScene kraft = scene(SnowCardDesign::kraft, 1920);
    int seenDark = 0;
    int seenLit = 0;
    for (double t : { 0.0, 0.7, 1.5, 2.2, 3.1, 4.4, 5.3 }) {
        const QImage stars = draw(night, t);
        const QImage plain = draw(kraft, t);
        for (int n = 0; n < static_cast<int>(SnowCardLoop::stars().size()); ++n) {
            const SnowCardStar& star = SnowCardLoop::stars()[static_cast<std::size_t>(n)];
            const QPoint centre(qRound(star.x * 1080), qRound(star.y * 1920));
            const QRect spot(centre - QPoint(2, 2), QSize(5, 5));
            // Between 0.01 and 0.2 a star may be too faint to show a clear difference, so it is
            // not judged.
            const double o = SnowCardLoop::twinkle(n, t);
            if (o <= 0.01) {
                EXPECT_FALSE(differsIn(stars, plain, spot)) << "star " << n << " at " << t;
                ++seenDark;
            } else if (o > 0.2) {
                EXPECT_TRUE(differsIn(stars, plain, spot)) << "star " << n << " at " << t;
                ++seenLit;
            }
        }
    }
    // Without these counts the test would also pass if no star had reached one of the two
    // branches.
    EXPECT_GT(seenDark, 0);
    EXPECT_GT(seenLit, 0);
}

// Kraft serves as the same scene without a glint. Times past 6 wrap round: 7.0 counts as 1.0,
// before the glint, and 7.9 as 1.9, in the midst of it.
TEST(MotionScene, TheGlintCrossesTheGlobeOnlyBetween1_2And2_6Seconds)
{
    const SnowCardMotionScene globe = scene(SnowCardDesign::snowGlobe);
    const SnowCardMotionScene kraft = scene(SnowCardDesign::kraft);
    const QRect glass(100, 200, 880, 500);
    for (double t : { 0.5, 1.1, 2.7, 4.0, 7.0 })
        EXPECT_FALSE(differsIn(draw(globe, t), draw(kraft, t), glass)) << t;
    for (double t : { 1.5, 1.9, 2.3, 7.9 })
        EXPECT_TRUE(differsIn(draw(globe, t), draw(kraft, t), glass)) << t;
    // Outside the glass nothing of it shows.
    EXPECT_FALSE(differsIn(draw(globe, 1.9), draw(kraft, 1.9), QRect(0, 1000, 1080, 80)));
}

TEST(MotionScene, LightsPulseWithTheLoop)
{
    SnowCardMotionScene lit = scene(SnowCardDesign::windowSnow);
    lit.lights = lightsMask(testing::warmWindowPicture(360, 360));
    ASSERT_FALSE(lit.lights.isNull());
    const SnowCardMotionScene dark = scene(SnowCardDesign::windowSnow);
    // The window in the middle brightens by the pulse; the dark sky around it stays as it was.
    for (double t : { 0.0, 2.0, 4.5 }) {
        const QImage with = draw(lit, t);
        const QImage without = draw(dark, t);
        // The 360-pixel mask is stretched threefold over the card, so its window covers 405 to 675
        // and this square lies well inside.
        const QColor middle = testing::meanColor(with, QRect(500, 500, 40, 40));
        const QColor before = testing::meanColor(without, QRect(500, 500, 40, 40));
        // Full light would add 0.55 * 255 = 140 to red over the black ground, and the pulse at t
        // takes its share of that.
        const double expected = SnowCardLoop::light(t) * 0.55 * 255;
        EXPECT_NEAR(middle.red() - before.red(), expected, 20) << t;
        EXPECT_FALSE(differsIn(with, without, QRect(0, 0, 60, 60))) << t;
    }
}

} // namespace
} // namespace kelvara::app
