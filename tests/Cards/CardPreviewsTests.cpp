// The live layers over the card preview: the falling snow stays in its band at any size (also 0 points
// high), the moving layer stands still when paused, each layer's timer runs only while it is shown, and
// the light layer of a moving window-snow card is worked out ahead, once per wallpaper and size.
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/CardPreviews.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// The band reaches 4 points past the top and the bottom, so it is height + 8 long. The size with
// no height checks that nothing divides by zero, and the large t that rounding far from zero does
// not make flakes jump. Flakes are numbered from 1.
TEST(FallingSnow, EveryFlakeStaysInItsBandAndMovesSmoothly)
{
    for (const QSizeF size : { QSizeF(228, 228), QSizeF(228, 405), QSizeF(228, 0) }) {
        for (const double t : { 0.0, 1.3, 812345678.25 }) {
            for (int n = 1; n <= fallingFlakeCount; ++n) {
                SCOPED_TRACE(::testing::Message() << size.height() << " high, t " << t << ", flake " << n);
                const FallingFlake f = fallingFlake(n, t, size);
                EXPECT_GE(f.y, -4);
                EXPECT_LE(f.y, size.height() + 4);
                EXPECT_GE(f.x, -5);
                EXPECT_LE(f.x, size.width() + 5);
                EXPECT_GE(f.radius, 0.8);
                EXPECT_LE(f.radius, 2.6);
                EXPECT_GE(f.opacity, 0.55);
                EXPECT_LE(f.opacity, 0.9);
                // A thirtieth of a second later it has moved at most its speed (40 points a second) and
                // its sway, unless it wrapped round to the top.
                const FallingFlake next = fallingFlake(n, t + 1.0 / 30, size);
                // A smaller y means the flake has wrapped. At 228 high the limit is 40 / 30 * 236
                // / 228 = 1.38 points. At height 0 the max keeps the divisor at 1, and the limit
                // of 10.7 is more than the whole 8-point band.
                if (next.y >= f.y) {
                    EXPECT_LE(next.y - f.y, 40.0 / 30 * (size.height() + 8) / std::max(size.height(), 1.0));
                }
            }
        }
    }
}

// For a premultiplied image pixel() returns the stored values, so white at any opacity has red and
// blue equal to alpha.
TEST(FallingSnow, PaintsWhiteFlakesOnlyInsideTheView)
{
    QImage image(228, 228, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintFallingSnow(painter, QSizeF(image.size()), 12.5);
    painter.end();
    // Counts pixels with any paint on them, so one flake can add several.
    int flakes = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb px = image.pixel(x, y); qAlpha(px) > 0) {
                ++flakes;
                EXPECT_EQ(qRed(px), qAlpha(px)) << "white";
                EXPECT_EQ(qBlue(px), qAlpha(px)) << "white";
            }
    EXPECT_GT(flakes, 55 * 2);
}

// A test moves time by setting now, which the clock reads through this, so the fixture must
// outlive the editors using it. pictures has to stay declared before lights, which is built from
// it.
struct PreviewFixture : ::testing::Test {
    CardPictures pictures { QStringLiteral(KELVARA_BUILD_RESOURCES) };
    CardLights lights { pictures };
    double now = 100;
    CardClock clock = [this] { return now; };

    static bool ticking(SnowCardPreview& preview)
    {
        return preview.fallingSnow()->ticking() || preview.motion()->ticking();
    }
};

// Takes one editor through its states: not yet shown, picture card, moving card, story size,
// hidden and shown again. The kind of card decides which layer ticks, and showing the panel again
// restarts that one.
TEST_F(PreviewFixture, EachLayerTicksOnlyWhileItIsShown)
{
    SnowCardModel model(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, false);
    // With motion allowed the envelope intro would come first; marking it as done leads straight
    // to the preview.
    model.setIntroDone(true);
    SnowCardEditor editor(model, pictures, &lights, clock);
    SnowCardPreview& preview = *editor.preview();
    EXPECT_FALSE(ticking(preview)) << "nothing ticks before the panel shows";
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(preview.fallingSnow()->ticking());
    EXPECT_FALSE(preview.motion()->isVisible());
    // 88 is half of 405 - 228 = 177, rounded down: the square sits midway in the height a story
    // card takes.
    EXPECT_EQ(preview.fallingSnow()->geometry(), QRect(0, 88, 228, 228)) << "over the square card";

    model.setKind(SnowCardKind::moving);
    EXPECT_FALSE(preview.fallingSnow()->ticking());
    EXPECT_TRUE(preview.motion()->ticking());
    model.setSize(SnowCardSize::story);
    // The layer grows with the card's change of size and ends over the story card.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return preview.resizing().state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(preview.motion()->geometry().height(), 405);

    editor.hide();
    EXPECT_FALSE(ticking(preview)) << "a hidden panel draws nothing";
    editor.show();
    EXPECT_TRUE(preview.motion()->ticking());
}

TEST_F(PreviewFixture, WithMotionReducedNoSnowFallsAndTheMovingLayerStandsStill)
{
    // The last argument reduces motion. With it the editor has no intro, so none has to be marked
    // as done.
    SnowCardModel model(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, true);
    SnowCardEditor editor(model, pictures, &lights, clock);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    SnowCardPreview& preview = *editor.preview();
    EXPECT_FALSE(preview.fallingSnow()->isVisible());
    model.setDesign(SnowCardDesign::snowGlobe);
    model.setKind(SnowCardKind::moving);
    EXPECT_TRUE(preview.motion()->isVisible());
    EXPECT_FALSE(preview.motion()->ticking());
    const QImage first = preview.motion()->grab().toImage();
    // Moves the clock by 3.3 s, which would change a running layer; the two grabs must still match
    // pixel for pixel.
    now = 103.3;
    EXPECT_EQ(preview.motion()->grab().toImage(), first) << "always the frame at 1.9 s";
    EXPECT_EQ(preview.motion()->flakeCapacity(), std::size_t { SnowCardLoop::flakeCount })
        << "the flake buffer never grows past its first size";
}

TEST_F(PreviewFixture, TheLightLayerIsWorkedOutAheadOncePerWallpaperAndSize)
{
    SnowCardModel model(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, true);
    // The editor is never shown in this test, so the light layers are prepared by the model's
    // changes alone.
    SnowCardEditor editor(model, pictures, &lights, clock);
    EXPECT_EQ(lights.renders(), 0) << "a picture card needs no lights";
    EXPECT_EQ(model.lightsFound(), 0);

    model.setKind(SnowCardKind::moving);
    EXPECT_EQ(lights.renders(), 1);
    EXPECT_EQ(model.lightsFound(), 1);
    EXPECT_TRUE(lights.cached(QStringLiteral("w3-village"), SnowCardSize::square).has_value());
    // Only the first switch to story needs a render. The next two are answered from the cache,
    // while lightsFound goes 2, 3, 4.
    model.setSize(SnowCardSize::story);
    model.setSize(SnowCardSize::square);
    model.setSize(SnowCardSize::story);
    EXPECT_EQ(lights.renders(), 2) << "each size once";
    EXPECT_EQ(model.lightsFound(), 4) << "every switch rebuilds the moving preview";
    // The moving preview takes the cached layer, without rendering one itself.
    EXPECT_EQ(editor.preview()->motion()->scene().lights,
        *lights.cached(QStringLiteral("w3-village"), SnowCardSize::story));

    for (const SnowCardDesign design :
        { SnowCardDesign::kraft, SnowCardDesign::nightSky, SnowCardDesign::snowGlobe })
        model.setDesign(design);
    EXPECT_EQ(model.lightsFound(), 4) << "other designs have no lights";
    EXPECT_EQ(lights.renders(), 2);
}

} // namespace
} // namespace kelvara::app
