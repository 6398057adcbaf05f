/*
 * These tests pin down the textures that the code generates on the CPU, by reading single pixels
 * and summing whole channels. Exact bytes guard the formulas, while the looser comparisons state
 * what the picture must look like, such as a light from the upper left or clear corners. Colours
 * are premultiplied by alpha, so in a translucent pixel no channel exceeds the alpha.
 */
#include "Kelvara/Gpu/SnowTextures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace kelvara::app {
namespace {

// Rows are stored one after another with four bytes a pixel. In a 256-pixel texture, (128, 255)
// starts at byte (255 × 256 + 128) × 4 = 261632.
std::array<int, 4> pixel(const TextureBytes& texture, int x, int y)
{
    const auto at = static_cast<std::size_t>((y * texture.size + x) * 4);
    return { texture.rgba[at], texture.rgba[at + 1], texture.rgba[at + 2], texture.rgba[at + 3] };
}

// Starts at the channel's own offset and steps over whole pixels, so channel 3 reads bytes 3, 7,
// 11 and so on.
long channelSum(const TextureBytes& texture, int channel)
{
    long total = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < texture.rgba.size(); i += 4)
        total += texture.rgba[i];
    return total;
}

// Reference values come from an independent implementation of the same formulas.
TEST(BallShade, MatchesTheLitSphereByteForByte)
{
    const TextureBytes shade = snow_textures::ballShade();
    ASSERT_EQ(shade.size, 256);
    struct Case {
        int x, y;
        std::array<int, 4> rgba;
    };
    // The samples cover the middle, the lit side, the lower rim and a clear corner. At (128, 255)
    // the edge is only partly covered, so alpha is 127 and the colours shrink with it.
    for (const Case& c : { Case { 128, 128, { 245, 247, 251, 255 } }, Case { 60, 60, { 251, 251, 251, 255 } },
             Case { 128, 250, { 211, 222, 241, 255 } }, Case { 0, 0, { 0, 0, 0, 0 } },
             Case { 128, 255, { 105, 111, 120, 127 } }, Case { 200, 128, { 223, 230, 241, 255 } } })
        EXPECT_EQ(pixel(shade, c.x, c.y), c.rgba) << c.x << "," << c.y;
    long total = 0;
    for (int channel = 0; channel < 4; ++channel)
        total += channelSum(shade, channel);
    // A sum over the whole texture catches a change in pixels that the samples above miss.
    EXPECT_EQ(total, 49254549);
}

TEST(BallShade, CornersClearRimOpaqueLightUpperLeft)
{
    const TextureBytes shade = snow_textures::ballShade();
    for (auto [x, y] : { std::pair { 0, 0 }, { 255, 0 }, { 0, 255 }, { 255, 255 } })
        EXPECT_EQ(pixel(shade, x, y)[3], 0);
    EXPECT_EQ(pixel(shade, 128, 2)[3], 255); // about one pixel inside the rim
    EXPECT_GT(pixel(shade, 70, 70)[0], pixel(shade, 186, 186)[0]);
    // The bounce light from below makes the lower rim bluer than red.
    const auto low = pixel(shade, 128, 250);
    EXPECT_GT(low[2], low[0]);
}

TEST(BallSpeckle, FixedSeedGivesTheSameGrainEveryRun)
{
    const TextureBytes first = snow_textures::ballSpeckle();
    ASSERT_EQ(first.size, 128);
    EXPECT_EQ(channelSum(first, 0), 96808);
    EXPECT_EQ(channelSum(first, 1), 205961);
    EXPECT_EQ(channelSum(first, 2), 0);
    // Alpha is full at every pixel: none can exceed 255, so this sum is reached only if all of
    // them have it.
    EXPECT_EQ(channelSum(first, 3), 255L * 128 * 128);
    EXPECT_EQ(pixel(first, 5, 77), (std::array<int, 4> { 0, 30, 0, 255 }));
    // A second call must start from the same seed. A generator that carried its state on from the
    // first call would give other bytes.
    EXPECT_EQ(snow_textures::ballSpeckle().rgba, first.rgba);
}

TEST(FlakeDiscs, SizesTintsAndTransparentCorners)
{
    const std::array<TextureBytes, 3> discs { snow_textures::flakeDisc(0), snow_textures::flakeDisc(1),
        snow_textures::flakeDisc(2) };
    EXPECT_EQ(discs[0].size, 32);
    EXPECT_EQ(discs[1].size, 32);
    EXPECT_EQ(discs[2].size, 64);
    for (const TextureBytes& disc : discs)
        EXPECT_EQ(pixel(disc, 0, 0), (std::array<int, 4> { 0, 0, 0, 0 }));
    // Centre of disc 0: t = 0.0442 between stops 0 (alpha 1) and 0.35 (alpha 0.55), all white.
    const auto centre = pixel(discs[0], 16, 16);
    // The middle of a 32-pixel disc lies between pixels, so the centre of pixel (16, 16) is 0.5
    // away in both directions: 0.7071 / 16 = 0.0442. Red equals alpha because white is
    // premultiplied.
    EXPECT_EQ(centre[0], centre[3]);
    EXPECT_EQ(centre[3], 241); // (1 − 0.0442/0.35 × 0.45) × 255
    // Disc 1 is pure white in the middle and faintly blue towards the rim (premultiplied).
    const auto middle = pixel(discs[1], 16, 16);
    EXPECT_EQ(middle[0], middle[2]);
    const auto rim = pixel(discs[1], 16, 27); // t ≈ 0.72
    EXPECT_LT(rim[0], rim[1]);
    EXPECT_LT(rim[1], rim[2]);
    // Blue stays at full strength before premultiplying, so it equals alpha, while green and red
    // fall below it.
    EXPECT_EQ(rim[2], rim[3]);
    // Disc 2 is a ring: dimmer in the middle than near its edge.
    EXPECT_LT(pixel(discs[2], 32, 32)[3], pixel(discs[2], 32, 4)[3]);
}

TEST(Glint, WhiteCrossWithRoundedEnds)
{
    const TextureBytes glint = snow_textures::glint();
    ASSERT_EQ(glint.size, 32);
    // This pixel lies on the horizontal arm and the next one on the vertical arm.
    EXPECT_EQ(pixel(glint, 8, 15), (std::array<int, 4> { 255, 255, 255, 255 }));
    EXPECT_EQ(pixel(glint, 16, 8), (std::array<int, 4> { 255, 255, 255, 255 }));
    // Two rows above the arm the texture is already clear, which keeps the arm thin. The next
    // check shows that the arm stops short of the texture's edge.
    EXPECT_EQ(pixel(glint, 8, 13)[3], 0);
    EXPECT_EQ(pixel(glint, 0, 15)[3], 0);
    EXPECT_EQ(pixel(glint, 4, 4)[3], 0);
    EXPECT_EQ(snow_textures::glint().rgba, glint.rgba);
}

} // namespace
} // namespace kelvara::app
