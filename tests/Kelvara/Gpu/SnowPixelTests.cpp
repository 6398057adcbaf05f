#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace kelvara::app {
namespace {

using testing::pixelAt;

// Renders one frame of hand-made records into a small offscreen target.
struct SmallFrame {
    GlOffscreenTarget target;
    GlCommands gpu;
    SnowRenderer renderer;

    SmallFrame(GpuContext& context, QSize size)
        : target(size)
        , gpu(context, target)
        , renderer(0, gpu)
    {
    }

    QImage draw(const RenderCounts& counts, double viewWidth, double viewHeight)
    {
        EXPECT_TRUE(renderer.renderFrame([&](int) { return counts; }, viewWidth, viewHeight));
        gpu.finish();
        return target.read();
    }
};

int maxAlpha(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, pixelAt(image, x, y).a);
    return most;
}

TEST(GpuContext, CompilesAllSeventeenPrograms)
{
    KELVARA_REQUIRE_GPU(context);
    for (const PipelineInfo& pipeline : snow_shaders::pipelines())
        EXPECT_NE(context->program(pipeline.pipeline), 0u) << pipeline.name;
    // Made at the start on hardware, before the first pass on a software rasteriser.
    context->prepareSharedTextures();
    for (SharedTexture texture :
        { SharedTexture::flakeFar, SharedTexture::flakeMiddle, SharedTexture::flakeClose,
            SharedTexture::glint, SharedTexture::ballShade, SharedTexture::ballSpeckle })
        EXPECT_NE(context->texture(texture), 0u);
}

TEST(GpuContext, ShaderFailureCarriesTheCompilerLog)
{
    KELVARA_REQUIRE_GPU(context);
    std::string error;
    const GLuint program = GpuContext::compileProgram(context->gl(), snow_shaders::vertexSource("snowVertex"),
        "#version 330 core\nvoid main() { undefinedThing(); }\n", error);
    EXPECT_EQ(program, 0u);
    EXPECT_EQ(error.rfind("Snow shader failed to compile: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Snow shader failed to compile: ").size());
}

TEST(SnowPixels, OneFlakeDiscAndAStreak)
{
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, { 64, 64 });
    SnowInstance* snow = frame.renderer.staging().snow.data();
    snow[0] = { { 16, 32 }, 16, 1, { 0, 0 } };
    snow[1] = { { 44, 32 }, 6, 1, { 16, 0 } }; // a streak along x, 6 + 16 long and 4.2 wide
    RenderCounts counts;
    counts.layer0End = counts.pileFlakesEnd = counts.glintsEnd = 0;
    counts.layer2End = 2;
    counts.glintsEnd = 0;
    // Both in the close layer: disc 2 is a soft ring, dimmer in the middle.
    const QImage image = frame.draw(counts, 64, 64);
    EXPECT_GT(pixelAt(image, 16, 32).a, 40);
    EXPECT_LT(pixelAt(image, 16, 32).a, pixelAt(image, 16 + 6, 32).a);
    EXPECT_EQ(pixelAt(image, 16, 32 + 9).a, 0); // outside the 16-point quad
    EXPECT_EQ(pixelAt(image, 0, 0).a, 0);
    // The streak reaches ±11 along x but only ±2.1 across.
    EXPECT_GT(pixelAt(image, 44 + 8, 32).a, 0);
    EXPECT_EQ(pixelAt(image, 44, 32 + 4).a, 0);
    // Its head (the end the streak points to) is brighter than its tail.
    EXPECT_GT(pixelAt(image, 44 + 6, 32).a, pixelAt(image, 44 - 6, 32).a);
}

TEST(SnowPixels, PileStripIsWhiteAndTheTopBandStaysClear)
{
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, { 64, 64 });
    PileVertex* pile = frame.renderer.staging().pile.data();
    const Float4 white { 1, 1, 1, 1 };
    pile[0] = { white, { 0, 0 } };
    pile[1] = { white, { 0, 40 } };
    pile[2] = { white, { 64, 0 } };
    pile[3] = { white, { 64, 40 } };
    RenderCounts counts;
    counts.pileVertices = 4;
    counts.topInset = 10; // the top 10 rows belong to the menu bar
    const QImage image = frame.draw(counts, 64, 64);
    const auto inside = pixelAt(image, 32, 30);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(pixelAt(image, 32, 5).a, 0);
    EXPECT_EQ(pixelAt(image, 32, 50).a, 0);
}

TEST(SnowPixels, BallIsShadedAndItsShadowIsFaint)
{
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, { 64, 64 });
    BallInstance* balls = frame.renderer.staging().balls.data();
    balls[0] = { { 20, 40 }, { 14, 4 }, 0, 1, 1, 0 }; // a contact shadow
    balls[1] = { { 44, 24 }, { 14, 14 }, 0.7f, 0, 1, 0 }; // a ball
    RenderCounts counts;
    counts.splatShadows = 1;
    counts.balls = 1;
    const QImage image = frame.draw(counts, 64, 64);
    const auto centre = pixelAt(image, 44, 24);
    EXPECT_GT(centre.a, 240);
    EXPECT_GT(centre.r, 200);
    // Lit from the upper left: brighter there than at the lower right.
    EXPECT_GT(pixelAt(image, 38, 18).r, pixelAt(image, 52, 32).r);
    EXPECT_EQ(pixelAt(image, 44 + 13, 24 - 13).a, 0); // outside the disc
    const auto shadow = pixelAt(image, 20, 40);
    EXPECT_GT(shadow.a, 40);
    EXPECT_LE(shadow.a, 77); // at most 0.3 × alpha
    EXPECT_LT(shadow.r, shadow.b);
}

TEST(SnowPixels, GlintsAddLightWithoutDarkening)
{
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, { 32, 32 });
    SnowInstance* snow = frame.renderer.staging().snow.data();
    snow[0] = { { 16, 16 }, 12, 1, { 0, 0 } };
    snow[1] = { { 16, 16 }, 9, 0, { 0, 0 } }; // a glint at the bottom of its swing
    RenderCounts counts;
    counts.pileFlakesEnd = 1;
    counts.glintsEnd = counts.layer2End = 2;
    const QImage image = frame.draw(counts, 32, 32);
    const auto flake = pixelAt(image, 16, 16);
    EXPECT_GT(flake.a, 200);
    EXPECT_GE(flake.r, flake.a - 1);
}

TEST(GpuContext, SharedInstanceIsMadeOnce)
{
    KELVARA_REQUIRE_GPU(context);
    GpuContext& first = GpuContext::shared();
    EXPECT_EQ(&GpuContext::shared(), &first);
    EXPECT_EQ(first.program(Pipeline::alpha), GpuContext::shared().program(Pipeline::alpha));
}

TEST(GpuContext, KnowsTheVirtualDesktopDrawsOnTheCpu)
{
    KELVARA_REQUIRE_GPU(context);
    // Xvfb has no GPU: Mesa rasterises every frame, and the frame rate is capped for it.
    EXPECT_TRUE(GpuContext::shared().softwareRendering());
}

TEST(GpuContext, NamesSoftwareRenderers)
{
    const std::pair<const char*, bool> cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer (swrast)", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false },
        { "NVIDIA GeForce GTX 1060/PCIe/SSE2", false },
        { "", false },
    };
    for (const auto& [name, software] : cases)
        EXPECT_EQ(GpuContext::namesSoftwareRenderer(name), software) << name;
}

// A soft layer to draw through: the divisor and the box laid over.
struct SoftLayer {
    int divisor = 1;
    kelvara::Rect box;
};

// Draws records of one kind with one pipeline, straight through the commands or through a soft layer.
template <class Record>
QImage drawRecords(GpuContext& context, Pipeline pipeline, const std::vector<Record>& records, QSize size,
    const std::optional<SoftLayer>& soft = std::nullopt)
{
    GlOffscreenTarget target(size);
    GlCommands gpu(context, target);
    const GpuBufferId buffer = gpu.makeBuffer(records.size() * sizeof(Record));
    EXPECT_TRUE(gpu.acquireTarget());
    gpu.upload(buffer, records.data(), records.size() * sizeof(Record));
    gpu.beginPass();
    gpu.setViewSize(float(size.width()), float(size.height()));
    if (soft)
        gpu.beginSoftLayer(soft->divisor);
    gpu.usePipeline(pipeline);
    gpu.bindBuffer(buffer, 0);
    gpu.drawQuads(static_cast<int>(records.size()));
    if (soft)
        gpu.endSoftLayer(std::span(&soft->box, 1));
    gpu.endPass();
    gpu.commit(0);
    gpu.finish();
    return target.read();
}

// A buffer asked for while no context was current (a window whose context was let go), or after
// another call left an error behind, is still made and draws: neither is its own failure.
TEST(GlCommands, ABufferAskedForWithoutAContextOrAfterAStrayErrorStillDraws)
{
    KELVARA_REQUIRE_GPU(context);
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QSurface* surface = current->surface();
    GlOffscreenTarget target({ 32, 32 });
    GlCommands gpu(*context, target);
    const std::vector<GlowInstance> glow { { { 16, 16 }, 20, 1, { 1, 1, 1, 1 } } };
    const std::size_t bytes = glow.size() * sizeof(GlowInstance);

    current->doneCurrent();
    const GpuBufferId withoutContext = gpu.makeBuffer(bytes);
    ASSERT_TRUE(current->makeCurrent(surface));
    EXPECT_NE(withoutContext, 0u);
    context->gl().glBindBuffer(GL_ARRAY_BUFFER, 0x7fffffffu); // never made: GL_INVALID_OPERATION
    const GpuBufferId afterError = gpu.makeBuffer(bytes);

    for (const GpuBufferId buffer : { withoutContext, afterError }) {
        ASSERT_TRUE(gpu.acquireTarget());
        gpu.upload(buffer, glow.data(), bytes);
        gpu.beginPass();
        gpu.setViewSize(32, 32);
        gpu.usePipeline(Pipeline::glow);
        gpu.bindBuffer(buffer, 0);
        gpu.drawQuads(1);
        gpu.endPass();
        gpu.commit(0);
        gpu.finish();
        EXPECT_GT(pixelAt(target.read(), 16, 16).a, 200) << "buffer " << buffer;
    }
}

TEST(GpuContext, APictureIsMadeAfterAStrayError)
{
    KELVARA_REQUIRE_GPU(context);
    QImage picture(4, 4, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    context->gl().glBindBuffer(GL_ARRAY_BUFFER, 0x7fffffffu); // never made: GL_INVALID_OPERATION
    const GLuint texture = context->makeTexture(picture);
    EXPECT_NE(texture, 0u);
    context->gl().glDeleteTextures(1, &texture);
}

TEST(SnowPixels, GlowAlphaIsNeverBelowItsChannels)
{
    KELVARA_REQUIRE_GPU(context);
    const std::vector<GlowInstance> glows { { { 16, 16 }, 28, 1, { 0.9f, 0.3f, 0.1f, 0.5f } },
        { { 40, 20 }, 20, 0, { 0.2f, 0.8f, 0.9f, 0.9f } } };
    const QImage image = drawRecords(*context, Pipeline::glow, glows, { 64, 32 });
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto p = pixelAt(image, x, y);
            ASSERT_GE(p.a, std::max({ p.r, p.g, p.b })) << x << "," << y;
            lit += p.a > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(pixelAt(image, 2, 2).a, 0); // outside the disc
}

// Smoke drawn at a quarter of the pixels and stretched looks as drawn directly, the right way up, and
// only within the box laid over.
TEST(SnowPixels, SmokeThroughASoftLayerLooksAsDrawnDirectly)
{
    KELVARA_REQUIRE_GPU(context);
    const std::vector<GlowInstance> puffs { { { 50, 40 }, 70, 0, { 0.3f, 0.3f, 0.32f, 0.4f } },
        { { 90, 70 }, 50, 0, { 0.2f, 0.2f, 0.2f, 0.25f } } };
    const QSize size { 128, 96 };
    const QImage direct = drawRecords(*context, Pipeline::smoke, puffs, size);
    const QImage layered
        = drawRecords(*context, Pipeline::smoke, puffs, size, SoftLayer { 4, { 0, 0, 128, 96 } });
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const auto a = pixelAt(direct, x, y);
            const auto b = pixelAt(layered, x, y);
            worst = std::max({ worst, std::abs(a.r - b.r), std::abs(a.a - b.a) });
        }
    }
    EXPECT_LE(worst, 8); // of 255: the falloff is linear, so the stretch barely shows
    EXPECT_GT(pixelAt(layered, 50, 40).a, 80);
    EXPECT_EQ(pixelAt(layered, 50, 90).a, 0);
    // A box over the left half leaves the right half's smoke out.
    const QImage left
        = drawRecords(*context, Pipeline::smoke, puffs, size, SoftLayer { 4, { 0, 0, 64, 96 } });
    EXPECT_EQ(pixelAt(left, 90, 70).a, 0);
    EXPECT_EQ(pixelAt(left, 50, 40).a, pixelAt(layered, 50, 40).a);
}

TEST(SnowPixels, ATrailWithoutLengthStillDraws)
{
    KELVARA_REQUIRE_GPU(context);
    TrailInstance dot;
    dot.p0 = dot.p1 = { 16.5f, 16.5f };
    dot.color = { 1, 1, 1, 1 };
    dot.width = 6;
    const QImage image = drawRecords(*context, Pipeline::trail, std::vector { dot }, { 32, 32 });
    EXPECT_GT(pixelAt(image, 16, 16).a, 200);
    EXPECT_EQ(pixelAt(image, 16, 21).a, 0); // width + 1 across
    EXPECT_EQ(pixelAt(image, 18, 16).a, 0); // half a point beyond each end along x
}

// One full-view triangle of the aurora or fog programs over a target of 64 × 64 pixels or the size given.
template <class Uniforms>
QImage drawFullView(GpuContext& context, Pipeline pipeline, const Uniforms& uniforms, QSize size = { 64, 64 })
{
    GlOffscreenTarget target(size);
    GlCommands gpu(context, target);
    EXPECT_TRUE(gpu.acquireTarget());
    gpu.beginPass();
    gpu.usePipeline(pipeline);
    gpu.drawFullView(&uniforms, sizeof(uniforms));
    gpu.endPass();
    gpu.commit(0);
    gpu.finish();
    return target.read();
}

// Aurora uniforms of a square view, no light and no sky yet.
AuroraUniforms squareView(float side)
{
    AuroraUniforms aurora;
    aurora.viewSize = { side, side };
    aurora.designScale = side / 956;
    return aurora;
}

TEST(SnowPixels, AuroraWithoutStrengthOrSkyIsTransparent)
{
    KELVARA_REQUIRE_GPU(context);
    AuroraUniforms aurora = squareView(64);
    aurora.time = 3;
    for (int k = 0; k < 3; ++k) {
        aurora.shape[k] = { 20, 5, 0.01f, 0.3f };
        aurora.look[k] = { 200, 1, float(k), 0 };
    }
    auto draw = [&] { return drawFullView(*context, Pipeline::aurora, aurora); };
    EXPECT_EQ(maxAlpha(draw()), 0);
    aurora.sky = 1;
    aurora.topInset = 10;
    const QImage sky = draw();
    EXPECT_GT(pixelAt(sky, 32, 30).a, 0); // the night-sky wash, fading in below the menu bar
    EXPECT_EQ(pixelAt(sky, 32, 6).a, 0); // nothing behind the menu bar
}

// Pixels brighter than the night sky's wash (red at most 2): the stars.
int starPixels(const QImage& image)
{
    int stars = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            stars += pixelAt(image, x, y).r > 6 ? 1 : 0;
    return stars;
}

TEST(SnowPixels, StarsOnlyWherePixelsAreSmallEnough)
{
    KELVARA_REQUIRE_GPU(context);
    AuroraUniforms aurora = squareView(128);
    aurora.sky = 1;
    // A point a pixel: stars twinkle in the wash.
    EXPECT_GT(starPixels(drawFullView(*context, Pipeline::aurora, aurora, { 128, 128 })), 0);
    // Four points a pixel, as the aurora window draws: no blurred blobs, the wash alone.
    const QImage quarter = drawFullView(*context, Pipeline::aurora, aurora, { 32, 32 });
    EXPECT_EQ(starPixels(quarter), 0);
    EXPECT_GT(pixelAt(quarter, 16, 4).a, 0);
}

TEST(SnowPixels, FogNeverPassesItsAlphaBound)
{
    KELVARA_REQUIRE_GPU(context);
    auto drawFog = [&](const FogUniforms& fog) { return drawFullView(*context, Pipeline::fog, fog); };
    FogUniforms fog;
    fog.viewSize = { 64, 64 };
    fog.level = 1;
    fog.surge = 1;
    fog.topInset = 8;
    const QImage thick = drawFog(fog);
    EXPECT_LE(maxAlpha(thick), 154); // 0.6 × 255, rounded
    EXPECT_GT(maxAlpha(thick), 0);
    EXPECT_EQ(pixelAt(thick, 10, 4).a, 0); // cut off sharply behind the menu bar
    fog.level = 0;
    EXPECT_EQ(maxAlpha(drawFog(fog)), 0);
}

} // namespace
} // namespace kelvara::app
