/*
 * Turns captions into pictures and checks what is cached, with a counter in place of the GPU.
 * TextSprites gets its textures through a function, so CountingMaker can hand out invented ids and
 * count the requests; a caption found in the cache shows as a count that stays put. The shadow
 * test needs no textures and reads the rendered pixels, and the last test reads only the caption
 * tables.
 */
#include "Kelvara/Gpu/TextSprites.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

struct CountingMaker {
    int calls = 0;
    GpuTextureId next = 100;
    bool fail = false;
    // The returned function keeps a pointer to this object, so the maker must outlive the
    // TextSprites; each test declares it first.
    TextSprites::TextureMaker maker()
    {
        return [this](const QImage& image) -> GpuTextureId {
            ++calls;
            EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
            // Zero stands for failure and uses up no id; successes count up from 100.
            return fail ? 0 : next++;
        };
    }
};

// Searches upwards from the last row and returns −1 for a picture without ink. Alpha of 8 or less
// is ignored, so the faintest fringe doesn't count.
int lowestInkedRow(const QImage& image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 8)
                return y;
    return -1;
}

TEST(TextSprites, EmptyTextIsTheMarginAndOneLine)
{
    CountingMaker textures;
    TextSprites sprites(textures.maker(), QStringLiteral("/nonexistent"));
    const auto sprite = sprites.sprite(QString(), TextSprites::Style::ink, 12);
    ASSERT_TRUE(sprite);
    EXPECT_DOUBLE_EQ(sprite->width, 12);
    EXPECT_GT(sprite->height, 12);
}

// Three textures for four requests: gold at 20 is made once and found once, then a new style and a
// new size each need their own.
TEST(TextSprites, CachesByStyleSizeAndText)
{
    CountingMaker textures;
    TextSprites sprites(textures.maker(), QStringLiteral("/nonexistent"));
    const auto first = sprites.sprite(QStringLiteral("So close!"), TextSprites::Style::gold, 20);
    const auto again = sprites.sprite(QStringLiteral("So close!"), TextSprites::Style::gold, 20);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->texture, again->texture);
    EXPECT_EQ(textures.calls, 1);
    sprites.sprite(QStringLiteral("So close!"), TextSprites::Style::ink, 20);
    sprites.sprite(QStringLiteral("So close!"), TextSprites::Style::gold, 30);
    EXPECT_EQ(textures.calls, 3);
}

// Had the failure been stored, the second request would fail too and the count would stay at 1.
TEST(TextSprites, FailedTextureIsNotCachedAndRetried)
{
    CountingMaker textures;
    textures.fail = true;
    TextSprites sprites(textures.maker(), QStringLiteral("/nonexistent"));
    EXPECT_FALSE(sprites.sprite(QStringLiteral("Open me"), TextSprites::Style::ink, 12));
    textures.fail = false;
    EXPECT_TRUE(sprites.sprite(QStringLiteral("Open me"), TextSprites::Style::ink, 12));
    EXPECT_EQ(textures.calls, 2);
}

// Rows are compared by distance from each picture's foot (−1 is the last row), since the two
// styles may differ in height.
TEST(TextSprites, GoldCastsAShadowBelowTheText)
{
    CountingMaker textures;
    TextSprites sprites(textures.maker(), QStringLiteral("/nonexistent"));
    const QImage gold = sprites.render(QStringLiteral("Ding ding!"), TextSprites::Style::gold, 30);
    const QImage ink = sprites.render(QStringLiteral("Ding ding!"), TextSprites::Style::ink, 30);
    testing::saveOnRequest(gold, "caption-gold");
    testing::saveOnRequest(ink, "caption-ink");
    ASSERT_FALSE(gold.isNull());
    ASSERT_FALSE(ink.isNull());
    // The 6-pixel drop and the blur reach below the lowest glyph pixels.
    EXPECT_GT(lowestInkedRow(gold) - gold.height(), lowestInkedRow(ink) - ink.height() + 4);
}

TEST(VisitCaptions, EnglishTextsStylesAndSizes)
{
    using namespace visit_captions;
    EXPECT_EQ(textsFor(cheers(), "en").size(), 5u);
    EXPECT_EQ(textsFor(cheers(), "en").back(), "Santa heard that!");
    EXPECT_EQ(textsFor(wishIsWithSanta(), "de").front(), "Your wish is with Santa");
    EXPECT_EQ(finishYourWish().style, TextSprites::Style::ink);
    EXPECT_DOUBLE_EQ(finishYourWish().size, 11);
    EXPECT_DOUBLE_EQ(firstTry().size, 30);
}

} // namespace
} // namespace kelvara::app
