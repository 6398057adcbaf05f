/*
 * Draws hand-made records into small offscreen targets and checks the pixels read back. A test
 * writes records into the renderer's staging arrays and sets RenderCounts to say which ranges they
 * fill; SmallFrame then renders, finishes and reads the image. The fog test drives GlCommands
 * directly instead, and the context tests check programs, textures, shader errors and the shared
 * instance.
 */
#include "Kelvara/GlCommands.hpp"
#include "Kelvara/GpuRecords.hpp"
#include "Kelvara/SnowRenderer.hpp"
#include "tests/gpu/GpuTestEnvironment.hpp"

#include <QOpenGLContext>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using testing::pixelAt;

// Renders one frame of hand-made records into a small offscreen target.
struct SmallFrame {
    // Declaration order matters: gpu is built from target and renderer from gpu, so they must be
    // constructed in this order and destroyed in reverse.
    GlOffscreenTarget target;
    GlCommands gpu;
    SnowRenderer renderer;

    SmallFrame(GpuContext& context, QSize size) : target(size), gpu(context, target), renderer(0, gpu) { }

    QImage draw(const RenderCounts& counts, double viewWidth, double viewHeight) {
        EXPECT_TRUE(renderer.renderFrame([&](int) { return counts; }, viewWidth, viewHeight));
        gpu.finish();
        return target.read();
    }
};

// Scans the whole image, so a single pixel over a bound is enough to fail a test. An image without
// pixels gives 0.
int maxAlpha(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, pixelAt(image, x, y).a);
    return most;
}

TEST(GpuContext, CompilesAllSeventeenPrograms) {
    KELVARA_REQUIRE_GPU(context);
    for (const PipelineInfo& pipeline : snow_shaders::pipelines())
        EXPECT_NE(context->program(pipeline.pipeline), 0u) << pipeline.name;
    for (SharedTexture texture : {SharedTexture::flakeFar, SharedTexture::flakeMiddle, SharedTexture::flakeClose,
                                  SharedTexture::glint, SharedTexture::ballShade, SharedTexture::ballSpeckle})
        EXPECT_NE(context->texture(texture), 0u);
}

TEST(GpuContext, ShaderFailureCarriesTheCompilerLog) {
    KELVARA_REQUIRE_GPU(context);
    std::string error;
    // Only the fragment source is broken. The failure must come back as program 0 with a prefixed
    // message, and the length check below shows that something follows the prefix.
    const GLuint program = GpuContext::compileProgram(context->gl(), snow_shaders::vertexSource("snowVertex"),
                                                      "#version 330 core\nvoid main() { undefinedThing(); }\n", error);
    EXPECT_EQ(program, 0u);
    EXPECT_EQ(error.rfind("Snow shader failed to compile: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Snow shader failed to compile: ").size());
}

TEST(SnowPixels, OneFlakeDiscAndAStreak) {
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, {64, 64});
    SnowInstance* snow = frame.renderer.staging().snow.data();
    snow[0] = {{16, 32}, 16, 1, {0, 0}};
    snow[1] = {{44, 32}, 6, 1, {16, 0}}; // a streak along x, 6 + 16 long and 4.2 wide
    RenderCounts counts;
    // The End counts are running ends into one snow array: with the earlier ends at 0 and
    // layer2End at 2, records 0 and 1 both fall in the last range.
    counts.layer0End = counts.pileFlakesEnd = counts.glintsEnd = 0;
    counts.layer2End = 2;
    counts.glintsEnd = 0;
    // Both in the close layer: disc 2 is a soft ring, dimmer in the middle.
    const QImage image = frame.draw(counts, 64, 64);
    EXPECT_GT(pixelAt(image, 16, 32).a, 40);
    EXPECT_LT(pixelAt(image, 16, 32).a, pixelAt(image, 16 + 6, 32).a);
    // Half of 16 is 8, so a pixel 9 rows from the centre is just past the edge.
    EXPECT_EQ(pixelAt(image, 16, 32 + 9).a, 0); // outside the 16-point quad
    EXPECT_EQ(pixelAt(image, 0, 0).a, 0);
    // The streak reaches ±11 along x but only ±2.1 across.
    EXPECT_GT(pixelAt(image, 44 + 8, 32).a, 0);
    EXPECT_EQ(pixelAt(image, 44, 32 + 4).a, 0);
    // Its head (the end the streak points to) is brighter than its tail.
    EXPECT_GT(pixelAt(image, 44 + 6, 32).a, pixelAt(image, 44 - 6, 32).a);
}

TEST(SnowPixels, PileStripIsWhiteAndTheTopBandStaysClear) {
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, {64, 64});
    PileVertex* pile = frame.renderer.staging().pile.data();
    const Float4 white{1, 1, 1, 1};
    // The corners go in triangle-strip order, left pair then right pair, and cover x 0 to 64 and y
    // 0 to 40.
    pile[0] = {white, {0, 0}};
    pile[1] = {white, {0, 40}};
    pile[2] = {white, {64, 0}};
    pile[3] = {white, {64, 40}};
    RenderCounts counts;
    counts.pileVertices = 4;
    counts.topInset = 10; // the top 10 rows belong to the menu bar
    const QImage image = frame.draw(counts, 64, 64);
    const auto inside = pixelAt(image, 32, 30);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.a, 255);
    // Row 5 lies inside the strip but under the inset of 10, and row 50 lies past the strip's end
    // at 40, so both must be clear for different reasons.
    EXPECT_EQ(pixelAt(image, 32, 5).a, 0);
    EXPECT_EQ(pixelAt(image, 32, 50).a, 0);
}

TEST(SnowPixels, BallIsShadedAndItsShadowIsFaint) {
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, {64, 64});
    BallInstance* balls = frame.renderer.staging().balls.data();
    balls[0] = {{20, 40}, {14, 4}, 0, 1, 1, 0};   // a contact shadow
    balls[1] = {{44, 24}, {14, 14}, 0.7f, 0, 1, 0}; // a ball
    RenderCounts counts;
    // The shadow range comes before the balls in the array, so record 0 is drawn as a shadow and
    // record 1 as a ball.
    counts.splatShadows = 1;
    counts.balls = 1;
    const QImage image = frame.draw(counts, 64, 64);
    const auto centre = pixelAt(image, 44, 24);
    EXPECT_GT(centre.a, 240);
    EXPECT_GT(centre.r, 200);
    // Lit from the upper left: brighter there than at the lower right.
    EXPECT_GT(pixelAt(image, 38, 18).r, pixelAt(image, 52, 32).r);
    // 13 each way is about 18.4 along the diagonal, more than the ball's 14, though still inside
    // the square around it.
    EXPECT_EQ(pixelAt(image, 44 + 13, 24 - 13).a, 0); // outside the disc
    const auto shadow = pixelAt(image, 20, 40);
    EXPECT_GT(shadow.a, 40);
    // 0.3 × 255 is 76.5, so the limit of 77 allows for rounding up.
    EXPECT_LE(shadow.a, 77); // at most 0.3 × alpha
    EXPECT_LT(shadow.r, shadow.b);
}

TEST(SnowPixels, GlintsAddLightWithoutDarkening) {
    KELVARA_REQUIRE_GPU(context);
    SmallFrame frame(*context, {32, 32});
    SnowInstance* snow = frame.renderer.staging().snow.data();
    snow[0] = {{16, 16}, 12, 1, {0, 0}};
    snow[1] = {{16, 16}, 9, 0, {0, 0}}; // a glint at the bottom of its swing
    RenderCounts counts;
    // Record 0 is a pile flake and record 1 a glint; layer2End equals glintsEnd, which leaves the
    // last layer empty.
    counts.pileFlakesEnd = 1;
    counts.glintsEnd = counts.layer2End = 2;
    const QImage image = frame.draw(counts, 32, 32);
    const auto flake = pixelAt(image, 16, 16);
    EXPECT_GT(flake.a, 200);
    // The flake is white, so its red should stay level with its alpha, less one step for rounding.
    // A glint that darkened what lies under it would pull red lower.
    EXPECT_GE(flake.r, flake.a - 1);
}

TEST(GpuContext, SharedInstanceIsMadeOnce) {
    KELVARA_REQUIRE_GPU(context);
    GpuContext& first = GpuContext::shared();
    EXPECT_EQ(&GpuContext::shared(), &first);
    EXPECT_EQ(first.program(Pipeline::alpha), GpuContext::shared().program(Pipeline::alpha));
}

TEST(SnowPixels, FogNeverPassesItsAlphaBound) {
    KELVARA_REQUIRE_GPU(context);
    GlOffscreenTarget target({64, 64});
    GlCommands gpu(*context, target);
    // Runs one pass by hand, since fog has no staged records: its uniforms go straight to a
    // full-view draw, and finish comes before the pixels are read.
    auto drawFog = [&](const FogUniforms& fog) {
        EXPECT_TRUE(gpu.acquireTarget());
        gpu.beginPass();
        gpu.usePipeline(Pipeline::fog);
        gpu.drawFullView(&fog, sizeof(fog));
        gpu.endPass();
        gpu.commit(0);
        gpu.finish();
        return target.read();
    };
    FogUniforms fog;
    fog.viewSize = {64, 64};
    fog.level = 1;
    fog.surge = 1;
    fog.topInset = 8;
    const QImage thick = drawFog(fog);
    EXPECT_LE(maxAlpha(thick), 154); // 0.6 × 255, rounded
    // Without this, a blank image would pass the upper bound.
    EXPECT_GT(maxAlpha(thick), 0);
    EXPECT_EQ(pixelAt(thick, 10, 4).a, 0); // cut off sharply behind the menu bar
    // surge stays at 1, so this shows that level 0 alone removes the fog.
    fog.level = 0;
    EXPECT_EQ(maxAlpha(drawFog(fog)), 0);
}

} // namespace
} // namespace kelvara::app
