// The rasteriser's rules where OpenGL's pictures show them only by accident: which pixels a triangle
// owns, how scissor boxes turn into rows, and how textures are read.

#include "Kelvara/Gpu/SoftwareRaster.hpp"
#include "Kelvara/Gpu/SoftwareSnowPrograms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kelvara::app::soft {
namespace {

struct SmallCanvas {
    int width = 32;
    int height = 32;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(32 * 32, 0);
    Canvas canvas() { return { pixels.data(), width, width, height }; }
    ClipRect all() const { return { 0, 0, width, height }; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A corner of the flat-colour program: 0.2 in every channel, added, so a pixel drawn twice shows 102.
Corner flat(float x, float y)
{
    Corner corner;
    corner.x = x;
    corner.y = y;
    corner.v = { 0.2f, 0.2f, 0.2f, 0.2f };
    return corner;
}

void addTriangle(SmallCanvas& target, Corner a, Corner b, Corner c, const ClipRect* clip = nullptr)
{
    drawTriangle<PileProgram, Blend::add>(target.canvas(), clip ? *clip : target.all(), {}, {}, a, b, c);
}

constexpr std::uint32_t once = 0x33333333u;

struct FanCase {
    const char* name;
    float cx, cy, radius, turn;
    int sides;
};

class SoftwareFan : public ::testing::TestWithParam<FanCase> { };

// Triangles that share edges cover every pixel between them exactly once, wherever the edges fall.
TEST_P(SoftwareFan, CoversEveryPixelOnce)
{
    const FanCase& fan = GetParam();
    SmallCanvas target;
    const auto cornerAt = [&](int i) {
        const double angle = fan.turn + 2 * std::numbers::pi * i / fan.sides;
        return flat(fan.cx + fan.radius * static_cast<float>(std::cos(angle)),
            fan.cy + fan.radius * static_cast<float>(std::sin(angle)));
    };
    for (int i = 0; i < fan.sides; ++i)
        addTriangle(target, flat(fan.cx, fan.cy), cornerAt(i), cornerAt(i + 1));
    int covered = 0;
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const std::uint32_t p = target.at(x, y);
            ASSERT_TRUE(p == 0 || p == once) << "pixel " << x << ", " << y << " holds " << std::hex << p;
            covered += p == once;
        }
    }
    const double area
        = 0.5 * fan.sides * fan.radius * fan.radius * std::sin(2 * std::numbers::pi / fan.sides);
    EXPECT_NEAR(covered, area, 2 * std::numbers::pi * fan.radius);
}

INSTANTIATE_TEST_SUITE_P(Fans, SoftwareFan,
    ::testing::Values(FanCase { "onPixelCorners", 16, 16, 8, 0, 4 },
        FanCase { "onPixelCentres", 16.5f, 16.5f, 10, 0, 8 },
        FanCase { "offTheGrid", 15.3f, 16.7f, 11.2f, 0.3f, 7 },
        FanCase { "manyThin", 16.1f, 15.9f, 13, 0.05f, 40 }),
    [](const ::testing::TestParamInfo<FanCase>& row) { return std::string(row.param.name); });

// Edges through pixel centres: the left and the bottom edge own them (GL's rule, its rows counting up).
TEST(SoftwareRaster, EdgesThroughCentresBelongToTheLeftAndBottom)
{
    SmallCanvas target;
    addTriangle(target, flat(2.5f, 3.5f), flat(6.5f, 3.5f), flat(2.5f, 5.5f));
    addTriangle(target, flat(6.5f, 3.5f), flat(6.5f, 5.5f), flat(2.5f, 5.5f));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 4 && y <= 5;
            EXPECT_EQ(target.at(x, y), inside ? once : 0u) << x << ", " << y;
        }
    }
}

TEST(SoftwareRaster, FlatAndNonFiniteTrianglesDrawNothingAndHugeOnesAreClamped)
{
    SmallCanvas target;
    addTriangle(target, flat(1, 1), flat(20, 20), flat(10, 10));
    addTriangle(target, flat(1, 1), flat(20, 1), flat(std::nanf(""), 10));
    addTriangle(target, flat(-1, -1), flat(1e30f, -1), flat(-1, 1e30f)); // huge, clamped: fills the canvas
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            ASSERT_EQ(target.at(x, y), once) << x << ", " << y;
}

TEST(SoftwareRaster, ClipCutsTheTriangle)
{
    SmallCanvas target;
    const ClipRect clip { 4, 6, 9, 10 };
    addTriangle(target, flat(-5, -5), flat(60, -5), flat(-5, 60), &clip);
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            EXPECT_EQ(target.at(x, y), x >= 4 && x < 9 && y >= 6 && y < 10 ? once : 0u) << x << ", " << y;
}

TEST(SoftwareRaster, ScissorBoxesCountRowsFromTheBottom)
{
    const ScissorBox box { 10, 5, 20, 15 };
    const ClipRect clip = clipOf({ 100, 50 }, &box);
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.right, 30);
    EXPECT_EQ(clip.top, 30);
    EXPECT_EQ(clip.bottom, 45);
    const ScissorBox outside { 90, -20, 40, 30 };
    const ClipRect cut = clipOf({ 100, 50 }, &outside);
    EXPECT_EQ(cut.right, 100);
    EXPECT_EQ(cut.bottom, 50);
    EXPECT_EQ(cut.top, 40);
    const ClipRect none = clipOf({ 100, 50 }, nullptr);
    EXPECT_EQ(none.right, 100);
    EXPECT_EQ(none.bottom, 50);
}

TEST(SoftwareRaster, OverKeepsWhatLiesBeneathByOneMinusAlpha)
{
    // Half-transparent grey over opaque blue, in 8-bit steps with rounding.
    const std::uint32_t blue = 0xff0000ffu;
    const std::uint32_t out = raster::blend<Blend::over>(blue, { 0.25f, 0.25f, 0.25f, 0.5f });
    EXPECT_EQ(out, 0xff4040bfu); // blue: 64 + 255 · 127 / 255; alpha: 128 + 127
    EXPECT_EQ(raster::blend<Blend::add>(0xf0f0f0f0u, { 0.2f, 0.2f, 0.2f, 0.2f }), 0xffffffffu);
    EXPECT_EQ(raster::blend<Blend::off>(blue, { 0, 0, 0, 0 }), 0u);
    EXPECT_EQ(raster::blend<Blend::over>(0u, { 2, -1, 0.5f, 1.5f }), 0xffff0080u); // clamped first
}

// Texels are filtered in 8-bit steps, as llvmpipe filters them.
constexpr float step = 1.0f / 255;

// A 2 × 2 texture: black, white / red, clear.
const std::uint8_t fourTexels[] = { 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 0 };

TEST(SoftwareSample, BilinearBetweenTexelCentres)
{
    const Texture texture { 2, 2, fourTexels, false };
    const Float4 middleTop = sample(texture, 0.5f, 0.25f);
    EXPECT_NEAR(middleTop.r, 0.5f, step);
    EXPECT_NEAR(middleTop.a, 1.0f, step);
    const Float4 centre = sample(texture, 0.5f, 0.5f);
    EXPECT_NEAR(centre.r, 0.5f, step); // (0 + 1 + 1 + 0) / 4
    EXPECT_NEAR(centre.a, 0.75f, step);
    // Clamped: beyond the left edge reads the edge texel.
    EXPECT_NEAR(sample(texture, -3.0f, 0.25f).r, 0.0f, step);
    EXPECT_NEAR(sample(texture, 0.0f, 0.25f).r, 0.0f, step);
    // Repeated: at u = 0 the left and right texels mix.
    const Texture repeating { 2, 2, fourTexels, true };
    EXPECT_NEAR(sample(repeating, 0.0f, 0.25f).r, 0.5f, step);
    EXPECT_NEAR(sample(repeating, 7.25f, 0.25f).r, sample(repeating, 0.25f, 0.25f).r, step);
    EXPECT_EQ(sample(Texture {}, 0.5f, 0.5f).a, 0.0f);
}

TEST(SoftwareSample, MipmapsAverageAndBlendByTheLevelOfDetail)
{
    const Texture level0 { 2, 2, fourTexels, false };
    const Mipmaps mipmaps = makeMipmaps(level0);
    ASSERT_EQ(mipmaps.levels.size(), 1u);
    EXPECT_EQ(mipmaps.levels[0].width, 1);
    // Halved in 8-bit steps, across then down: red (0, 255 | 255, 0) → 128 | 128 → 128; alpha
    // (255, 255 | 255, 0) → 255 | 128 → 192, where a plain average would round to 191.
    EXPECT_EQ(mipmaps.bytes[0][0], 128);
    EXPECT_EQ(mipmaps.bytes[0][3], 192);
    Texture texture = mipmaps.attachedTo(level0);
    texture.lod = 1;
    EXPECT_NEAR(sample(texture, 0.1f, 0.1f).r, 128 / 255.0f, step);
    texture.lod = 0.5f;
    EXPECT_NEAR(sample(texture, 0.25f, 0.25f).r, 0.5f * (0 + 128 / 255.0f), step);
    texture.lod = 9; // beyond the last level: the last level
    EXPECT_NEAR(sample(texture, 0.9f, 0.9f).r, 128 / 255.0f, step);
}

// An odd side is resampled, not averaged in pairs: 3 texels halved to 1 give the middle one; 5 halved
// to 2 give three quarters of the way from texel 0 to 1, and a quarter of the way from 3 to 4.
TEST(SoftwareSample, MipmapsOfAnOddSideResampleItsTexels)
{
    const std::uint8_t three[] = { 0, 0, 0, 255, 200, 0, 0, 255, 50, 0, 0, 255 };
    const Mipmaps fromThree = makeMipmaps({ 3, 1, three, false });
    ASSERT_EQ(fromThree.levels.size(), 1u);
    EXPECT_EQ(fromThree.bytes[0][0], 200);
    const std::uint8_t five[] = { 0, 0, 0, 255, 200, 0, 0, 255, 77, 0, 0, 255, 0, 0, 0, 255, 100, 0, 0, 255 };
    const Mipmaps fromFive = makeMipmaps({ 5, 1, five, false });
    ASSERT_EQ(fromFive.levels[0].width, 2);
    EXPECT_EQ(fromFive.bytes[0][0], 150); // (200 · 192 + 128) / 256
    EXPECT_EQ(fromFive.bytes[0][4], 25); // (100 · 64 + 128) / 256
}

} // namespace
} // namespace kelvara::app::soft
