// The CPU pipelines against OpenGL: each draws what llvmpipe draws for the same records.
// KELVARA_SAVE_RENDERS saves both pictures of every case.

#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/Overlay/DrawingChoice.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGl.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGlRecords.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {
namespace {

using testing::alike;
using testing::bufferOf;
using testing::drawBoth;
using testing::DrawnBoth;
using testing::drawQuadsOf;
using testing::PassDraws;
using testing::someGlows;
using testing::someSegments;

// The name becomes the stem of both pictures, with "-gl" and "-cpu" added, so a case can be looked
// at side by side. The pair is returned as well, because some tests also probe single pixels of
// the CPU picture.
DrawnBoth drawnAndSaved(GpuContext& context, QSize size, const PassDraws& draws, const std::string& name)
{
    DrawnBoth both = drawBoth(context, size, draws);
    testing::saveOnRequest(both.gl, (name + "-gl").c_str());
    testing::saveOnRequest(both.cpu, (name + "-cpu").c_str());
    return both;
}

// Fourteen records: twelve round flakes in two rows of six, then the two streaks. Sizes run from 3
// to 37.1 (3 + 3.1 × 11), columns stand 15.52 pixels apart (9.7 × 1.6), and the integer division i
// / 6 puts the rows at 14.6 and 58.8.
std::vector<SnowInstance> someFlakes()
{
    std::vector<SnowInstance> flakes;
    // Sizes from a few pixels to more than the disc, at places off the pixel grid; two streaks.
    for (int i = 0; i < 12; ++i) {
        const float size = 3.0f + 3.1f * static_cast<float>(i);
        flakes.push_back(
            { { 10.3f + 9.7f * static_cast<float>(i % 6) * 1.6f, 14.6f + 44.2f * static_cast<float>(i / 6) },
                size, 0.35f + 0.05f * static_cast<float>(i), { 0, 0 } });
    }
    // Only these two records have a last pair that isn't zero: one stretches mostly along x, the
    // other mostly along y and towards negative x.
    flakes.push_back({ { 30.2f, 110.7f }, 7, 0.9f, { 18, 6 } });
    flakes.push_back({ { 80.6f, 108.1f }, 5, 1, { -3, 14 } });
    return flakes;
}

// The pipeline and the texture come from the caller, so the same flakes serve both the alpha and
// the additive cases. One quad is drawn per record.
void drawFlakes(
    GpuCommands& gpu, Pipeline pipeline, SharedTexture texture, const std::vector<SnowInstance>& flakes)
{
    const GpuBufferId buffer = bufferOf(gpu, flakes);
    gpu.usePipeline(pipeline);
    gpu.bindSharedTexture(0, texture);
    gpu.bindBuffer(buffer, 0);
    gpu.drawQuads(static_cast<int>(flakes.size()));
}

// Builds a triangle strip of columns + 1 vertex pairs, upper edge first, so 23 columns give 48
// vertices. The wave adds 1 to 11 pixels to top, so the visible edge lies a little below the value
// passed in. At least one column is needed, since t divides by the count.
std::vector<PileVertex> pileStrip(float top, float bottom, float left, float right, int columns)
{
    std::vector<PileVertex> strip;
    for (int c = 0; c <= columns; ++c) {
        const float t = static_cast<float>(c) / static_cast<float>(columns);
        const float x = left + (right - left) * t;
        const float height = 6 + 5 * std::sin(7 * t);
        const Float4 colour { 0.9f - 0.3f * t, 0.92f, 0.97f, 1.0f - 0.4f * t };
        strip.push_back({ colour, { x, top + height } });
        // All four channels are halved at the lower edge while the upper colour changes with t, so
        // the interpolation is tested down the strip as well as across it.
        strip.push_back(
            { { colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a * 0.5f }, { x, bottom } });
    }
    return strip;
}

// The count handed to drawStrip is in vertices, not in pairs or triangles.
void drawPile(GpuCommands& gpu, const std::vector<PileVertex>& strip)
{
    const GpuBufferId buffer = bufferOf(gpu, strip);
    gpu.usePipeline(Pipeline::pile);
    gpu.bindBuffer(buffer, 0);
    gpu.drawStrip(static_cast<int>(strip.size()));
}

// A 24 × 16 picture: a colour ramp with a transparent hole, premultiplied.
std::vector<std::uint8_t> rampPicture()
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool hole = x > 14 && x < 20 && y > 4 && y < 11;
            // The hole covers x 15 to 19 and y 5 to 10. Elsewhere alpha falls from 255 in the
            // first row to 165 in the last. The unscaled channels peak at 230, 225 and 200, so
            // nothing overflows a byte and no channel exceeds its alpha, as a premultiplied
            // picture requires.
            const int a = hole ? 0 : 255 - 6 * y;
            rgba.push_back(static_cast<std::uint8_t>(x * 10 * a / 255));
            rgba.push_back(static_cast<std::uint8_t>(y * 15 * a / 255));
            rgba.push_back(static_cast<std::uint8_t>(200 * a / 255));
            rgba.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return rgba;
}

// The first record shows the 24 × 16 picture unturned at 60 × 40 pixels. The second has columns
// about 1.5 long (the root of 1.3² + 0.75²), turned by about 30 degrees. Callers that draw a
// literal 2 quads rely on there being two records.
std::vector<SpriteInstance> someSprites()
{
    return {
        // Scaled up, turned, and tinted.
        { { 2.5f, 0 }, { 0, 2.5f }, { 8.4f, 6.2f }, { 24, 16 }, { 1, 1, 1, 1 } },
        { { 1.3f, 0.75f }, { -0.75f, 1.3f }, { 90.3f, 40.6f }, { 24, 16 }, { 0.5f, 1, 0.8f, 0.7f } },
    };
}

// The sprites of one picture made by the context.
PassDraws spritesOf(GLuint texture, const std::vector<SpriteInstance>& sprites)
{
    // The lambda owns copies of the name and the records, because it runs after spritesOf has
    // returned. The texture itself isn't owned: the caller must delete it only once the drawing is
    // done.
    return [texture, sprites](GpuCommands& gpu) {
        const GpuBufferId buffer = bufferOf(gpu, sprites);
        gpu.usePipeline(Pipeline::sprite);
        gpu.bindTexture(0, texture);
        gpu.bindBuffer(buffer, 0);
        gpu.drawQuads(static_cast<int>(sprites.size()));
    };
}

// One row of the table of pipelines. The name serves both as the GoogleTest suffix, which must be
// unique and made of letters, digits or underscores, and as the stem of the saved pictures. The
// rows below all leave the tolerance at 3.
struct PipelineCase {
    const char* name;
    std::function<void(GpuCommands&)> draws;
    int tolerance = 3;
};

class SoftwareVersusGlPipelines : public ::testing::TestWithParam<PipelineCase> { };

// Each row draws on a 128 × 128 target, so the coordinates in the shared records are chosen for
// that size.
TEST_P(SoftwareVersusGlPipelines, DrawsWhatOpenGlDraws)
{
    KELVARA_REQUIRE_GPU(context);
    const PipelineCase& row = GetParam();
    EXPECT_TRUE(alike(drawnAndSaved(*context, { 128, 128 }, row.draws, row.name), row.tolerance));
}

INSTANTIATE_TEST_SUITE_P(EachPipeline, SoftwareVersusGlPipelines,
    ::testing::Values(PipelineCase { "alpha",
                          [](GpuCommands& gpu) {
                              drawFlakes(gpu, Pipeline::alpha, SharedTexture::flakeMiddle, someFlakes());
                          } },
        PipelineCase { "alphaClose",
            [](GpuCommands& gpu) {
                drawFlakes(gpu, Pipeline::alpha, SharedTexture::flakeClose, someFlakes());
            } },
        PipelineCase { "add",
            [](GpuCommands& gpu) { drawFlakes(gpu, Pipeline::add, SharedTexture::glint, someFlakes()); } },
        PipelineCase {
            "pile", [](GpuCommands& gpu) { drawPile(gpu, pileStrip(60.3f, 120.6f, 3.7f, 124.2f, 23)); } },
        PipelineCase { "ball",
            [](GpuCommands& gpu) {
                // The shadow is the only record with a 1 in fourth place and with unequal extents.
                // The literal 3 passed to drawQuads has to follow the length of this list.
                const std::vector<BallInstance> balls {
                    { { 30.4f, 100.2f }, { 26, 7 }, 0, 1, 1, 0 }, // a contact shadow
                    { { 40.7f, 38.3f }, { 30, 30 }, 0.7f, 0, 1, 0 },
                    { { 98.1f, 90.6f }, { 17, 17 }, 2.9f, 0, 0.6f, 0 },
                };
                const GpuBufferId buffer = bufferOf(gpu, balls);
                gpu.usePipeline(Pipeline::ball);
                gpu.bindSharedTexture(0, SharedTexture::ballShade);
                gpu.bindSharedTexture(1, SharedTexture::ballSpeckle);
                gpu.bindBuffer(buffer, 0);
                gpu.drawQuads(3);
            } },
        PipelineCase { "sprite",
            [](GpuCommands& gpu) {
                // The picture is written through the gpu handed in, so it belongs to the run that
                // draws it. spritesOf instead takes a texture that the context made beforehand.
                const std::vector<std::uint8_t> picture = rampPicture();
                const GpuTextureId texture = gpu.writeTexture(0, 24, 16, picture.data());
                const GpuBufferId buffer = bufferOf(gpu, someSprites());
                gpu.usePipeline(Pipeline::sprite);
                gpu.bindTexture(0, texture);
                gpu.bindBuffer(buffer, 0);
                gpu.drawQuads(2);
            } },
        PipelineCase { "erase",
            [](GpuCommands& gpu) {
                // Erasing on an empty target would leave two empty pictures that agree whatever
                // the pipeline does, so a pile across the full width goes down first. The records
                // are those of the sprite case, but no texture is bound.
                drawPile(gpu, pileStrip(10.5f, 120.5f, 0, 128, 9));
                const GpuBufferId buffer = bufferOf(gpu, someSprites());
                gpu.usePipeline(Pipeline::erase);
                gpu.bindBuffer(buffer, 0);
                gpu.drawQuads(2);
            } },
        PipelineCase { "glow", [](GpuCommands& gpu) { drawQuadsOf(gpu, Pipeline::glow, someGlows()); } },
        PipelineCase { "glowOver",
            [](GpuCommands& gpu) {
                // The pile gives the glows something to blend over. Its upper edge wanders between
                // about 31.5 and 41.1, which leaves the rows above it clear.
                drawPile(gpu, pileStrip(30.5f, 110.5f, 0, 128, 6));
                drawQuadsOf(gpu, Pipeline::glowOver, someGlows());
            } },
        PipelineCase { "smoke",
            [](GpuCommands& gpu) {
                // This pile reaches the bottom of the target and starts no higher than about 51.5,
                // so the upper part stays clear and the lower part is painted before the smoke
                // comes.
                drawPile(gpu, pileStrip(50.5f, 128, 0, 128, 6));
                drawQuadsOf(gpu, Pipeline::smoke, someGlows());
            } },
        PipelineCase { "flash",
            [](GpuCommands& gpu) {
                drawPile(gpu, pileStrip(50.5f, 128, 0, 128, 6));
                drawQuadsOf(gpu, Pipeline::flash, someGlows());
            } },
        PipelineCase {
            "firefly", [](GpuCommands& gpu) { drawQuadsOf(gpu, Pipeline::firefly, someGlows()); } },
        PipelineCase { "bulb", [](GpuCommands& gpu) { drawQuadsOf(gpu, Pipeline::bulb, someGlows()); } },
        PipelineCase { "trail", [](GpuCommands& gpu) { drawQuadsOf(gpu, Pipeline::trail, someSegments()); } },
        PipelineCase { "wire",
            [](GpuCommands& gpu) {
                // The trail case draws the same segments on a bare target; here they cross a pile
                // that begins at about 61.5.
                drawPile(gpu, pileStrip(60.5f, 128, 0, 128, 6));
                drawQuadsOf(gpu, Pipeline::wire, someSegments());
            } },
        PipelineCase { "foliage",
            [](GpuCommands& gpu) {
                // The width and height must agree with the bytes: 64 × 32 pixels of four bytes
                // make 8192.
                const std::vector<std::uint8_t> atlas = testing::leafAtlas();
                testing::drawLeaves(gpu, gpu.writeTexture(0, 64, 32, atlas.data()), testing::someLeaves());
            } }),
    [](const ::testing::TestParamInfo<PipelineCase>& row) { return std::string(row.param.name); });

// In a picture 64 rows high, a box 46 high that starts 5 from the bottom covers rows 13 to 58
// counted from the top (64 − 5 − 46 = 13), and columns 7 to 86. The probes sit just outside its
// top, left and bottom edges and on its first row.
TEST(SoftwareVersusGl, ScissorKeepsTheBandAboveFree)
{
    KELVARA_REQUIRE_GPU(context);
    const auto both = drawnAndSaved(
        *context, { 96, 64 },
        [](GpuCommands& gpu) {
            // GL counts the box's rows from the bottom: this one leaves 13 rows free at the top, 5 at the
            // bottom.
            gpu.setScissor({ 7, 5, 80, 46 });
            // The pile is larger than the box on every side that is probed. At x 40 its own edge
            // lies near 7.2, so row 12 can only be empty because of the scissor.
            drawPile(gpu, pileStrip(0, 64, 0, 96, 5));
        },
        "scissor");
    EXPECT_TRUE(alike(both));
    EXPECT_EQ(testing::pixelAt(both.cpu, 40, 12).a, 0);
    EXPECT_GT(testing::pixelAt(both.cpu, 40, 13).a, 0);
    EXPECT_EQ(testing::pixelAt(both.cpu, 6, 30).a, 0);
    EXPECT_EQ(testing::pixelAt(both.cpu, 40, 59).a, 0);
}

// Piles and flakes alternate, so later draws meet pixels that are already painted and pipelines
// change within one pass. The last pile is partly transparent, which lets the layers below show
// through it.
TEST(SoftwareVersusGl, BlendsOverWhatIsAlreadyDrawn)
{
    KELVARA_REQUIRE_GPU(context);
    EXPECT_TRUE(alike(drawnAndSaved(
        *context, { 128, 128 },
        [](GpuCommands& gpu) {
            drawPile(gpu, pileStrip(0, 128, 0, 128, 7));
            drawFlakes(gpu, Pipeline::alpha, SharedTexture::flakeFar, someFlakes());
            drawFlakes(gpu, Pipeline::add, SharedTexture::glint, someFlakes());
            drawPile(gpu, pileStrip(40, 90, 20, 100, 3));
        },
        "blending")));
}

TEST(SoftwareVersusGl, StripsSkipTheirDegenerateJoins)
{
    KELVARA_REQUIRE_GPU(context);
    // Two pieces joined by repeated vertices, as the pile mesh joins its piles: the joins draw nothing.
    std::vector<PileVertex> strip = pileStrip(20, 50, 4, 50, 4);
    const std::vector<PileVertex> second = pileStrip(70, 110, 70, 124, 5);
    // Repeating the last vertex and the next piece's first one turns the four triangles of the
    // join into ones without area. Two extra vertices also keep the count even (10 + 2), so the
    // second piece starts on the same winding as the first.
    strip.push_back(strip.back());
    strip.push_back(second.front());
    strip.insert(strip.end(), second.begin(), second.end());
    const auto both = drawnAndSaved(
        *context, { 128, 128 }, [&](GpuCommands& gpu) { drawPile(gpu, strip); }, "strip");
    EXPECT_TRUE(alike(both));
    // Without the repeats, a triangle from the first piece's right end to (70, 76) would cover
    // this pixel: at x 60 it spans roughly 53 to 63.
    EXPECT_EQ(testing::pixelAt(both.cpu, 60, 60).a, 0); // between the pieces
}

TEST(SoftwareVersusGl, PicturesMadeByTheContextAreFoundByName)
{
    KELVARA_REQUIRE_GPU(context);
    // The switch is static and outlives the test, so it is on only around makeTexture and is off
    // again before the first ASSERT, which could return early and leave it on.
    GpuContext::keepPictureCopies(true);
    const std::vector<std::uint8_t> bytes = rampPicture();
    const QImage image(bytes.data(), 24, 16, QImage::Format_RGBA8888_Premultiplied);
    // A QImage built on outside bytes doesn't own them; copy() gives the context a picture with
    // pixels of its own.
    const GLuint texture = context->makeTexture(image.copy());
    GpuContext::keepPictureCopies(false);
    ASSERT_NE(texture, 0u);
    ASSERT_NE(GpuContext::pictureCopy(texture), nullptr);
    EXPECT_EQ(GpuContext::pictureCopy(texture)->rgba, bytes);
    // The sprites stay near the picture's own size: OpenGL's mipmaps are not sampled.
    std::vector<SpriteInstance> sprites = someSprites();
    // At 1.5 this sprite covers 36 × 24 pixels instead of 60 × 40, about the same scale as the
    // second one.
    sprites[0].col0 = { 1.5f, 0 };
    sprites[0].col1 = { 0, 1.5f };
    EXPECT_TRUE(alike(drawnAndSaved(*context, { 128, 128 }, spritesOf(texture, sprites), "picture")));
    context->gl().glDeleteTextures(1, &texture);
}

// A hardware renderer draws with OpenGL alone, so its pictures keep no pixels on the CPU.
TEST(SoftwareVersusGl, PicturesDrawnWithOpenGlAloneKeepNoCopies)
{
    KELVARA_REQUIRE_GPU(context);
    const DrawingChoice choice = chooseDrawing(std::nullopt, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
    ASSERT_EQ(choice.drawing, Drawing::gl);
    // The switch takes its value from keepsPictureCopies instead of a plain false, so the test
    // follows the whole way from the renderer's name to the missing copy.
    GpuContext::keepPictureCopies(keepsPictureCopies(choice.drawing));
    const std::vector<std::uint8_t> bytes = rampPicture();
    const GLuint texture
        = context->makeTexture(QImage(bytes.data(), 24, 16, QImage::Format_RGBA8888_Premultiplied).copy());
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(GpuContext::pictureCopy(texture), nullptr);
    context->gl().glDeleteTextures(1, &texture);
}

// Unturned pictures in white wider than the columns the CPU shades at a time, magnified and minified
// (reading the picture's smaller levels), go on where each run of columns ends.
TEST(SoftwareVersusGl, WideUnturnedPicturesAreDrawnWhole)
{
    KELVARA_REQUIRE_GPU(context);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 400; ++x) {
            // The holes form slanted bands seven columns wide: in row 0 they cover x 0 to 6, then
            // 35 to 41. Green jumps by 37 from one column to the next, so a column skipped or
            // drawn twice where a run ends changes the picture visibly.
            const int a = (x / 7 + y) % 5 == 0 ? 0 : 140 + y * 3;
            bytes.insert(bytes.end(),
                { static_cast<std::uint8_t>((x * 255 / 399) * a / 255),
                    static_cast<std::uint8_t>(((x * 37) % 256) * a / 255),
                    static_cast<std::uint8_t>(y * 8 * a / 255), static_cast<std::uint8_t>(a) });
        }
    }
    GpuContext::keepPictureCopies(true);
    const GLuint texture
        = context->makeTexture(QImage(bytes.data(), 400, 32, QImage::Format_RGBA8888_Premultiplied).copy());
    GpuContext::keepPictureCopies(false);
    ASSERT_NE(texture, 0u);
    // At 0.8 the picture is drawn 320 × 51.2 pixels, narrowed in x but stretched 1.6 times in y.
    // At 0.45 it is 180 × 28.8, smaller both ways. Both sizes fit the 340 × 72 target.
    for (const float scale : { 0.8f, 0.45f }) {
        SCOPED_TRACE(scale);
        const std::vector<SpriteInstance> sprites {
            { { scale, 0 }, { 0, scale * 2 }, { 3.3f, 4.6f }, { 400, 32 }, { 1, 1, 1, 0.85f } },
        };
        EXPECT_TRUE(alike(drawnAndSaved(*context, { 340, 72 }, spritesOf(texture, sprites), "wide-picture")));
    }
    context->gl().glDeleteTextures(1, &texture);
}

// Leaves far smaller than their cells read the atlas's smaller levels, further down with the view's bias.
TEST(SoftwareVersusGl, SmallLeavesReadTheMipmapsOfTheAtlas)
{
    KELVARA_REQUIRE_GPU(context);
    // The atlas is made by the context, so the CPU side needs its kept pixels. One texture serves
    // both blur values and is deleted after the loop.
    GpuContext::keepPictureCopies(true);
    const std::vector<std::uint8_t> bytes = testing::leafAtlas();
    const QImage image(bytes.data(), 64, 32, QImage::Format_RGBA8888_Premultiplied);
    const GLuint atlas = context->makeTexture(image.copy());
    GpuContext::keepPictureCopies(false);
    ASSERT_NE(atlas, 0u);
    for (const float blur : { 0.0f, 0.4f }) {
        SCOPED_TRACE(blur);
        EXPECT_TRUE(alike(drawnAndSaved(
            *context, { 128, 128 },
            [&](GpuCommands& gpu) { testing::drawLeaves(gpu, atlas, testing::someLeaves(0.45f, blur)); },
            blur > 0 ? "foliageMipmapsBiased" : "foliageMipmaps")));
    }
    context->gl().glDeleteTextures(1, &atlas);
}

// A stepped world of plain snow, piles on a window and the ground, drawn whole by the renderer.
TEST(SoftwareVersusGl, AWholeFrameOfSnowAndPiles)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::ScenarioDef def;
    def.width = 735;
    def.height = 478;
    def.topInset = 12;
    def.windows = { WindowRect { 1, 120, 150, 300, 200, true, true, true } };
    scenario::Scenario scene(def);
    scene.start(2);
    scene.run(1);
    // The heights are set by hand after the run, so every visible pile has a wavy edge between 6
    // and 14 whatever snow has settled by then.
    for (const auto& pile : scene.world().visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c)
            heights[c] = 10 + 4 * std::sin(0.3 * static_cast<double>(c));
    }
    const Simulation& world = scene.world();
    // The size repeats def's width and height. The renderer is built inside the lambda because it
    // works on the gpu it is given, while the world is stepped beforehand and only read here.
    const auto both = testing::drawFramesBoth(*context, { 735, 478 }, [&](GpuCommands& gpu) {
        SnowRenderer renderer(world.layers.capacity(), gpu);
        EXPECT_TRUE(renderer.render(world, 735, 478));
    });
    testing::saveOnRequest(both.gl, "world-gl");
    testing::saveOnRequest(both.cpu, "world-cpu");
    EXPECT_TRUE(alike(both));
}

} // namespace
} // namespace kelvara::app
